/*
 * Turns the words of the command line into a written shower plan, a help or version text, or a
 * refusal. runCommandLine looks at the first word and passes what follows "plan" to
 * runPlanCommand, which calls runPlan and turns its exceptions into lines on err and status 2.
 * runPlan parses and checks the options, loads the engine's tables, computes the path and then
 * each shower. The checks report bad input through refuse, which throws past all the callers in
 * between. The document is rendered last, so a refused plan writes nothing to out.
 */
#include "plan/Plan.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <exception>
#include <map>
#include <ostream>

#include "base/PackageVersion.hpp"
#include "base/VisibleText.hpp"
#include "plan/PlanModel.hpp"
#include "plan/PlanOutput.hpp"
#include "shell/Failure.hpp"
#include "shell/Texts.hpp"
#include "station/Settings.hpp"

namespace zorb {

namespace {

using namespace plan;

// A refusal of the command line: one line on stderr, exit status 2. The
// option errors add the pointer to --help, as GNU tools do.
struct UsageError {
    // Not derived from std::exception, so a handler for that type lets it pass; runPlanCommand
    // catches it by its own type.
    std::string message;
    bool pointToHelp = false;
};

// Being noreturn, it lets checkedFormat and resolveShower end in a call to it without a return
// value.
[[noreturn]] void refuse(std::string message, bool pointToHelp = false) {
    throw UsageError{std::move(message), pointToHelp};
}

// A name listed here is accepted by parseOptions together with a value. It takes effect only where
// runPlan asks for it with get, and usageText has to describe it separately.
constexpr std::array<const char*, 6> kValueOptions = {"--partner", "--shower", "--month", "--own", "--date", "--format"};

// Values are kept as typed under the full option name, dashes included; the checks come later, in
// runPlan.
struct PlanOptions {
    std::map<std::string, std::string> values;
    bool help = false;
    bool version = false;

    // The pointer leads into the map, so it holds as long as the options live unchanged; runPlan
    // keeps them const until it returns. nullptr means the option was not given, as parseOptions
    // stores no empty value.
    const std::string* get(const std::string& name) const {
        auto it = values.find(name);
        return it == values.end() ? nullptr : &it->second;
    }
};

// A value from outside, as a message shows it: quoted, control bytes escaped.
std::string quoted(const std::string& text) {
    std::string shown(1, '\'');
    shown += visibleText(text);
    shown += '\'';
    return shown;
}

bool isValueOption(const std::string& name) {
    return std::find(kValueOptions.begin(), kValueOptions.end(), name) != kValueOptions.end();
}

// Reads all the arguments before anything is acted on, so a bad option is refused even after
// --help. "--month=8" and "--month 8" store the same value.
PlanOptions parseOptions(const std::vector<std::string>& arguments) {
    PlanOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help") {
            options.help = true;
            continue;
        }
        if (argument == "--version") {
            options.version = true;
            continue;
        }
        // Only words without a leading dash are refused here; a single-dash word such as "-x" goes
        // on and is refused as an unrecognized option.
        if (argument.rfind("-", 0) != 0) refuse("zorb: unexpected argument " + quoted(argument), true);
        const size_t equals = argument.find('=');
        // Without an equals sign the position is npos, and substr then takes the whole argument.
        // With one, the split is at the first, so a value may itself contain "=".
        const std::string name = argument.substr(0, equals);
        if (!isValueOption(name)) refuse("zorb: unrecognized option " + quoted(argument), true);
        std::string value;
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size() && arguments[i + 1].rfind("--", 0) != 0) {
            // The increment consumes the value, so the loop does not read it as an option. A
            // following word that starts with "--" is left for the next round, but "-3" is taken:
            // "--month -3" is then refused by the range check of checkedMonth.
            value = arguments[++i];
        }
        // Catches "--own=" as well as "--own" at the end of the line or before another option.
        if (value.empty()) refuse("zorb: option " + quoted(name) + " requires a value");
        if (options.values.count(name)) refuse("zorb: option " + quoted(name) + " is given twice");
        options.values[name] = value;
    }
    return options;
}

// Empty text counts as no number, so std::stoi and std::stol behind this check get at least one
// digit. The unsigned char parameter matters, as std::isdigit is undefined for negative values.
bool allDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

constexpr const char* kLocatorRule = "positions 1-2 letters A-R, 3-4 digits 0-9, 5-6 letters A-X";

