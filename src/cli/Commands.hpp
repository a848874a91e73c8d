#pragma once
// `zorb forecast` and `zorb sked`: the physics forecast on the command line.

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "cli/ForecastModel.hpp"

namespace zorb::cli {

// Runs `zorb forecast ...`, `zorb sked ...` or `zorb calibrate ...` when
// the first argument names one of them (nullopt otherwise). Writes the output to out and one line
// per error to err; returns 0, or 2 for bad input. now is the present
// instant (the default dates come from it); settingsFile is only read,
// and only when --own is not given. A PNG or PDF chart is not sent to
// out when stdoutIsTerminal.
std::optional<int> runForecastCommands(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                                       std::chrono::sys_seconds now, const std::string& settingsFile,
                                       bool stdoutIsTerminal = false);

// The commands' own checks for other commands: a place (locator or
// LAT,LON) and a number within a range; std::invalid_argument carries the
// refusal's text.
Place placeFromText(const std::string& text, const std::string& what);
double numberFromText(const std::string& what, const std::string& text, double low, double high, const std::string& unit);

std::string forecastUsage();
std::string skedUsage();

}  // namespace zorb::cli
