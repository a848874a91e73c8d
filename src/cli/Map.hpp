#pragma once
// `zorb map`: the forecast level at every 4-character square within reach
// of the own station, for one instant or each hour of a night, as a rose of
// compass sectors and distance bands, or every point in CSV or JSON; with a
// partner list, the partners ranked.

#include <chrono>
#include <iosfwd>
#include <string>
#include <vector>

namespace zorb::cli {

inline constexpr int kMapSchemaVersion = 1;

// Writes the map to out; throws UsageError for bad input (as the other
// commands, through runForecastCommands).
int runMap(const std::vector<std::string>& arguments, std::ostream& out, std::chrono::sys_seconds now,
           const std::string& settingsFile);

std::string mapUsage();

}  // namespace zorb::cli