// Lower case is taken as upper case, as the field editors do.
std::string checkedLocator(const std::string& text, const std::string& what) {
    // Works on a copy, so that a refusal can show the text as it was typed.
    std::string locator = text;
    for (char& c : locator)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (locator.size() != 6)
        refuse("zorb: " + what + " " + quoted(text) + " has " + std::to_string(locator.size()) +
               " characters; a locator has six (" + kLocatorRule + ")");
    // Relies on the length check above for its six indices. "JO40AB" passes; "JS40AB" is refused
    // at position 2, counted from 1 in the message, because S lies beyond R.
    for (size_t i = 0; i < 6; ++i) {
        const char c = locator[i];
        const char* need = nullptr;
        if (i < 2 && !(c >= 'A' && c <= 'R')) need = "a letter A to R";
        if ((i == 2 || i == 3) && !(c >= '0' && c <= '9')) need = "a digit 0 to 9";
        if (i >= 4 && !(c >= 'A' && c <= 'X')) need = "a letter A to X";
        if (need)
            refuse("zorb: " + what + " " + quoted(text) + ": position " + std::to_string(i + 1) + " must be " + need +
                   " (" + kLocatorRule + ")");
    }
    return locator;
}

// The form is checked first: the length guards the indexing and the substr calls, and the digit
// tests leave std::stoi at most four digits, so it can neither fail nor overflow. "1996-1-01" has
// nine characters and is refused for its form, while a well-formed date goes on to isValidDate.
CivilDate checkedIsoDate(const std::string& text) {
    const bool form = text.size() == 10 && text[4] == '-' && text[7] == '-' && allDigits(text.substr(0, 4)) &&
                      allDigits(text.substr(5, 2)) && allDigits(text.substr(8, 2));
    if (!form) refuse("zorb: date " + quoted(text) + " is not of the form YYYY-MM-DD");
    const CivilDate date{std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)), std::stoi(text.substr(8, 2))};
    if (!isValidDate(date)) refuse("zorb: date " + quoted(text) + " does not exist");
    return date;
}

// The system date as the program gets it, mm-dd-yyyy.
CivilDate checkedToday(const std::string& text) {
    const bool form = text.size() == 10 && text[2] == '-' && text[5] == '-' && allDigits(text.substr(0, 2)) &&
                      allDigits(text.substr(3, 2)) && allDigits(text.substr(6, 4));
    // The year comes last in this form: "02-29-1996" gives year 1996, month 2, day 29. With a bad
    // form std::stoi is not reached, and the default date only fills the place until the refusal
    // below.
    const CivilDate date = form ? CivilDate{std::stoi(text.substr(6, 4)), std::stoi(text.substr(0, 2)),
                                            std::stoi(text.substr(3, 2))}
                                : CivilDate{};
    if (!form || !isValidDate(date))
        refuse("zorb: today's date " + quoted(text) + " is not valid; give --date YYYY-MM-DD");
    return date;
}

// A whole number as written, with an optional sign and any leading zeros;
// nullopt for anything else. Values too large for any use come out as
// kTooLarge, so every caller's range check refuses them.
constexpr long kTooLarge = 1000000;

// Strips the sign and the leading zeros before measuring the length: "+007" gives 7, and "-" alone
// gives nullopt because no digits follow.
std::optional<long> wholeNumber(const std::string& text) {
    const bool sign = !text.empty() && (text[0] == '-' || text[0] == '+');
    const std::string digits = text.substr(sign ? 1 : 0);
    if (!allDigits(digits)) return std::nullopt;
    // For zeros only, find_first_not_of returns npos; the minimum turns that into the full length,
    // so "000" leaves no significant digits and counts as 0 below.
    const size_t first = std::min(digits.find_first_not_of('0'), digits.size());
    const std::string significant = digits.substr(first);
    // At most six digits reach std::stol, so it cannot overflow: 999999 is converted, while seven
    // digits such as 1234567 become kTooLarge.
    const long magnitude = significant.size() > 6 ? kTooLarge : significant.empty() ? 0 : std::stol(significant);
    return text[0] == '-' ? -magnitude : magnitude;
}

int checkedMonth(const std::string& text) {
    // Text that is no whole number becomes 0 and so meets the same refusal as a month out of
    // range. "08" is accepted as 8.
    const long month = wholeNumber(text).value_or(0);
    if (month < 1 || month > 12) refuse("zorb: month " + quoted(text) + " is outside 1 to 12");
    return static_cast<int>(month);
}

