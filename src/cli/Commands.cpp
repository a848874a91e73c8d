/*
 * Turns the command-line arguments of the forecast, sked, map and calibrate commands into a run
 * and an exit status. runForecastCommands picks the command by its first word; forecast, sked and
 * map then run under guardedRun, which turns the exceptions thrown by the checks below into one
 * line on stderr and a status. A command first splits its arguments with parse, then passes the
 * raw texts through the checked functions into a ForecastInputs, then computes, and hands the
 * finished bytes to deliver. The checks throw at the first bad value, so their order decides which
 * message the user sees, and nothing is computed on half-checked input.
 */
#include "cli/Commands.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <map>
#include <ostream>
#include <set>
#include <stdexcept>

#include "base/VisibleText.hpp"
#include "cli/Calibrate.hpp"
#include "cli/ChartPlugin.hpp"
#include "cli/Charts.hpp"
#include "cli/CommandParts.hpp"
#include "cli/ForecastOutput.hpp"
#include "cli/LinkOptions.hpp"
#include "cli/Map.hpp"
#include "cli/OutputFile.hpp"
#include "cli/Sked.hpp"
#include "forecast/Assumptions.hpp"
#include "shell/Failure.hpp"
#include "station/Settings.hpp"

namespace zorb::cli {

using namespace forecast;

// The pieces every command's options go through (CommandParts.hpp).

[[noreturn]] void refuse(const std::string& message) { throw UsageError{"zorb: " + message}; }

// Built by appending: GCC 12 at -O3 misreads "x" + std::string&& (-Wrestrict).
std::string shown(const std::string& text) {
    std::string out(1, '\'');
    out += visibleText(text);
    out += '\'';
    return out;
}

// Goes through the arguments once from left to right and sorts them into flags and name-value
// pairs; a value may come as --date=2026-01-04 or as --date 2026-01-04. Names must match the lists
// in full, so abbreviations are refused. Values are only checked for being there; their meaning is
// left to the command, which asks for them with get and receives nullptr for an option not given.
Options parse(const std::string& command, const std::vector<std::string>& arguments,
              const std::vector<std::string>& valueOptions, const std::vector<std::string>& flagOptions) {
    Options options;
    const std::string help = " (see 'zorb " + command + " --help')";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.rfind("-", 0) != 0) refuse("unexpected argument " + shown(argument) + help);
        // Only the first equals sign splits, so --output=a=b.csv gives the value a=b.csv. Without
        // one, equals is npos and substr returns the whole argument as the name.
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        if (std::find(flagOptions.begin(), flagOptions.end(), name) != flagOptions.end()) {
            if (equals != std::string::npos) refuse("option " + shown(name) + " takes no value");
            // insert reports false when the flag is already in the set, which is how a repeat is
            // noticed.
            if (!options.flags.insert(name).second) refuse("option " + shown(name) + " is given twice");
            continue;
        }
        if (std::find(valueOptions.begin(), valueOptions.end(), name) == valueOptions.end())
            refuse("unrecognized option " + shown(argument) + help);
        std::string value;
        // The next argument is taken as the value unless it starts with two dashes. A single dash
        // is let through because southern latitudes and negative gains need it: --partner
        // -33.90,151.20 works, while --partner --date leaves the value empty and is refused below.
        if (equals != std::string::npos)
            value = argument.substr(equals + 1);
        else if (i + 1 < arguments.size() && arguments[i + 1].rfind("--", 0) != 0)
            value = arguments[++i];
        if (value.empty()) refuse("option " + shown(name) + " requires a value");
        // A second value is refused rather than letting the last one win, so a long command line
        // cannot quietly drop an earlier setting.
        if (options.values.count(name)) refuse("option " + shown(name) + " is given twice");
        options.values[name] = value;
    }
    return options;
}

