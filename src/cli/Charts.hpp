#pragma once
// The forecast and the sked sheet as charts: what is drawn, handed to the
// drawing plugin as plain data.

#include <string>

#include "cli/ForecastOutput.hpp"
#include "cli/OutputFile.hpp"
#include "cli/Sked.hpp"

namespace zorb::cli {

// One day: the level curves, poor steps, hot sides and best windows; a
// span: the hour-by-day map with the showers' maxima. Throws
// ChartUnavailable or ChartFailed (cli/ChartPlugin.hpp).
std::string renderForecastChart(const ForecastDocument& document, OutputFormat format);

// The night as a timeline with the sked windows and both stations' clocks.
std::string renderSkedChart(const SkedDocument& sked, OutputFormat format);

}  // namespace zorb::cli