Format checkedFormat(const std::string& text) {
    if (text == "text") return Format::Text;
    if (text == "csv") return Format::Csv;
    if (text == "json") return Format::Json;
    refuse("zorb: unknown format " + quoted(text) + "; give text, csv or json");
}

// Joins with commas and a final "and": 3, 7 and 9 for three positions, 3 and 7 for two.
std::string positionList(const std::vector<int>& positions) {
    std::string text;
    for (size_t i = 0; i < positions.size(); ++i) {
        if (i) text += i + 1 == positions.size() ? " and " : ", ";
        text += std::to_string(positions[i]);
    }
    return text;
}

std::string lowerCase(std::string text) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char may hold.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A position, or a name: exact first; the case counts for nothing in the
// catalogue, so a name in another case is taken when it names one shower.
int resolveShower(const std::string& text, const ShowerCatalogue& catalogue) {
    // Text that reads as a whole number is taken as a position and is never looked up as a name;
    // "005" means position 5.
    if (const std::optional<long> position = wholeNumber(text)) {
        if (*position < 1 || *position > kShowerCount)
            refuse("zorb: shower position " + visibleText(text) + " is outside 1 to " + std::to_string(kShowerCount));
        return static_cast<int>(*position);
    }
    // The exact pass runs first, so an exact name wins over others that differ from it only in
    // case. The second pass is reached only when the first found nothing; two or more hits in
    // either pass are refused with their positions.
    for (bool exact : {true, false}) {
        std::vector<int> found;
        for (int position = 1; position <= kShowerCount; ++position) {
            const std::string name = catalogue.at(position).name();
            if (exact ? name == text : lowerCase(name) == lowerCase(text)) found.push_back(position);
        }
        if (found.size() == 1) return found.front();
        if (found.size() > 1)
            refuse("zorb: the shower name " + quoted(text) + " is at positions " + positionList(found) +
                   " of the catalogue; give the position instead");
    }
    refuse("zorb: no shower named " + quoted(text) + " in the catalogue; give its exact name or its position 1 to " +
           std::to_string(kShowerCount));
}

std::string failureWords(const RuntimeFailure& failure) {
    switch (failure.kind()) {
        case FailureKind::IllegalFunctionCall: return "illegal function call, failure 5";
        case FailureKind::Overflow: return "overflow, failure 6";
        case FailureKind::DivisionByZero: return "division by zero, failure 11";
        default: return "failure " + std::to_string(failure.number());
    }
}

// Called only when --own is missing, so a plan with --own does not depend on the settings file.
std::string ownLocatorFromSettings(const std::string& settingsFile) {
    StationSettings settings;
    try {
        settings = loadSettings(settingsFile);
    } catch (const RuntimeFailure& failure) {
        const std::string why = failure.kind() == FailureKind::FileNotFound ? "is missing"
                                : failure.kind() == FailureKind::InputPastEnd
                                    ? "ends before its locator line"
                                    : "cannot be read (" + failureWords(failure) + ")";
        // An exception thrown inside a handler is not offered to the other handlers of the same
        // try, so this refusal goes straight up to runPlanCommand.
        refuse(std::string("zorb: no own locator: ") + kSettingsFileName + " " + why + "; give --own LOC");
    } catch (const std::exception& e) {
        refuse(std::string("zorb: no own locator: ") + kSettingsFileName + " cannot be read (" + visibleText(e.what()) +
               "); give --own LOC");
    }
    // The locator in the file passes the same check as a typed one; the label tells the user that
    // the file holds the bad value.
    return checkedLocator(settings.ownLocator, std::string("own locator in ") + kSettingsFileName);
}

// The stamps of a plan are ISO 8601 dates, whose years run from 0000 to
// 9999: a planning date that leads past them is refused.
void checkYears(const ShowerPlan& s, const CivilDate& planningDate) {
    // Both the UTC and the local year of each hour are collected, since they can differ: late on
    // 31 December 9999 UTC, a zone east of Greenwich is already in the year 10000.
    std::vector<int> years = {s.date.year};
    for (const HourRow& row : s.hours) {
        years.push_back(row.utcDate.year);
        years.push_back(row.local.date.year);
    }
    for (int year : years) {
        if (year >= 0 && year <= 9999) continue;
        const bool late = year > 9999;
        refuse("zorb: date " + isoDate(planningDate) + " is too " + (late ? "late" : "early") +
               ": the prediction of shower " + std::to_string(s.position) + " (" + s.record.name() +
               ") would fall in the year " + std::to_string(year) + ", and dates " +
               (late ? "end with the year 9999" : "begin with the year 0000"));
    }
}

