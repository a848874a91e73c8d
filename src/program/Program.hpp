#pragma once
// The program loop: start-up, full restarts, the failure path and the end.

#include <filesystem>

#include "shell/Console.hpp"
#include "shell/Platform.hpp"

namespace zorb {

// Runs the program until it ends. Returns 0 for a normal end and 1 when it
// ends on a failure inside the registration (the "Error" line).
int runProgram(Platform& platform, Console& console, const std::filesystem::path& settingsFile);

}  // namespace zorb
