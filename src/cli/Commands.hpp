#pragma once
// `zorb forecast` and `zorb sked`: the physics forecast on the command line.

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace zorb::cli {

// Runs `zorb forecast ...` or `zorb sked ...` when the first argument names
// one of them (nullopt otherwise). Writes the output to out and one line
// per error to err; returns 0, or 2 for bad input. now is the present
// instant (the default dates come from it); settingsFile is only read,
// and only when --own is not given. A PNG or PDF chart is not sent to
// out when stdoutIsTerminal.
std::optional<int> runForecastCommands(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                                       std::chrono::sys_seconds now, const std::string& settingsFile,
                                       bool stdoutIsTerminal = false);

std::string forecastUsage();
std::string skedUsage();

}  // namespace zorb::cli
