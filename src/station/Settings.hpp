#pragma once
// USER.DAT: callsign, own locator and last-quit date, three lines each
// ended by 13 10.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>

#include "catalogue/Dates.hpp"

namespace zorb {

struct StationSettings {
    std::string callsign;
    std::string ownLocator;
    DateText lastQuit;
};

inline const char* const kSettingsFileName = "USER.DAT";

// Reads the three items; raises file not found (53) or input past end (62).
StationSettings loadSettings(const std::filesystem::path& file);

// Writes the three lines; raises 75, 61 or 70 and leaves the old file whole.
void saveSettings(const StationSettings& settings, const std::filesystem::path& file);

// The file's contents as saveSettings writes them.
std::string settingsFileBytes(const StationSettings& settings);

// The system calls a save goes through, so that a test can make one of them
// fail half-way (a full disk, a write-protected folder). Each has the POSIX
// signature and reports errors through errno.
struct SettingsFileCalls {
    std::function<int(const char* path, int flags, mode_t mode)> open;
    std::function<ssize_t(int fd, const void* data, size_t size)> write;
    std::function<int(int fd)> fsync;
    std::function<int(const char* from, const char* to)> rename;
};

// The calls in use; tests replace members and put the defaults back.
SettingsFileCalls& settingsFileCalls();
SettingsFileCalls defaultSettingsFileCalls();

}  // namespace zorb