// A plain decimal number: optional sign, digits, optional fraction; no
// exponent, no inf or nan.
std::optional<double> decimal(const std::string& text) {
    // A scan over the characters settles the form first, and from_chars converts only afterwards.
    // from_chars alone would also take exponents, inf and nan, and would stop without complaint at
    // trailing text.
    std::size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    const std::size_t digitsFrom = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    // Digits before and after the point are counted together, so .5 and 5. both pass, while a lone
    // point or a lone sign has none and fails.
    std::size_t digits = i - digitsFrom;
    if (i < text.size() && text[i] == '.') {
        ++i;
        const std::size_t fractionFrom = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        digits += i - fractionFrom;
    }
    // The scan must have used up the whole text: 1e5 stops at the e and 12 MHz at the space, so
    // both give nullopt. A digit count above zero also proves the text is not empty, which the
    // text[0] below relies on.
    if (digits == 0 || i != text.size() || text.size() > 32) return std::nullopt;
    // from_chars accepts a leading minus but no plus, so the plus is stepped over here.
    const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
    double value = 0;
    const auto result = std::from_chars(begin, text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

// Both limits are themselves allowed. decimal gives nullopt for a malformed text and for an
// overlong one alike, so the length is looked at first to choose the message, and only the first
// 32 characters are quoted to keep the refusal to a short line.
double checkedNumber(const std::string& what, const std::string& text, double low, double high, const std::string& unit) {
    const std::optional<double> value = decimal(text);
    if (!value && text.size() > 32) refuse(what + " " + shown(text.substr(0, 32)) + "... is longer than 32 characters");
    if (!value) refuse(what + " " + shown(text) + " is not a number");
    if (*value < low || *value > high)
        refuse(what + " " + shown(text) + " is outside " + fixed(low, 0) + " to " + fixed(high, 0) + " " + unit);
    return *value;
}

// Wholeness is judged by value and not by spelling: 30.0 is taken as 30, while 30.5 is refused.
// The range is checked before the cast to int, because converting a double that does not fit an
// int is undefined.
int checkedWhole(const std::string& what, const std::string& text, int low, int high, const std::string& unit) {
    const std::optional<double> value = decimal(text);
    if (!value || *value != std::floor(*value)) refuse(what + " " + shown(text) + " is not a whole number");
    if (*value < low || *value > high)
        refuse(what + " " + shown(text) + " is outside " + std::to_string(low) + " to " + std::to_string(high) + " " + unit);
    return static_cast<int>(*value);
}

// Shown when the length of a locator is wrong; the loop in checkedPlace applies the same rule pair
// by pair, so the two must change together.
constexpr const char* kLocatorRule =
    "4, 6, 8 or 10 characters: letters A-R, digits, letters A-X, digits, letters A-X";

// A locator of 4 to 10 characters or LAT,LON in degrees.
Place checkedPlace(const std::string& text, const std::string& what, double minElevationDeg) {
    // A comma decides the reading: with one the text is taken as LAT,LON, without one as a
    // locator. The antenna's lowest elevation goes into the station itself, so callers must have
    // settled that value before they call.
    Place place;
    if (text.find(',') != std::string::npos) {
        const std::size_t comma = text.find(',');
        // The split is at the first comma. A second one ends up in the longitude's text, where
        // decimal refuses it, so 41.40,2.20,5 is no position.
        const std::optional<double> lat = decimal(text.substr(0, comma)), lon = decimal(text.substr(comma + 1));
        if (!lat || !lon)
            refuse(what + " " + shown(text) + " is neither a locator nor LAT,LON in degrees (such as 41.40,2.20)");
        if (std::fabs(*lat) > 90) refuse(what + " " + shown(text) + ": the latitude is outside -90 to 90 degrees");
        if (std::fabs(*lon) > 180) refuse(what + " " + shown(text) + ": the longitude is outside -180 to 180 degrees");
        place.station = stationFromLatLon(*lat, *lon, 0, minElevationDeg);
        // The text stays as the user typed it, while the label is built from the parsed numbers.
        place.text = text;
        place.label = latLonLabel(*lat, *lon);
        return place;
    }
    // Only a to z are raised, by hand, so the result does not depend on the C locale and the
    // length stays the same. Position numbers in the refusals therefore still fit what the user
    // typed.
    std::string locator = text;
    for (char& c : locator)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const std::size_t n = locator.size();
    if (n != 4 && n != 6 && n != 8 && n != 10)
        refuse(what + " " + shown(text) + " has " + std::to_string(n) + " characters; a locator has " + kLocatorRule);
    for (std::size_t i = 0; i < n; ++i) {
        const char c = locator[i];
        // Pairs count from 0: JO53IM splits into JO (pair 0), 53 (pair 1) and IM (pair 2), and a
        // ten-character locator ends with pair 4. The digit pairs are 1 and 3. For JO5XIM the X is
        // at i = 3, in pair 1, so the refusal names position 4 and asks for a digit.
        const std::size_t pair = i / 2;
        const char* need = nullptr;
        if (pair == 0 && !(c >= 'A' && c <= 'R')) need = "a letter A to R";
        if ((pair == 1 || pair == 3) && !(c >= '0' && c <= '9')) need = "a digit 0 to 9";
        if ((pair == 2 || pair == 4) && !(c >= 'A' && c <= 'X')) need = "a letter A to X";
        if (need) refuse(what + " " + shown(text) + ": position " + std::to_string(i + 1) + " must be " + need);
    }
    place.station = stationFromLocator(locator, 0, minElevationDeg);
    place.text = place.label = locator;
    // Four characters name a whole square rather than a point within it, and this mark lets later
    // code tell the two apart. It is set for the locator form only.
    place.square = n == 4;
    return place;
}

namespace {
// Completes a sentence that starts with the settings file's name, so each text has to read on from
// there. Kinds without words of their own show the failure's number.
std::string failureWords(const RuntimeFailure& failure) {
    switch (failure.kind()) {
        case FailureKind::FileNotFound: return "is missing";
        case FailureKind::InputPastEnd: return "ends before its locator line";
        default: return "cannot be read (failure " + std::to_string(failure.number()) + ")";
    }
}
}  // namespace

// With --own given the settings file is not opened at all, so a missing or damaged one does not
// matter then. Otherwise the locator read from it passes through the same checks as a typed one,
// and a failure to read it becomes a refusal that tells the user to give --own.
Place ownPlace(const Options& o, const std::string& settingsFile, double minElevationDeg) {
    if (const std::string* own = o.get("--own")) return checkedPlace(*own, "own locator", minElevationDeg);
    StationSettings settings;
    try {
        settings = loadSettings(settingsFile);
    } catch (const RuntimeFailure& failure) {
        refuse(std::string("no own locator: ") + kSettingsFileName + " " + failureWords(failure) + "; give --own LOC");
    } catch (const std::exception& e) {
        refuse(std::string("no own locator: ") + kSettingsFileName + " cannot be read (" + visibleText(e.what()) +
               "); give --own LOC");
    }
    return checkedPlace(settings.ownLocator, std::string("own locator in ") + kSettingsFileName, minElevationDeg);
}

// Works from form to meaning: first the shape, then whether the day exists, then the range of
// years. 2026-1-4 fails the first, 2026-02-30 the second and 1899-12-31 the third, each with its
// own message.
CivilDate checkedDate(const std::string& text, const std::string& what) {
    const auto digits = [&](std::size_t from, std::size_t count) {
        for (std::size_t i = from; i < from + count; ++i)
            if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        return true;
    };
    // The length is tested first because the fixed positions after it are read without further
    // checks. The digit tests also keep signs and spaces, which stoi would accept, away from the
    // conversions below.
    if (!(text.size() == 10 && text[4] == '-' && text[7] == '-' && digits(0, 4) && digits(5, 2) && digits(8, 2)))
        refuse(what + " " + shown(text) + " is not of the form YYYY-MM-DD");
    const CivilDate date{std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)), std::stoi(text.substr(8, 2))};
    if (!isValidDate(date)) refuse(what + " " + shown(text) + " does not exist");
    if (date.year < 1900 || date.year > 2100) refuse(what + " " + shown(text) + " is outside the years 1900 to 2100");
    return date;
}

