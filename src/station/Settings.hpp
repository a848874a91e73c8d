#pragma once
// USER.DAT: callsign, own locator and last-quit date, three lines each
// ended by 13 10.

#include <sys/types.h>

#include <cstddef>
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

// The reader holds at most this many characters of an item: a longer one
// keeps its first and its last kSettingsItemLimit / 2. Nothing looks further
// into an item than its first ten or last four characters, and a callsign or
// locator that long fails either way.
inline constexpr std::size_t kSettingsItemLimit = 1024;

// Reads the three items as a stream, in bounded memory; raises file not
// found (53), input past end (62) or 75. A link is followed only where the
// kernel's rule for sticky world-writable folders lets this user follow it.
StationSettings loadSettings(const std::filesystem::path& file);

// Writes the three lines; raises 75, 61 or 70 and leaves the old file whole.
void saveSettings(const StationSettings& settings, const std::filesystem::path& file);

// The file's contents as saveSettings writes them.
std::string settingsFileBytes(const StationSettings& settings);

// The system calls a save goes through, so that a test can make one of them
// fail half-way (a full disk, a write-protected folder) or stop the process
// there. Each has the POSIX signature and reports errors through errno.
struct SettingsFileCalls {
    std::function<int(int dir, const char* name, int flags, mode_t mode)> openat;
    std::function<ssize_t(int fd, const void* data, size_t size, off_t offset)> pwrite;
    std::function<int(int fd)> fsync;
    std::function<int(int fd, off_t length)> ftruncate;
    std::function<int(int fd, int mode, off_t offset, off_t length)> fallocate;
    std::function<int(int fromDir, const char* from, int toDir, const char* to, int flags)> linkat;
    std::function<int(int fromDir, const char* from, int toDir, const char* to, unsigned flags)> renameat;
};

// The calls in use; tests replace members and put the defaults back.
SettingsFileCalls& settingsFileCalls();
SettingsFileCalls defaultSettingsFileCalls();

}  // namespace zorb
