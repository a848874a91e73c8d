#pragma once
// What a plan holds once it is computed: the path, and per shower its
// prediction date and the 25 hours of ratings with their local times. The
// whole plan is built before anything is written, so an engine failure
// never leaves half a document behind.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/CivilDate.hpp"
#include "catalogue/Catalogue.hpp"
#include "catalogue/MonthlyList.hpp"
#include "predict/Predict.hpp"
#include "shell/MathConstants.hpp"

namespace zorb::plan {

inline constexpr int kHours = 25;     // 0 to 24 UTC
inline constexpr int kDirections = 5;  // NE/SW, E/W, NW/SE, N/S, path
inline constexpr std::array<const char*, kDirections> kDirectionNames = {"NE/SW", "E/W", "NW/SE", "N/S", "path"};

struct HourRow {
    int hour = 0;
    CivilDate utcDate;  // the day after the prediction date for hour 24
    LocalTime local;
    std::array<int, kDirections> values{};
    // The radiant is up at the path midpoint but not at the own station, so
    // every rating of the hour is 0 though the partner may hear reflections.
    bool radiantUpAtMidpointOnly = false;
};

inline constexpr int kNearLimit = 10;  // km either side of a range limit

struct PathPlan {
    std::string own;
    std::string partner;
    PathGeometry geometry;
    RangeVerdict verdict = RangeVerdict::Accepted;
    std::optional<int> nearLimit;  // kShortestPath or kLongestPath
};

struct ShowerPlan {
    int position = 0;
    ShowerRecord record;
    int page = 0;            // page of the monthly list its rate puts it on
    bool selectable = true;  // among the first 16 of that page (month plans only)
    CivilDate date;          // the prediction date
    bool fromEndDate = false;  // no known maximum: the end of activity
    bool nextYear = false;
    std::vector<HourRow> hours;
    int bestHour = -1;  // of the path value; -1 when the path is 0 all day
    int bestValue = 0;
};

// Everything the computation needs, loaded once per run.
using Engine = StartupTables;

// Raises RuntimeFailure where the engine does (coincident or antipodal ends).
PathPlan planPath(const Engine& engine, const std::string& own, const std::string& partner);

// today: the planning date. Raises RuntimeFailure where the engine does.
ShowerPlan planShower(const Engine& engine, const PathPlan& path, int position, const CivilDate& today);


}  // namespace zorb::plan