// Where the output goes, checked before anything is computed; a chart's
// plugin is opened here too, so that a missing one costs nothing.
OutputChoice checkedOutput(const Options& o, bool stdoutIsTerminal) {
    // A bad choice of format or file is the user's error and ends with status 2; a plugin that
    // cannot be loaded is thrown as a WriteFailure and ends with status 1, as a failed write does.
    const OutputCheck check = checkOutput(o.get("--format"), o.get("--output"), stdoutIsTerminal);
    if (!check.choice) throw UsageError{check.refusal};
    if (isChart(check.choice->format)) {
        try {
            loadChartPlugin();
        } catch (const ChartUnavailable& e) {
            throw WriteFailure{e.message};
        }
    }
    return *check.choice;
}

// The chart formats would fall through to Text, so callers ask isChart first and come here only
// for the others.
Format textFormat(OutputFormat format) {
    return format == OutputFormat::Csv ? Format::Csv : format == OutputFormat::Json ? Format::Json : Format::Text;
}

// The output to its file or to out.
void deliver(const OutputChoice& choice, const std::string& bytes, std::ostream& out) {
    // Without a file name the bytes go to the stream handed in, which need not be standard output.
    // With one, writeOutputFile returns 0 or an error number that strerror can put into words.
    if (!choice.file) {
        out << bytes;
        return;
    }
    if (const int error = writeOutputFile(*choice.file, bytes))
        throw WriteFailure{"zorb: cannot write " + shown(*choice.file) + ": " + std::strerror(error)};
}

// Runs a chart renderer and turns both of its exceptions into WriteFailure, hence status 1. The
// caller passes the result on to deliver, so the chart is complete in memory before a file is
// touched, and a drawing that fails writes nothing.
template <typename Render>
std::string drawn(Render&& render) {
    try {
        return render();
    } catch (const ChartUnavailable& e) {
        throw WriteFailure{e.message};
    } catch (const ChartFailed& e) {
        throw WriteFailure{e.message};
    }
}

// A year at the default 10-minute step on one band.
constexpr long long kMaxStepsTimesBands = 366LL * 144;

// Accepted in a source list without a look into the shower table. The words in the refusal in
// checkedSources list the same six codes and must follow any change here.
const char* const kSporadicCodes[] = {"NAP", "SAP", "HEL", "ANT", "NTS", "STS"};

