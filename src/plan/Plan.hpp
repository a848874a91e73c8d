#pragma once
// The non-interactive planner: the same prediction as plain text, CSV or
// JSON, for scripts, skeds and screen readers.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace zorb {

// The command line, arguments after the program name. Returns nullopt when
// there are none (the interactive program starts), else the exit status of
// --help, --version or plan: 0, or 2 for bad usage. today is mm-dd-yyyy;
// settingsFile is only read, and only when --own is not given.
std::optional<int> runCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                                  const std::string& today, const std::string& settingsFile);

// Runs `zorb plan ...` (arguments after "plan"). Writes the plan to out and
// one line per error to err; returns the exit status (0, or 2 for bad input).
// today is mm-dd-yyyy; settingsFile is only read.
int runPlanCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                   const std::string& today, const std::string& settingsFile);

// The texts of --help and --version.
std::string usageText();
std::string versionText();

}  // namespace zorb
