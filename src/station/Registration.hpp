#pragma once
// The first-run registration, the one handler of the failure path.

#include <filesystem>

#include "shell/Console.hpp"
#include "station/Settings.hpp"

namespace zorb {

// Draws the page, takes callsign and locator, sets the last-quit date to
// "01-01-1996" and saves. Returns normally; the caller then restarts.
void runRegistration(Console& console, StationSettings& settings, const std::filesystem::path& file);

}  // namespace zorb