// Reads a comma-separated list into the selection and keeps a normalized text of it in sourceText:
// gem,Sporadic becomes GEM,sporadic. The text is stored only once the whole list has passed.
void checkedSources(const std::string& text, ForecastInputs& in) {
    SourceSelection& s = in.selection;
    if (text == "all") {
        s = SourceSelection{};
        in.sourceText = "all";
        return;
    }
    // A list starts from nothing selected and adds what it names, whereas all keeps the defaults
    // of SourceSelection. Without this reset, naming one shower would leave the default sources
    // switched on as well.
    s = SourceSelection{.sporadic = false, .allShowers = false, .codes = {}, .holdAtPeak = false};
    std::string normal;
    std::size_t start = 0;
    // The comparison includes the end of the text on purpose. For GEM, with its trailing comma,
    // start is 4 and the size is 4, so one more pass finds an empty item and refuses it; an empty
    // text is caught in the same way. After a proper last item start is one past the size and the
    // loop ends.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(',', start), text.size());
        std::string code = text.substr(start, end - start);
        start = end + 1;
        if (code.empty()) refuse("source list " + shown(text) + " has an empty item");
        std::string upper = code;
        for (char& c : upper)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (upper == "SPORADIC") {
            if (s.sporadic) refuse("source sporadic is given twice");
            s.sporadic = true;
            normal += std::string(normal.empty() ? "" : ",") + "sporadic";
            continue;
        }
        if (upper == "ALL") refuse("source 'all' stands alone; give all, sporadic or shower codes");
        const bool sporadicCode = std::find(std::begin(kSporadicCodes), std::end(kSporadicCodes), upper) != std::end(kSporadicCodes);
        if (!sporadicCode && !findShower(upper))
            refuse("no shower with the code " + shown(code) +
                   " in the table; give all, sporadic or IAU codes such as GEM,QUA (ANT, NAP, SAP, HEL, NTS, STS are "
                   "the sporadic sources)");
        // The comparison uses the upper-case form, so gem,GEM counts as a repeat.
        if (std::find(s.codes.begin(), s.codes.end(), upper) != s.codes.end()) refuse("source " + upper + " is given twice");
        s.codes.push_back(upper);
        normal += (normal.empty() ? "" : ",") + upper;
    }
    in.sourceText = normal;
}

// Splits the list as checkedSources does; an empty item reaches checkedNumber, which refuses it as
// not a number. The order given by the user is kept. With single set, as for a sked, a second band
// is refused.
std::vector<double> checkedBands(const std::string& text, bool single) {
    std::vector<double> bands;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(',', start), text.size());
        const std::string item = text.substr(start, end - start);
        start = end + 1;
        const double mhz = checkedNumber("band", item, kLowestFrequencyMHz, kHighestFrequencyMHz, "MHz");
        // Repeats are found by value, so 144,144.0 is refused although the texts differ. Both come
        // from the same conversion, which makes the exact comparison of doubles sound here.
        if (std::find(bands.begin(), bands.end(), mhz) != bands.end()) refuse("band " + item + " MHz is given twice");
        bands.push_back(mhz);
    }
    if (single && bands.size() > 1) refuse("a sked is for one band; give --band MHZ");
    if (bands.size() > 5) refuse("band list " + shown(text) + " has more than five bands");
    return bands;
}

// A zone that is not set is returned as it is, and only one that is set is checked. The commands
// call this early so that a bad TZ is refused before local times are worked out with it.
Zone checkedOwnZone() {
    const Zone zone = processZone();
    if (zone)
        if (const auto why = zoneProblem(*zone)) refuse("TZ " + shown(*zone) + " " + *why);
    return zone;
}

// Forecast, sked and map take the link budget's options beside their own.
std::vector<std::string> withLinkOptions(std::vector<std::string> names) {
    names.insert(names.end(), kLinkOptionNames.begin(), kLinkOptionNames.end());
    return names;
}

// checkedNumber is handed in as the number reader, so a malformed link value gets the same wording
// as the other options. Its UsageError is not a LinkRefusal and passes through the catch
// unchanged; only LinkRefusal has to be turned into a refusal here.
void checkedLink(const Options& o, ForecastInputs& in) {
    try {
        checkLinkOptions(o.values, in, checkedNumber);
    } catch (const LinkRefusal& e) {
        refuse(e.what());
    }
}

