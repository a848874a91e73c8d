#pragma once
// Where a command's output goes and in which format: --format, --output and
// the file name's ending, checked before anything is computed; a file is
// written under a temporary name and renamed, so it is whole or untouched.

#include <optional>
#include <string>

namespace zorb::cli {

enum class OutputFormat { Text, Csv, Json, Svg, Png, Pdf };

bool isChart(OutputFormat format);
const char* formatName(OutputFormat format);

struct OutputChoice {
    OutputFormat format = OutputFormat::Text;
    std::optional<std::string> file;  // nullopt: standard output
};

// The choice from --format and --output (either may be absent), or the
// one-line reason for refusing it: an unknown format, an ending that names
// none while --format is not given, a --format against the ending, an
// --output that is a folder or lies in a missing one, PNG or PDF to a
// terminal.
struct OutputCheck {
    std::optional<OutputChoice> choice;
    std::string refusal;
};
OutputCheck checkOutput(const std::string* format, const std::string* output, bool stdoutIsTerminal);

// Writes bytes to path: a regular file (or a new one) through a temporary
// file in the same folder and a rename; anything else (/dev/null, a pipe)
// directly. Returns 0, or the errno of the failure, with nothing left
// behind but what was there.
int writeOutputFile(const std::string& path, const std::string& bytes);

}  // namespace zorb::cli
