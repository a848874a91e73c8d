#pragma once
// The forecast as text for the operator, CSV and JSON for scripts.

#include <string>

#include "cli/ForecastModel.hpp"
#include "cli/Output.hpp"

namespace zorb::cli {

// 2: the link budget and the own station's echoes per hour at the end.
inline constexpr int kForecastSchemaVersion = 2;

struct ForecastDocument {
    ForecastRun run;
    CivilDate from, to;  // UTC dates; equal for one day
    bool span = false;   // one row per day
    bool allSteps = false;  // a span's CSV and JSON carry every step
    Zone zone;
};

std::string renderForecast(const ForecastDocument& document, Format format);

}  // namespace zorb::cli