namespace {

// Needs both places filled in already. Path building signals stations that are too close with
// invalid_argument, which would otherwise reach guardedRun and be reported as a failed forecast
// instead of as bad input.
Path checkedPath(const ForecastInputs& in) {
    try {
        return makePath(in.own.station, in.partner.station);
    } catch (const std::invalid_argument&) {
        refuse("the partner " + in.partner.label + " is less than 1 km from the own station " + in.own.label +
               "; give another one");
    }
}

// The day count converted to seconds, which is 00:00 UTC of that date.
Seconds startOf(const CivilDate& date) { return Seconds{daysOf(date)}; }

int runForecast(const std::vector<std::string>& arguments, std::ostream& out, Seconds now, const std::string& settingsFile,
                bool stdoutIsTerminal) {
    // The options named here are the only ones parse lets through, so a new one has to be added
    // here as well as read below and described in forecastUsage.
    const Options o = parse("forecast", arguments,
                            withLinkOptions({"--partner", "--own", "--date", "--from", "--to", "--band", "--height", "--step", "--source",
                             "--min-elevation", "--format", "--output"}),
                            {"--help", "--steps"});
    // Help is answered before the zone, the output and the settings file are looked at, so it
    // works even when one of those would be refused.
    if (o.flags.count("--help")) {
        out << forecastUsage();
        return 0;
    }
    const Zone zone = checkedOwnZone();
    const OutputChoice output = checkedOutput(o, stdoutIsTerminal);
    ForecastInputs in;
    // This has to come before the two places, because checkedPlace builds the elevation into each
    // station.
    if (const std::string* e = o.get("--min-elevation"))
        in.minElevationDeg = checkedNumber("minimum elevation", *e, 0, 60, "degrees");
    const std::string* partner = o.get("--partner");
    if (!partner) refuse("give the partner's locator or LAT,LON with --partner");
    in.partner = checkedPlace(*partner, "partner locator", in.minElevationDeg);
    in.own = ownPlace(o, settingsFile, in.minElevationDeg);
    if (const std::string* b = o.get("--band")) in.bandsMHz = checkedBands(*b, false);
    if (const std::string* h = o.get("--height"))
        in.layerHeightKm = checkedNumber("layer height", *h, assumption::kLayerMinHeightKm, assumption::kLayerMaxHeightKm, "km");
    if (const std::string* s = o.get("--step")) in.stepMinutes = checkedWhole("step", *s, 1, 60, "minutes");
    if (const std::string* s = o.get("--source")) checkedSources(*s, in);
    checkedLink(o, in);

    const std::string* date = o.get("--date");
    const std::string* from = o.get("--from");
    const std::string* to = o.get("--to");
    // The three date options allow just three forms: --date alone, --from with --to, or none of
    // them, which means today's UTC date.
    if (date && (from || to)) refuse("give either --date or --from and --to, not both");
    if ((from != nullptr) != (to != nullptr)) refuse("a span needs both --from and --to");
    ForecastDocument d;
    d.zone = zone;
    d.span = from != nullptr;
    d.allSteps = o.flags.count("--steps") > 0;
    if (d.span) {
        d.from = checkedDate(*from, "date");
        d.to = checkedDate(*to, "date");
        // Both end dates belong to the span, hence the 1: from 2026-12-01 to 2026-12-31 is 31
        // days, and the same date twice is 1. An end before the start gives 0 or less.
        const long days = (daysOf(d.to) - daysOf(d.from)).count() + 1;
        if (days < 1) refuse("the span ends (--to " + isoDate(d.to) + ") before it starts (--from " + isoDate(d.from) + ")");
        if (days > 366) refuse("the span from " + isoDate(d.from) + " to " + isoDate(d.to) + " is longer than a year (366 days)");
    } else {
        d.from = d.to = date ? checkedDate(*date, "date") : utcDate(now);
        // A typed date has been through checkedDate, but the clock's has not, so the limits on the
        // year are applied to it here.
        if (!date && (d.from.year < 1900 || d.from.year > 2100))
            refuse("today's date " + isoDate(d.from) + " is outside the years 1900 to 2100; give --date");
    }
    if (d.allSteps && isChart(output.format))
        refuse("--steps adds every step to the CSV or JSON of a span; a chart draws them all already");
    if (d.allSteps && output.format == OutputFormat::Text) refuse("--steps adds every step to the CSV or JSON of a span; text shows them for one day");
    if (d.allSteps && !d.span) refuse("--steps is for a span (--from and --to); one day's CSV and JSON hold every step already");
    // The path itself is not kept; the call is made for its refusal, so that stations too close
    // together are reported before the run starts.
    checkedPath(in);
    const Seconds start = startOf(d.from);
    // Measured up to 00:00 after the last day. One day has 1440 minutes, which at a 10-minute step
    // gives 144 + 1 = 145 steps, the last at 24:00. Two days have 2880, giving 288 steps that end
    // at 23:50. When the step does not divide the span, the division is rounded up: at 7 minutes
    // it is 411 + 1 = 412, the last at minute 2877.
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(startOf(d.to) + std::chrono::days(1) - start).count();
    // A day runs 00 to 24 UTC, both included; a span stops before the day after it.
    const int count = static_cast<int>(minutes / in.stepMinutes) + (d.span ? (minutes % in.stepMinutes ? 1 : 0) : 1);
    // Every step of every band is held until the output is written.
    const long long work = static_cast<long long>(count) * static_cast<long long>(in.bandsMHz.size());
    // At 10 minutes a day of a span has 144 steps, so with five bands 73 days (52560) still run
    // and 74 days (53280) are refused.
    if (work > kMaxStepsTimesBands)
        refuse("the run has " + std::to_string(work) + " steps times bands, more than " +
               std::to_string(kMaxStepsTimesBands) + " (a year at 10 minutes on one band); give a longer --step, "
               "fewer bands or a shorter span");
    // The cli:: is needed: inside this function the plain name finds the command function itself,
    // not the one that computes the forecast.
    d.run = cli::runForecast(in, start, count, zone);
    if (isChart(output.format))
        deliver(output, drawn([&] { return renderForecastChart(d, output.format); }), out);
    else
        deliver(output, renderForecast(d, textFormat(output.format)), out);
    return 0;
}

int runSked(const std::vector<std::string>& arguments, std::ostream& out, Seconds now, const std::string& settingsFile,
            bool stdoutIsTerminal) {
    const Options o = parse("sked", arguments,
                            withLinkOptions({"--partner", "--own", "--date", "--band", "--hours", "--period", "--region", "--first",
                             "--partner-tz", "--format", "--output"}),
                            {"--help"});
    if (o.flags.count("--help")) {
        out << skedUsage();
        return 0;
    }
    const Zone zone = checkedOwnZone();
    // Kept apart from the own zone, together with a mark of whether it was given, so that planSked
    // can tell an option left out from a zone.
    Zone partnerZone;
    const bool partnerZoneGiven = o.get("--partner-tz") != nullptr;
    if (partnerZoneGiven) {
        partnerZone = *o.get("--partner-tz");
        if (const auto why = zoneProblem(*partnerZone)) refuse("partner's time zone " + shown(*partnerZone) + " " + *why);
    }
    const OutputChoice output = checkedOutput(o, stdoutIsTerminal);
    ForecastInputs in;
    const std::string* partner = o.get("--partner");
    if (!partner) refuse("give the partner's locator or LAT,LON with --partner");
    // A sked has no --min-elevation, so both stations are built with 0 degrees.
    in.partner = checkedPlace(*partner, "partner locator", 0);
    in.own = ownPlace(o, settingsFile, 0);
    if (const std::string* b = o.get("--band")) in.bandsMHz = checkedBands(*b, true);
    checkedLink(o, in);
    const int hours = o.get("--hours") ? checkedWhole("window length", *o.get("--hours"), 1, 2, "hours") : 1;
    int period = 30;
    if (const std::string* p = o.get("--period")) {
        period = checkedWhole("period", *p, 5, 900, "seconds");
        // Both stations take turns, so a pair of periods must fit into the hour a whole number of
        // times; two periods divide 3600 seconds exactly when one divides 1800. 150 passes with 12
        // pairs an hour, while 70 leaves 50 over and is refused.
        if (1800 % period != 0)
            refuse("period " + shown(*p) + " does not share the hour into pairs of periods; give seconds that divide "
                   "1800, such as 15, 30, 60, 120, 150 or 300");
    }
    std::optional<int> region;
    if (const std::string* r = o.get("--region")) {
        if (*r != "1" && *r != "2") refuse("region " + shown(*r) + " is neither 1 nor 2");
        region = *r == "1" ? 1 : 2;
    }
    // Has three states: empty leaves the order to the rule in firstPeriod, while true or false
    // comes from --first and overrides it.
    std::optional<bool> ownFirst;
    if (const std::string* f = o.get("--first")) {
        if (*f != "own" && *f != "partner") refuse("--first " + shown(*f) + " is neither own nor partner");
        ownFirst = *f == "own";
    }
    CivilDate night;
    if (const std::string* date = o.get("--date")) {
        night = checkedDate(*date, "date");
    } else {
        // The date is today's in the own zone, not in UTC as for a forecast, because the night is
        // counted from local noon.
        night = wallClocks(zone, {now}).front().date;
        if (night.year < 1900 || night.year > 2100) refuse("today's date " + isoDate(night) + " is outside the years 1900 to 2100; give --date");
    }
    const Path path = checkedPath(in);
    // Both noons are converted from wall-clock time separately instead of adding 24 hours to the
    // first. Across a change of the clocks the night is then 23 or 25 hours long and still ends at
    // 12:00 local.
    const Seconds start = instantOfWallClock(zone, night, 12, 0);
    const Seconds end = instantOfWallClock(zone, civilOf(daysOf(night) + std::chrono::days(1)), 12, 0);
    // The 1 includes the closing noon. At 10 minutes an ordinary night has 1440 / 10 + 1 = 145
    // steps, and one of 25 hours has 151.
    const int count = static_cast<int>(std::chrono::duration_cast<std::chrono::minutes>(end - start).count() / in.stepMinutes) + 1;
    ForecastRun run = cli::runForecast(in, start, count, zone);
    const FirstPeriod first = firstPeriod(path, region.value_or(defaultRegion(in.own.station)), ownFirst, in.own.label,
                                          in.partner.label);
    // The run is moved into the plan, so it must not be used after this line; what is drawn or
    // written below is taken from the sked.
    const SkedDocument sked = planSked(std::move(run), night, start, end, hours, period, first, zone, partnerZone, partnerZoneGiven);
    if (isChart(output.format))
        deliver(output, drawn([&] { return renderSkedChart(sked, output.format); }), out);
    else
        deliver(output, renderSked(sked, textFormat(output.format)), out);
    return 0;
}

// Sets the exit status for the commands run through it: the command's own result, 1 for a
// WriteFailure, and 2 for a refusal or any standard exception. UsageError and WriteFailure do not
// derive from std::exception, so each needs its own catch; without them they would leave this
// function. The text of an unexpected exception goes through visibleText before it is printed.
template <typename Command>
int guardedRun(const Command& command, const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, Seconds now,
            const std::string& settingsFile, bool stdoutIsTerminal) {
    try {
        return command(arguments, out, now, settingsFile, stdoutIsTerminal);
    } catch (const WriteFailure& e) {
        err << e.message << "\n";
        return 1;
    } catch (const UsageError& e) {
        err << e.message << "\n";
    } catch (const std::exception& e) {
        err << "zorb: the forecast failed: " << visibleText(e.what()) << "\n";
    }
    return 2;
}

// Exists for its parameter type. runForecast names two functions, this file's command and the
// computing one, and the exact pointer type selects the command; passed straight to the template
// above, the name would be ambiguous.
int guarded(int (*command)(const std::vector<std::string>&, std::ostream&, Seconds, const std::string&, bool),
            const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, Seconds now,
            const std::string& settingsFile, bool stdoutIsTerminal) {
    return guardedRun(command, arguments, out, err, now, settingsFile, stdoutIsTerminal);
}

}  // namespace