// The options that must or must not occur together, and the format, are checked before the
// engine's tables are loaded. Showers are resolved after that, as the catalogue comes with the
// engine.
int runPlan(const std::vector<std::string>& arguments, std::ostream& out, const std::string& today,
         const std::string& settingsFile) {
    const PlanOptions options = parseOptions(arguments);
    // Help comes before version, and both before the required options, so "plan --help" works
    // without a partner or a shower.
    if (options.help) {
        out << usageText();
        return 0;
    }
    if (options.version) {
        out << versionText();
        return 0;
    }
    const std::string* shower = options.get("--shower");
    const std::string* month = options.get("--month");
    if (shower && month) refuse("zorb: give either --shower or --month, not both");
    if (!shower && !month) refuse("zorb: give --shower N (or its name) or --month M");
    const std::string* partnerText = options.get("--partner");
    if (!partnerText) refuse("zorb: give the partner's locator with --partner LOC");
    const std::string* formatText = options.get("--format");
    const Format format = formatText ? checkedFormat(*formatText) : Format::Text;

    const Engine engine = loadStartupTables();
    // The 0 stands in when a month was asked for; it is not used then, because the entries come
    // from monthlyList.
    const int position = shower ? resolveShower(*shower, engine.catalogue) : 0;
    const std::optional<int> monthNumber = month ? std::optional<int>(checkedMonth(*month)) : std::nullopt;
    const std::string* dateOption = options.get("--date");
    const CivilDate planningDate = dateOption ? checkedIsoDate(*dateOption) : checkedToday(today);
    const std::string partner = checkedLocator(*partnerText, "partner locator");
    const std::string* ownText = options.get("--own");
    const std::string own = ownText ? checkedLocator(*ownText, "own locator") : ownLocatorFromSettings(settingsFile);
    // Both locators are in upper case by now, so jo40ab and JO40AB count as the same.
    if (own == partner) refuse("zorb: the partner locator " + partner + " is the own locator; give another one");

    PlanDocument document;
    document.today = planningDate;
    document.month = monthNumber;
    // The path depends on the two locators alone, so it is computed once and serves every shower
    // below.
    try {
        document.path = planPath(engine, own, partner);
    } catch (const RuntimeFailure& failure) {
        refuse("zorb: no path from " + own + " to " + partner + ": the engine fails on it (" + failureWords(failure) +
               "), as it does for stations very close together or at opposite points of the earth");
    }
    // A single shower is put into the same list form as a month's, marked as shown, so that one
    // loop predicts both.
    std::vector<MonthlyEntry> entries;
    if (monthNumber)
        entries = monthlyList(engine.catalogue, *monthNumber);
    else
        entries.push_back({position, listPage(engine.catalogue.at(position).rate()), 0, true});
    for (const MonthlyEntry& entry : entries) {
        try {
            ShowerPlan s = planShower(engine, document.path, entry.position, planningDate);
            s.selectable = entry.shown;
            document.showers.push_back(std::move(s));
        } catch (const RuntimeFailure& failure) {
            // One failing shower refuses the whole plan, a month's included; the message names the
            // shower, as the user may have given only the month.
            refuse("zorb: the prediction of shower " + std::to_string(entry.position) + " (" +
                   engine.catalogue.at(entry.position).name() + ") fails in the engine (" + failureWords(failure) +
                   ")");
        }
    }
    // Runs over all the showers before anything is written, so a year out of range in the last one
    // still leaves out empty.
    for (const ShowerPlan& s : document.showers) checkYears(s, planningDate);
    out << render(document, format);
    return 0;
}

}  // namespace

