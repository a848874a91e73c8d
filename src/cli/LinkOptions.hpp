#pragma once
// The stations' own link budget on the command line of zorb forecast and
// zorb sked: power, gains and threshold, or a calibration file.

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/ForecastModel.hpp"
#include "forecast/LinkBudget.hpp"

namespace zorb::cli {

inline const std::vector<std::string> kLinkOptionNames = {"--power",         "--gain",         "--threshold",
                                                          "--partner-power", "--partner-gain", "--calibration"};

// A refusal of the link options, its message without the program's name.
struct LinkRefusal : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// Checks one number against its range (the command's own check, which
// refuses on its own).
using NumberCheck =
    std::function<double(const std::string& what, const std::string& text, double low, double high, const std::string& unit)>;

// The budget from the given options (each one not given the standard
// station's, the partner's power and gain the own ones), or nullopt when
// none is given. With --calibration the file's receiving side stands for
// --gain and --threshold, which it refuses beside it, as it refuses a
// file of another band or model. Sets inputs.link and calibrationFile.
void checkLinkOptions(const std::map<std::string, std::string>& values, ForecastInputs& inputs, const NumberCheck& number);

// One sentence for the text's header: which budget, and what Echo/h means.
std::string linkSentence(const ForecastInputs& inputs);
// The same as CSV fields and a JSON object (standard values without options).
std::string linkCsvColumns();
std::string linkCsvFields(const ForecastInputs& inputs);
std::string linkJson(const ForecastInputs& inputs);

// Echoes per hour as the text shows them: "0.03", "2.4", "37", "1200".
std::string echoesText(double echoesPerHour);

}  // namespace zorb::cli