// Returns nullopt when there is no argument or the first word is none of these commands, which
// leaves the arguments to the caller; otherwise the result is the exit status. calibrate is not
// run through guardedRun and is given err to report on by itself.
std::optional<int> runForecastCommands(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                                       Seconds now, const std::string& settingsFile, bool stdoutIsTerminal) {
    if (arguments.empty()) return std::nullopt;
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (arguments.front() == "forecast") return guarded(runForecast, rest, out, err, now, settingsFile, stdoutIsTerminal);
    if (arguments.front() == "sked") return guarded(runSked, rest, out, err, now, settingsFile, stdoutIsTerminal);
    if (arguments.front() == "calibrate") return runCalibrate(rest, out, err);
    // The map also writes its warnings (a missing coastline file) to err.
    if (arguments.front() == "map")
        return guardedRun([&err](const std::vector<std::string>& a, std::ostream& o, Seconds n, const std::string& s,
                              bool terminal) { return runMap(a, o, err, n, s, terminal); },
                       rest, out, err, now, settingsFile, stdoutIsTerminal);
    return std::nullopt;
}

// Offers the place check to callers outside the commands, with the refusal as a
// std::invalid_argument. checkedPlace refuses only through refuse, so its messages begin with the
// prefix cut off here; a UsageError thrown without that prefix would lose the start of its text.
// The lowest elevation is 0 degrees.
Place placeFromText(const std::string& text, const std::string& what) {
    try {
        return checkedPlace(text, what, 0);
    } catch (const UsageError& e) {
        throw std::invalid_argument(e.message.substr(std::string("zorb: ").size()));
    }
}

