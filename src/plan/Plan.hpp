#pragma once
// The non-interactive planner: the same prediction as plain text, CSV or
// JSON, for scripts, skeds and screen readers.

#include <iosfwd>
#include <string>
#include <vector>

namespace zorb {

// Runs `zorb plan ...` (arguments after "plan"). Writes the plan to out and
// one line per error to err; returns the exit status (0, or 2 for bad input).
// today is mm-dd-yyyy; settingsFile is only read.
int runPlanCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                   const std::string& today, const std::string& settingsFile);

}  // namespace zorb
