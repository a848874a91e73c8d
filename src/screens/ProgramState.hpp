#pragma once
// Everything that lives from one start-up to the next full restart: the
// program loop owns it, the screens work on it.

#include <array>
#include <filesystem>
#include <string>

#include "catalogue/Catalogue.hpp"
#include "predict/Predict.hpp"
#include "shell/Console.hpp"
#include "shell/Platform.hpp"
#include "station/Settings.hpp"

namespace zorb {

// The working values the screens hand on from the list to the prediction.
struct ScreenWork {
    int month = 0;                               // month of the shower list
    std::array<ShowerRecord, 17> selection{};    // entries 1 to 16 ("A" to "P")
    int selectionCount = 0;
    ShowerRecord selected;
    GeoPosition ownPosition;
    std::string partnerLocator;
    PathGeometry path;
    PredictionDate date;
    Radiant radiant;
    ReflectionProfile profile;
};

// The start-up tables (constants, catalogue, table) come first.
struct ProgramState : StartupTables {
    std::string currentMonthName;
    StationSettings settings;
    bool failurePathArmed = false;
    bool failurePathRunning = false;
    ScreenWork work;
};

// What every screen works with: the console, the machine, the state and
// where the settings file lives.
struct Context {
    Console& console;
    Platform& platform;
    ProgramState& state;
    std::filesystem::path settingsFile;
};

}  // namespace zorb