// The range 1 to 232 is written out in this text, while resolveShower checks against kShowerCount;
// a change to the size of the catalogue has to reach both.
std::string usageText() {
    return "Usage: zorb\n"
           "       zorb plan --partner LOC --shower N|NAME [--own LOC] [--date YYYY-MM-DD]\n"
           "                 [--format F]\n"
           "       zorb plan --partner LOC --month M [--own LOC] [--date YYYY-MM-DD]\n"
           "                 [--format F]\n"
           "       zorb forecast --partner LOC [options]   (zorb forecast --help)\n"
           "       zorb sked --partner LOC [options]       (zorb sked --help)\n"
           "       zorb calibrate COUNTS [options]         (zorb calibrate --help)\n"
           "       zorb map [options]                      (zorb map --help)\n"
           "       zorb --help | --version\n"
           "\n" +
           std::string(kProgramTitle) +
           ": meteor scatter planning for VHF radio amateurs.\n"
           "Without arguments zorb starts the full-screen interactive program.\n"
           "zorb plan writes the same prediction as plain text, CSV or JSON, with local\n"
           "time beside UTC. zorb forecast and zorb sked give the physics forecast of a\n"
           "path, band and night, and a sked sheet for the partner; zorb calibrate fits\n"
           "the own station to its own hourly echo counts for them; zorb map gives the\n"
           "level in every direction and distance around the own station.\n"
           "\n"
           "  --partner LOC      the partner station's Maidenhead locator\n"
           "  --shower N|NAME    catalogue position 1 to 232, or the shower's name\n"
           "  --month M          every shower the list of month 1 to 12 shows, one row each\n"
           "  --own LOC          own locator (default: the one in USER.DAT in this folder,\n"
           "                     which is only read)\n"
           "  --date YYYY-MM-DD  the day you plan on (default: today); each shower is\n"
           "                     predicted for its maximum, or for the end of its activity\n"
           "                     when no maximum is known, in that year or, when its\n"
           "                     activity ends before that day, the next; a shower\n"
           "                     active across the new year with its maximum in the\n"
           "                     old one, for its first maximum on or after that day\n"
           "  --format F         text (default), csv or json\n"
           "  --help             show this help and exit\n"
           "  --version          show the version and exit\n"
           "\n"
           "A locator has six characters: positions 1-2 letters A-R, 3-4 digits 0-9,\n"
           "5-6 letters A-X; lower case is accepted. A name that occurs at two positions\n"
           "of the catalogue is refused; give the position.\n"
           "Each hour 0 to 24 UTC gets a value 0 to 100 for the antenna directions\n"
           "NE/SW, E/W, NW/SE, N/S and the path; local times follow TZ.\n"
           "The hour strip of --month shows the path value of each hour:\n"
           "  \" \" 0, \"░\" 1-24, \"▒\" 25-49, \"▓\" 50-74, \"█\" 75-100.\n"
           "\n"
           "Examples:\n"
           "  zorb plan --own JO40AB --partner KP20AA --shower 1 --date 1996-01-01\n"
           "  zorb plan --partner kp20aa --shower PERSEIDS --format json\n"
           "  zorb plan --partner KP20AA --month 8 --format csv > august.csv\n"
           "\n"
           "Exit status: 0 success; 1 the output could not be written (\"zorb: write\n"
           "error:\" and the system's words on stderr); 2 bad usage or bad input (one\n"
           "line on stderr).\n";
}

std::string versionText() {
    return std::string("zorb ") + packageVersion() + "\n" + kMakersNotice +
           "\n"
           "ZORB is freeware: you may use it and pass it on freely.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

// Everything runPlan throws as a UsageError, a RuntimeFailure or a standard exception ends here as
// status 2. Status 1, for output that could not be written, is not given by this function.
int runPlanCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                   const std::string& today, const std::string& settingsFile) {
    try {
        return runPlan(arguments, out, today, settingsFile);
    } catch (const UsageError& error) {
        err << error.message << "\n";
        if (error.pointToHelp) err << "Try 'zorb --help' for more information.\n";
        return 2;
    } catch (const RuntimeFailure& failure) {
        err << "zorb: the engine failed (" << failureWords(failure) << ")\n";
        return 2;
    } catch (const std::exception& e) {
        err << "zorb: internal error: " << visibleText(e.what()) << "\n";
        return 2;
    }
}

// nullopt means that there were no arguments, and main then goes on to the interactive program;
// any other result is an exit status. Only the first word is looked at here, so words after a
// leading --help or --version are ignored.
std::optional<int> runCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                                  const std::string& today, const std::string& settingsFile) {
    if (arguments.empty()) return std::nullopt;
    const std::string& first = arguments.front();
    if (first == "--help") {
        out << usageText();
        return 0;
    }
    if (first == "--version") {
        out << versionText();
        return 0;
    }
    // Drops the word "plan", so parseOptions sees only what follows it.
    if (first == "plan") return runPlanCommand({arguments.begin() + 1, arguments.end()}, out, err, today, settingsFile);
    // The leading dash decides the wording alone; both cases get the same hint and status 2.
    if (first.rfind("-", 0) == 0)
        err << "zorb: unrecognized option " << quoted(first) << "\n";
    else
        err << "zorb: unknown command " << quoted(first) << "\n";
    err << "Try 'zorb --help' for more information.\n";
    return 2;
}

}  // namespace zorb
