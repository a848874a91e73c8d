#pragma once
// USER.DAT: callsign, own locator and last-quit date, three lines each
// ended by 13 10.

#include <filesystem>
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

}  // namespace zorb