// The same translation for checkedNumber, and it rests on the same prefix.
double numberFromText(const std::string& what, const std::string& text, double low, double high, const std::string& unit) {
    try {
        return checkedNumber(what, text, low, high, unit);
    } catch (const UsageError& e) {
        throw std::invalid_argument(e.message.substr(std::string("zorb: ").size()));
    }
}

// The link options' help, their texts from the given column on, for the
// commands' option tables.
std::string linkUsage(std::size_t column) {
    // One entry per option, with its help lines in order. The defaults and ranges are written out
    // as text, so they have to be kept in step by hand with what checkLinkOptions accepts.
    const std::pair<const char*, std::vector<const char*>> rows[] = {
        {"--power W", {"own power, 1 to 10000 W (default 400, the standard)"}},
        {"--gain DBI", {"own antenna gain, -10 to 40 dBi (default 14)"}},
        {"--threshold DBM", {"own receiver's threshold, -170 to -80 dBm (default -130)"}},
        {"--partner-power W", {"the partner's power (default: the own)"}},
        {"--partner-gain DBI", {"the partner's antenna gain (default: the own)"}},
        {"--calibration FILE",
         {"the own receiving side fitted by zorb calibrate, in", "place of --gain and --threshold",
          "With any of these: echoes per hour the own station", "hears while the partner sends (Echo/h)."}},
    };
    std::string text;
    for (const auto& [option, lines] : rows) {
        std::string name = option;
        // Pads the option to the column, or to one space past its own length when it is longer, so
        // that name and text never run together. At column 19, --partner-gain DBI with its 18
        // characters gets a single space. Two spaces precede each line, so the texts begin at
        // offset 21.
        name.resize(std::max(column, name.size() + 1), ' ');
        for (std::size_t k = 0; k < lines.size(); ++k)
            text += "  " + (k == 0 ? name : std::string(column, ' ')) + lines[k] + "\n";
    }
    return text;
}

