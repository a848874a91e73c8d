#pragma once
// The option parsing and refusals the commands share (Commands.cpp): each
// command reads its options through these, so every refusal reads alike.

#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/CivilDate.hpp"
#include "cli/ForecastModel.hpp"
#include "cli/Output.hpp"
#include "cli/OutputFile.hpp"
#include "cli/TimeZone.hpp"

namespace zorb::cli {

// A refusal: one line on stderr, exit status 2.
struct UsageError {
    std::string message;
};

[[noreturn]] void refuse(const std::string& message);

// A write that failed: one line on stderr, exit status 1.
struct WriteFailure {
    std::string message;
};
// The text quoted and escaped for a message: 'JO53\x01'.
std::string shown(const std::string& text);

struct Options {
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
    const std::string* get(const std::string& name) const {
        auto it = values.find(name);
        return it == values.end() ? nullptr : &it->second;
    }
};

Options parse(const std::string& command, const std::vector<std::string>& arguments,
              const std::vector<std::string>& valueOptions, const std::vector<std::string>& flagOptions);

// A plain decimal number (no exponent, inf or nan), nullopt otherwise.
std::optional<double> decimal(const std::string& text);
double checkedNumber(const std::string& what, const std::string& text, double low, double high, const std::string& unit);
int checkedWhole(const std::string& what, const std::string& text, int low, int high, const std::string& unit);
// A locator of 4 to 10 characters or LAT,LON in degrees.
Place checkedPlace(const std::string& text, const std::string& what, double minElevationDeg);
// --own, else the locator of the settings file.
Place ownPlace(const Options& o, const std::string& settingsFile, double minElevationDeg);
CivilDate checkedDate(const std::string& text, const std::string& what);
// The bytes to the chosen file (WriteFailure) or to out.
void deliver(const OutputChoice& choice, const std::string& bytes, std::ostream& out);
void checkedSources(const std::string& text, ForecastInputs& in);
std::vector<double> checkedBands(const std::string& text, bool single);
Zone checkedOwnZone();
// The link budget's options: their names added to a command's, their
// values checked into the inputs (refused as the other options), and
// their help from the given column on.
std::vector<std::string> withLinkOptions(std::vector<std::string> names);
void checkedLink(const Options& o, ForecastInputs& in);
std::string linkUsage(std::size_t column);

}  // namespace zorb::cli
