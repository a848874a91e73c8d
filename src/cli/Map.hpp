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

inline constexpr int kMapSchemaVersion = 2;

// Writes the map to out or to --output, and a missing coastline file's
// warning to warnings; throws UsageError for bad input and WriteFailure
// for output that cannot be written (as the other commands, through
// runForecastCommands).
int runMap(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& warnings,
           std::chrono::sys_seconds now, const std::string& settingsFile, bool stdoutIsTerminal);

std::string mapUsage();

}  // namespace zorb::cli
