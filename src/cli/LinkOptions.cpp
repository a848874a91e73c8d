/*
 * Turns the link options of a command into a LinkBudget inside ForecastInputs, and writes that
 * budget out as a sentence, CSV fields or JSON. The check has to run first, and after the bands
 * are set, because it compares a calibration file with them. The renderers read only the inputs:
 * without a budget the sentence is empty, while CSV and JSON fall back to a default LinkBudget so
 * that their shape stays the same.
 */
#include "cli/LinkOptions.hpp"

#include <cmath>

#include "base/VisibleText.hpp"
#include "cli/Calibrate.hpp"
#include "cli/Output.hpp"

namespace zorb::cli {

using namespace forecast;

namespace {

// Null means the option was not given; an option given with empty text still counts as given. The
// pointer leads into the map and holds only as long as that entry does.
const std::string* valueOf(const std::map<std::string, std::string>& values, const std::string& name) {
    const auto it = values.find(name);
    return it == values.end() ? nullptr : &it->second;
}

std::string quoted(const std::string& text) { return "'" + visibleText(text) + "'"; }

// Whole watts lose the decimal: 100 gives "100 W", 2.5 gives "2.5 W".
std::string watts(double w) { return fixed(w, w == std::floor(w) ? 0 : 1) + " W"; }
std::string dbi(double g) { return fixed(g, 1) + " dBi"; }

}  // namespace

void checkLinkOptions(const std::map<std::string, std::string>& values, ForecastInputs& inputs, const NumberCheck& number) {
    bool any = false;
    // An option missing from kLinkOptionNames would be ignored when given alone, since the return
    // below comes before it is read.
    for (const std::string& name : kLinkOptionNames) any = any || valueOf(values, name);
    if (!any) return;
    LinkBudget link;
    const std::string* calibration = valueOf(values, "--calibration");
    if (calibration) {
        for (const char* name : {"--gain", "--threshold"})
            if (valueOf(values, name))
                throw LinkRefusal(std::string("--calibration gives the own receiving side; leave out ") + name);
        CalibrationRecord record;
        try {
            // LinkRefusal derives from invalid_argument, not runtime_error, so read errors are
            // rewrapped for callers to catch one type.
            record = readCalibration(*calibration);
        } catch (const std::runtime_error& e) {
            throw LinkRefusal(e.what());
        }
        if (record.model != kForecastModelVersion)
            throw LinkRefusal("the calibration file " + quoted(*calibration) + " was fitted under another model (" +
                              quoted(record.model) + "); run zorb calibrate again");
        // Every band must match, so a run over several different bands cannot use a calibration.
        // The tolerance of 1e-6 MHz, 1 Hz, absorbs floating-point differences.
        for (const double mhz : inputs.bandsMHz)
            if (std::fabs(mhz - record.bandMHz) > 1e-6)
                throw LinkRefusal("the calibration file " + quoted(*calibration) + " is for " + fixed(record.bandMHz, 3) +
                                  " MHz, not " + fixed(mhz, 3) + " MHz; give --band " + fixed(record.bandMHz, 3) +
                                  " or calibrate for that band");
        link.calibratedReceivingSideDb = record.receivingSideDb;
        inputs.calibrationFile = *calibration;
    }
    if (const std::string* v = valueOf(values, "--power")) link.ownPowerW = number("power", *v, kMinPowerW, kMaxPowerW, "W");
    if (const std::string* v = valueOf(values, "--gain"))
        link.ownGainDbi = number("antenna gain", *v, kMinGainDbi, kMaxGainDbi, "dBi");
    if (const std::string* v = valueOf(values, "--threshold"))
        link.ownThresholdDbm = number("threshold", *v, kMinThresholdDbm, kMaxThresholdDbm, "dBm");
    // Must follow the own values and precede the partner's options: --power 50 alone gives both
    // stations 50 W, and --partner-power then changes only the partner. With a calibration the
    // gain copied here is the default one.
    link.partnerPowerW = link.ownPowerW;
    link.partnerGainDbi = link.ownGainDbi;
    if (const std::string* v = valueOf(values, "--partner-power"))
        link.partnerPowerW = number("partner's power", *v, kMinPowerW, kMaxPowerW, "W");
    if (const std::string* v = valueOf(values, "--partner-gain"))
        link.partnerGainDbi = number("partner's antenna gain", *v, kMinGainDbi, kMaxGainDbi, "dBi");
    // Assigned last, so a refusal above leaves the previous link in place.
    inputs.link = link;
}

std::string linkSentence(const ForecastInputs& in) {
    if (!in.link) return "";
    const LinkBudget& l = *in.link;
    std::string text = "Link: " + in.partner.label + " sends " + watts(l.partnerPowerW) + " into " + dbi(l.partnerGainDbi) +
                       ", " + in.own.label + " receives ";
    if (l.calibratedReceivingSideDb)
        text += "as calibrated (" + visibleText(in.calibrationFile) + ": receiving side " +
                fixed(*l.calibratedReceivingSideDb, 1) + " dB against 14 dBi and -130 dBm)";
    else
        text += "with " + dbi(l.ownGainDbi) + " above " + fixed(l.ownThresholdDbm, 1) + " dBm";
    text += ": " + fixed(linkBudgetDb(l), 1) + " dB against the standard station. Echo/h: echoes per hour " +
            in.own.label + " hears while " + in.partner.label + " sends, each source by its own mass index.";
    return text;
}

std::string linkCsvColumns() {
    return "own_power_w,own_gain_dbi,own_threshold_dbm,partner_power_w,partner_gain_dbi,calibration,"
           "receiving_side_db,link_budget_db";
}

// The order must match linkCsvColumns. With a calibration, gain and threshold stay empty but keep
// their commas, so later fields don't shift.
std::string linkCsvFields(const ForecastInputs& in) {
    const LinkBudget l = in.link.value_or(LinkBudget{});
    const bool calibrated = l.calibratedReceivingSideDb.has_value();
    return fixed(l.ownPowerW, 1) + "," + (calibrated ? "" : fixed(l.ownGainDbi, 1)) + "," +
           (calibrated ? "" : fixed(l.ownThresholdDbm, 1)) + "," + fixed(l.partnerPowerW, 1) + "," +
           fixed(l.partnerGainDbi, 1) + "," + csvText(in.calibrationFile) + "," + fixed(receivingSideDb(l), 2) + "," +
           fixed(linkBudgetDb(l), 2);
}

std::string linkJson(const ForecastInputs& in) {
    const LinkBudget l = in.link.value_or(LinkBudget{});
    const bool calibrated = l.calibratedReceivingSideDb.has_value();
    // "given" tells a default budget from one set by options, even where the numbers agree.
    return std::string("{\"given\": ") + (in.link ? "true" : "false") + ", \"ownPowerW\": " + fixed(l.ownPowerW, 1) +
           ", \"ownGainDbi\": " + (calibrated ? "null" : fixed(l.ownGainDbi, 1)) +
           ", \"ownThresholdDbm\": " + (calibrated ? "null" : fixed(l.ownThresholdDbm, 1)) +
           ", \"partnerPowerW\": " + fixed(l.partnerPowerW, 1) + ", \"partnerGainDbi\": " + fixed(l.partnerGainDbi, 1) +
           ", \"calibration\": " + (calibrated ? jsonText(in.calibrationFile) : "null") +
           ", \"receivingSideDb\": " + fixed(receivingSideDb(l), 2) + ", \"linkBudgetDb\": " + fixed(linkBudgetDb(l), 2) + "}";
}

// The limits sit where rounding would add a digit: 9.94 gives "9.9", but 9.96 gives "10" rather
// than "10.0". Likewise 999999.5 moves to "1.0M" before it could round to seven digits, and
// 12300000 gives "12M".
std::string echoesText(double r) {
    if (r >= 999999.5) return fixed(r / 1e6, r >= 9.95e6 ? 0 : 1) + "M";
    if (r >= 9.95) return fixed(r, 0);
    if (r >= 0.995) return fixed(r, 1);
    return fixed(r, 2);
}

}  // namespace zorb::cli