// The ranges, defaults and option names repeat as text what runForecast checks, and have to change
// together with it. The 19 passed to linkUsage matches the hand-set alignment of the rows above
// it.
std::string forecastUsage() {
    return "Usage: zorb forecast --partner LOC [--own LOC] [--date YYYY-MM-DD]\n"
           "         [--from YYYY-MM-DD --to YYYY-MM-DD [--steps]] [--band MHZ[,MHZ...]]\n"
           "         [--height KM] [--step MIN] [--source all|sporadic|CODE[,CODE...]]\n"
           "         [--min-elevation DEG] [--format text|csv|json|svg|png|pdf]\n"
           "         [--output FILE] [--power W] [--gain DBI] [--threshold DBM]\n"
           "         [--partner-power W] [--partner-gain DBI] [--calibration FILE]\n"
           "\n"
           "The physics forecast of meteor scatter for one path: for each step the\n"
           "level in dB, the hot side, where to point, the ping length, the leading\n"
           "source and why a poor hour is poor.\n"
           "\n"
           "  --partner LOC      partner: locator of 4, 6, 8 or 10 characters, or LAT,LON\n"
           "                     in degrees (north and east positive)\n"
           "  --own LOC          own station (default: the locator in USER.DAT in this\n"
           "                     folder, which is only read)\n"
           "  --date D           00 to 24 UTC of D (default: today's UTC date)\n"
           "  --from D --to D    one row per day with a 24-hour strip, up to 366 days\n"
           "  --steps            with a span: every step in the CSV or JSON too\n"
           "  --band MHZ,...     28 to 500 MHz, up to five (default 144); several are\n"
           "                     also shown side by side\n"
           "  --height KM        layer height 70 to 130 km (default: the band's mean)\n"
           "  --step MIN         1 to 60 minutes (default 10)\n"
           "  --source S         all (default), sporadic, or IAU shower codes (QUA,GEM)\n"
           "  --min-elevation D  lowest antenna elevation 0 to 60 degrees (default 0)\n"
           "  --format F         text (default), csv, json, or a chart: svg, png or pdf\n"
           "                     (one day: the level against time; a span: a map of\n"
           "                     the hours by day)\n"
           "  --output FILE      write FILE (whole or not at all) instead of standard\n"
           "                     output; its ending names the format when --format is\n"
           "                     not given: .txt .csv .json .svg .png .pdf\n" +
           linkUsage(19) +
           "\n"
           "Local times follow TZ, which must name the time-zone database or be a\n"
           "POSIX rule. Dates from 1900 to 2100.\n"
           "\n"
           "Examples:\n"
           "  zorb forecast --own JO53IM --partner 41.40,2.20 --date 2026-01-04 \\\n"
           "                --source QUA --height 102\n"
           "  zorb forecast --partner JN11 --band 50,144,432\n"
           "  zorb forecast --partner KN08 --from 2026-12-01 --to 2026-12-31 --format csv\n"
           "  zorb forecast --partner JN11 --output today.png\n"
           "\n"
           "Exit status: 0 success; 1 the output could not be written; 2 bad input\n"
           "(one line on stderr).\n";
}

// Goes with the options and limits in runSked in the same way. Its rows are set one column wider
// than those of the forecast, because --first own|partner is 19 characters long, hence the 20
// passed to linkUsage.
std::string skedUsage() {
    return "Usage: zorb sked --partner LOC [--own LOC] [--date YYYY-MM-DD] [--band MHZ]\n"
           "         [--hours N] [--period SECONDS] [--region 1|2] [--first own|partner]\n"
           "         [--partner-tz ZONE] [--format text|csv|json|svg|png|pdf]\n"
           "         [--output FILE] [--power W] [--gain DBI] [--threshold DBM]\n"
           "         [--partner-power W] [--partner-gain DBI] [--calibration FILE]\n"
           "\n"
           "A sked sheet: the best windows of the night (12:00 local on the date to\n"
           "12:00 the next day, in TZ), with the transmit periods of both stations.\n"
           "\n"
           "  --partner LOC       partner: locator of 4 to 10 characters, or LAT,LON\n"
           "  --own LOC           own station (default: USER.DAT in this folder, only read)\n"
           "  --date D            the night's first day (default: today's local date)\n"
           "  --band MHZ          28 to 500 MHz (default 144)\n"
           "  --hours N           window length, 1 or 2 hours (default 1)\n"
           "  --period SECONDS    transmit period, 5 to 900 s dividing 1800 (default 30)\n"
           "  --region 1|2        IARU region (default 2 in the Americas, else 1)\n"
           "  --first own|partner who transmits in the 1st period, overriding the rule\n"
           "  --partner-tz ZONE   the partner's time zone, such as America/New_York\n"
           "  --format F          text (default), csv, json, or the night as a chart:\n"
           "                      svg, png or pdf\n"
           "  --output FILE       write FILE instead of standard output; its ending\n"
           "                      names the format when --format is not given\n" +
           linkUsage(20) +
           "\n"
           "Region 1: who beams north or west goes 1st, south or east 2nd, a diagonal\n"
           "bearing by its nearest cardinal point (NE counts as north, SW as south).\n"
           "Region 2: the westernmost station goes 1st. Periods count from the full hour.\n"
           "\n"
           "Example:\n"
           "  zorb sked --own JO53IM --partner JN11CJ --date 2026-12-13 --partner-tz CET\n"
           "\n"
           "Exit status: 0 success; 1 the output could not be written; 2 bad input\n"
           "(one line on stderr).\n";
}

}  // namespace zorb::cli
