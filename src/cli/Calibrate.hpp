#pragma once
// zorb calibrate: a station's own hourly counts against the forecast,
// fitted to one number for its receiving side; and the file it writes,
// which zorb forecast and zorb sked read back.

#include <iosfwd>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "cli/ForecastModel.hpp"

namespace zorb::cli {

// What zorb forecast --calibration needs of the file.
struct CalibrationRecord {
    std::string model;        // the forecast model it was fitted under
    double bandMHz = 0;
    double receivingSideDb = 0;  // own gain and threshold together, dB against 14 dBi and -130 dBm
    double uncertaintyDb = 0;
};

// Reads a calibration file; throws std::runtime_error with a message for
// one that is missing, unreadable or not a calibration file.
CalibrationRecord readCalibration(const std::string& path);

// One counted hour.
struct HourCount {
    Seconds start;  // UTC, a full hour
    double count = 0;
};

// The counts of one file and what they say of themselves.
struct CountFile {
    std::string form;  // "RMOB hourly", "RMOB monthly", "CSV"
    std::vector<HourCount> hours;  // time order, each hour once
    int missing = 0;               // hours marked -1 or ???
    int repeated = 0;              // hours given again with the same count, taken once
    std::optional<double> latitudeDeg, longitudeDeg;  // from an RMOB monthly file's tags
};

// Reads counts from a stream; `name` is the file's name (it may carry the
// year of an RMOB monthly file), `month` a --month YYYY-MM. Throws
// std::runtime_error with a one-line message for bad input.
CountFile readCounts(std::istream& in, const std::string& name, const std::optional<std::pair<int, int>>& month);

// Most hours fitted at once: ten years.
inline constexpr long kMaxCalibrationHours = 10L * 366 * 24;

// The main entry of zorb calibrate; status 0, 1 or 2.
int runCalibrate(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
std::string calibrateUsage();

}  // namespace zorb::cli
