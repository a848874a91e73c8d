/*
 * Turns a finished plan into one string of plain text, CSV or JSON. render picks the format, and
 * each renderer collects its output in a string stream and returns it whole. Whether the plan has
 * a month decides the layout in all three: a table of showers or a full report in text, an extra
 * column in CSV, an array or a single object in JSON. The small helpers for dates, padding, range
 * wording and quoting are shared, so the formats agree on rounding and on local times. Hour rows
 * must be stored in hour order from 0, because the best hour is also used as an index into them.
 */
#include "plan/PlanOutput.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "catalogue/Dates.hpp"
#include "predict/Sentences.hpp"
#include "shell/Numbers.hpp"
#include "shell/Texts.hpp"

namespace zorb::plan {

namespace {

// Rounds to the nearest whole number with halves going up, so 2.5 gives 3 and -2.5 gives -2.
int whole(float value) { return static_cast<int>(std::floor(value + 0.5f)); }

// Pads with a zero to at least two digits: 7 gives "07", while a longer number is kept whole. The
// buffer has room for any 32-bit int with its sign.
std::string twoDigits(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

// Width is counted in bytes, not characters, so a text with multi-byte UTF-8 letters gets fewer
// blanks than its appearance needs. Text that is already wider is returned uncut and pushes the
// later columns right.
std::string padRight(std::string text, size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string padLeft(const std::string& text, size_t width) {
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// The rate as the list shows it, without the column's leading blanks.
std::string rateWord(const ShowerRecord& r) {
    // A text of blanks alone finds no other character, and the erase then clears it, leaving an
    // empty string.
    std::string text = r.rateText();
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

// The month is set only for plans that list a whole month; every difference in layout hangs on
// this test.
bool isMonthPlan(const PlanDocument& plan) { return plan.month.has_value(); }

std::string rangeWords(const PathPlan& path) {
    std::string words;
    switch (path.verdict) {
        case RangeVerdict::Short:
            words = "short path, below " + std::to_string(kShortestPath) +
                    " km: the interactive program asks for confirmation before it predicts";
            break;
        case RangeVerdict::Accepted:
            words = "accepted, " + std::to_string(kShortestPath) + " to " + std::to_string(kLongestPath) + " km";
            break;
        case RangeVerdict::TooFar:
            words = "too far, above " + std::to_string(kLongestPath) +
                    " km: the interactive program refuses this path; the values are shown all the same";
            break;
    }
    // Added to any of the three verdicts, since a path can be near a limit from either side. The
    // 10 in the wording is written out and has to follow kNearLimit if that changes.
    if (path.nearLimit)
        words += "; within 10 km of the " + std::to_string(*path.nearLimit) +
                 " km limit, so a neighbouring locator may get the other verdict";
    return words;
}

// Fixed words for the CSV and JSON range field, kept apart from the prose of rangeWords so that
// scripts can match them. The final return is reached only by a value outside the enumeration.
const char* rangeKey(RangeVerdict verdict) {
    switch (verdict) {
        case RangeVerdict::Short: return "short";
        case RangeVerdict::Accepted: return "accepted";
        case RangeVerdict::TooFar: return "too-far";
    }
    return "";
}

std::string clockText(const LocalTime& t) { return twoDigits(t.hour) + ":" + twoDigits(t.minute); }

bool sameDate(const CivilDate& a, const CivilDate& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

// The local wall clock of an hour, with the local date where it is not the
// prediction date.
std::string localColumn(const HourRow& row, const CivilDate& predictionDate) {
    // The date appears only when the local day differs from the prediction date, as it can near
    // midnight in zones away from UTC. The zone name is left out when it is empty.
    std::string text = sameDate(row.local.date, predictionDate) ? "" : isoDate(row.local.date) + " ";
    text += clockText(row.local);
    if (!row.local.zone.empty()) text += " " + row.local.zone;
    return text;
}

// Hour 24 becomes 00:00 through the remainder, and utcDate already holds the following day, so the
// last row of a 12 August plan reads 13 August T00:00Z. Changing one without the other would shift
// that row by a day.
std::string utcStamp(const HourRow& row) {
    return isoDate(row.utcDate) + "T" + twoDigits(row.hour % 24) + ":00Z";
}

// The offset is appended as it stands, so it must bring its own sign or letter. It keeps two local
// times apart when clocks go back and the same hour occurs twice.
std::string localStamp(const HourRow& row) {
    return isoDate(row.local.date) + "T" + clockText(row.local) + row.local.offset;
}

// Names the day the prediction rests on and, when it fell into the next year, why. A shower that
// peaks before new year is moved on because its maximum has passed, others because their activity
// has ended.
std::string dateBasisWords(const ShowerPlan& s, const CivilDate& today) {
    std::string words = s.fromEndDate ? "the end of activity (no maximum known)" : "the maximum";
    if (s.nextYear)
        words += peaksBeforeNewYear(s.record) ? ", next year, as this year's maximum was before " + isoDate(today)
                                              : ", next year, as this year's activity ended before " + isoDate(today);
    return words;
}

std::string header(const PlanDocument& plan) {
    std::string title = std::string(kProgramTitle) + " - zorb " + versionNumber() + " plan";
    if (isMonthPlan(plan)) title += " for " + monthName(*plan.month);
    return title + "\n\n";
}

std::string flagLegend(const PathPlan& path) {
    return "* the radiant is above the horizon at the path midpoint but below it at " + path.own +
           ": rated 0 by the rules, though " + path.partner + " may still hear reflections\n";
}

// Writes the full report for one shower: the sentences, the range and date lines, then the hourly
// table and its notes.
void writeShowerText(std::ostringstream& out, const PlanDocument& plan, const ShowerPlan& s) {
    for (const std::string& line : screenSentences(s, plan.path)) out << line << "\n";
    out << "\n";
    out << "Shower:          position " << s.position << ", radiant at right ascension "
        << static_cast<int>(s.record.rightAscension()) << " and declination "
        << static_cast<int>(s.record.declination()) << " degrees\n";
    out << "Range:           " << rangeWords(plan.path) << "\n";
    out << "Prediction date: " << isoDate(s.date) << ", " << dateBasisWords(s, plan.today) << " (planned on "
        << isoDate(plan.today) << ")\n\n";

    // The local times are built in a first pass because the column must be as wide as its longest
    // entry before the heading is written. The width starts at the heading's own length, so the
    // heading always fits.
    std::vector<std::string> locals;
    size_t localWidth = std::string("Local time").size();
    for (const HourRow& row : s.hours) {
        locals.push_back(localColumn(row, s.date));
        localWidth = std::max(localWidth, locals.back().size());
    }
    out << "UTC  " << padRight("Local time", localWidth) << "  NE/SW    E/W  NW/SE    N/S   Path\n";
    bool flagged = false;
    for (size_t i = 0; i < s.hours.size(); ++i) {
        const HourRow& row = s.hours[i];
        std::string line = twoDigits(row.hour) + "   " + padRight(locals[i], localWidth);
        // Each value takes 7 places, the same as each direction heading with its leading blanks;
        // the two must change together to stay aligned.
        for (int v : row.values) line += padLeft(std::to_string(v), 7);
        if (row.radiantUpAtMidpointOnly) {
            line += "  *";
            flagged = true;
        }
        out << line << "\n";
    }
    out << "\nValues 0 to 100 per hour UTC for each antenna direction; Path points at " << plan.path.partner
        << " (QTF " << whole(plan.path.geometry.bearingDegrees) << " degrees).\n";
    // The legend is printed only if at least one row carried the star.
    if (flagged) out << flagLegend(plan.path);
}

// Writes the month as one line per shower under a shared heading. A month without showers still
// gets the heading and a count of 0.
void writeMonthText(std::ostringstream& out, const PlanDocument& plan) {
    const PathPlan& path = plan.path;
    const std::string month = monthName(*plan.month);
    out << "Path " << path.own << " to " << path.partner << ": " << whole(path.geometry.distance) << " km, QTF "
        << whole(path.geometry.bearingDegrees) << " degrees, elevation " << whole(path.geometry.elevationDegrees)
        << " degrees; " << rangeWords(path) << "\n";
    out << "Planned on " << isoDate(plan.today) << ". Each shower is predicted for its maximum, or for the\n"
        << "end of its activity when no maximum is known, in that year, or in the next\n"
        << "when its activity ended before the planning date; a shower active across\n"
        << "the new year with its maximum in the old one gets its next maximum.\n";
    out << "Hours: the path value for each hour 0 to 24 UTC, \" \" 0, \"░\" 1-24, \"▒\" 25-49, \"▓\" 50-74, "
           "\"█\" 75-100.\n\n";
    out << "Page  No.  " << padRight("Shower", 26) << "  ZHR  Date        Best  Value  "
        << padRight("Hours 0-24 UTC", 27) << "  Best in local time\n";
    bool beyondPage = false;
    for (const ShowerPlan& s : plan.showers) {
        // The star takes the place of a separating blank, so marked and unmarked rows line up.
        std::string line = padLeft(std::to_string(s.page), 4) + (s.selectable ? " " : "*");
        beyondPage = beyondPage || !s.selectable;
        line += padLeft(std::to_string(s.position), 4) + "  " + padRight(s.record.name(), 26) + "  ";
        line += padLeft(rateWord(s.record), 3) + "  " + isoDate(s.date) + "  ";
        // A shower whose path value is 0 all day has bestHour -1, shown as "--" here and as "-" in
        // the last column. That test also keeps -1 from being used as an index into the hours.
        line += (s.bestHour < 0 ? std::string("--") : twoDigits(s.bestHour)) + "    ";
        // The strip goes in without padding: it has one character per hour, 25 in all, and with
        // the two bars fills the 27 places of its heading. padRight would miscount it, as the
        // shaded blocks take several bytes each.
        line += padLeft(std::to_string(s.bestValue), 5) + "  |" + strip(s) + "|  ";
        line += s.bestHour < 0 ? "-" : localColumn(s.hours[static_cast<size_t>(s.bestHour)], s.date);
        out << line << "\n";
    }
    out << "\n" << plan.showers.size() << " showers listed for " << month << ".\n";
    if (beyondPage)
        out << "* beyond the 16 rows of its page: the interactive list of " << month << " cannot pick it\n";
}

// The casts matter: to_string on a double would write 8 as 8.000000.
std::string jsonDay(double month, double day) {
    return "{\"month\": " + std::to_string(static_cast<int>(month)) + ", \"day\": " +
           std::to_string(static_cast<int>(day)) + "}";
}

// Writes one shower object, opening at the given indent and ending without a line break, so that
// the caller can put a comma after it or close the document.
void writeShowerJson(std::ostringstream& out, const ShowerPlan& s, bool monthPlan, const std::string& indent) {
    const ShowerRecord& r = s.record;
    out << indent << "{\n";
    const std::string in = indent + "  ";
    out << in << "\"position\": " << s.position << ",\n";
    out << in << "\"name\": " << jsonString(r.name()) << ",\n";
    out << in << "\"rightAscension\": " << static_cast<int>(r.rightAscension()) << ",\n";
    out << in << "\"declination\": " << static_cast<int>(r.declination()) << ",\n";
    // A rate of 0 becomes null, so a reader does not take it for a real rate of zero; the peak
    // below is treated the same way.
    out << in << "\"rate\": " << (r.rate() == 0 ? "null" : std::to_string(static_cast<int>(r.rate()))) << ",\n";
    out << in << "\"start\": " << jsonDay(r.startMonth(), r.startDay()) << ",\n";
    out << in << "\"end\": " << jsonDay(r.endMonth(), r.endDay()) << ",\n";
    out << in << "\"peak\": " << (r.peak() == 0 ? "null" : jsonDay(r.peakMonth(), r.peakDay())) << ",\n";
    out << in << "\"listPage\": " << s.page << ",\n";
    if (monthPlan) out << in << "\"selectableInList\": " << (s.selectable ? "true" : "false") << ",\n";
    out << in << "\"predictionDate\": \"" << isoDate(s.date) << "\",\n";
    out << in << "\"dateBasis\": \"" << (s.fromEndDate ? "end" : "peak") << "\",\n";
    out << in << "\"nextYear\": " << (s.nextYear ? "true" : "false") << ",\n";
    if (s.bestHour < 0)
        out << in << "\"best\": null,\n";
    else
        out << in << "\"best\": {\"hour\": " << s.bestHour << ", \"value\": " << s.bestValue << "},\n";
    out << in << "\"hours\": [\n";
    for (size_t i = 0; i < s.hours.size(); ++i) {
        const HourRow& row = s.hours[i];
        out << in << "  {\"hour\": " << row.hour << ", \"utc\": \"" << utcStamp(row) << "\", \"local\": \""
            << localStamp(row) << "\", \"zone\": " << jsonString(row.local.zone) << ", \"values\": [";
        for (size_t d = 0; d < row.values.size(); ++d) out << (d ? ", " : "") << row.values[d];
        // JSON allows no comma after the last element, hence the test for a following row.
        out << "], \"radiantUpAtMidpointOnly\": " << (row.radiantUpAtMidpointOnly ? "true" : "false") << "}"
            << (i + 1 < s.hours.size() ? "," : "") << "\n";
    }
    out << in << "]\n" << indent << "}";
}

}  // namespace

std::string versionNumber() {
    const std::string text = kVersionText;
    // Takes what follows the last blank. Without any blank, rfind gives npos, adding 1 wraps to 0,
    // and the whole text is returned.
    return text.substr(text.rfind(' ') + 1);
}

// Draws the path value of each hour as one character. The steps must match the legend in
// writeMonthText: 24 is still the lightest shade, 25 the next, and 75 and above a full block.
std::string strip(const ShowerPlan& shower) {
    std::string text;
    for (const HourRow& row : shower.hours) {
        const int v = row.values[kDirections - 1];
        text += v <= 0 ? " " : v < 25 ? "░" : v < 50 ? "▒" : v < 75 ? "▓" : "█";
    }
    return text;
}

std::vector<std::string> screenSentences(const ShowerPlan& s, const PathPlan& path) {
    // The plain text has room for the whole name; the screen cuts it at 25.
    return {joined(activitySentence(s.record, s.record.name())), joined(peakAndRateSentence(s.record)),
            joined(distanceSentence(path.geometry, path.own, path.partner)), joined(elevationSentence(path.geometry))};
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    // The bytes are read as unsigned because, where char is signed, UTF-8 bytes would be negative,
    // fall below 0x20 and be escaped as control characters. As it is they pass through unchanged,
    // so the text should already be UTF-8.
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: a "b" becomes "a ""b""".
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string renderText(const PlanDocument& plan) {
    std::ostringstream out;
    out << header(plan);
    if (isMonthPlan(plan))
        writeMonthText(out, plan);
    else
        for (const ShowerPlan& s : plan.showers) writeShowerText(out, plan, s);
    return out.str();
}

// Writes one line per shower and hour, repeating the shower and path fields, so each row can be
// read alone. The heading and the rows must keep the same column order, including the column
// present only in month plans.
std::string renderCsv(const PlanDocument& plan) {
    const bool monthPlan = isMonthPlan(plan);
    const PathPlan& path = plan.path;
    std::ostringstream out;
    out << "position,name,rate,list_page,";
    if (monthPlan) out << "selectable_in_list,";
    out << "prediction_date,date_basis,own,partner,distance_km,qtf_deg,elevation_deg,range,near_limit_km,"
           "hour_utc,utc,local,zone,ne_sw,e_w,nw_se,n_s,path,radiant_up_at_midpoint_only\n";
    // The path is the same for every row, so its fields are joined once. The locators go in
    // unquoted and must therefore hold no comma or quote. The last field stays empty when no limit
    // is near.
    const std::string pathFields = path.own + "," + path.partner + "," + std::to_string(whole(path.geometry.distance)) +
                                   "," + std::to_string(whole(path.geometry.bearingDegrees)) + "," +
                                   std::to_string(whole(path.geometry.elevationDegrees)) + "," +
                                   rangeKey(path.verdict) + "," +
                                   (path.nearLimit ? std::to_string(*path.nearLimit) : "");
    for (const ShowerPlan& s : plan.showers) {
        std::string showerFields = std::to_string(s.position) + "," + csvField(s.record.name()) + "," +
                                   rateWord(s.record) + "," + std::to_string(s.page) + ",";
        if (monthPlan) showerFields += std::string(s.selectable ? "yes" : "no") + ",";
        showerFields += isoDate(s.date) + "," + (s.fromEndDate ? "end" : "peak") + ",";
        for (const HourRow& row : s.hours) {
            out << showerFields << pathFields << "," << row.hour << "," << utcStamp(row) << "," << localStamp(row)
                << "," << csvField(row.local.zone);
            for (int v : row.values) out << "," << v;
            out << "," << (row.radiantUpAtMidpointOnly ? 1 : 0) << "\n";
        }
    }
    return out.str();
}

// Writes the path and direction names once at the top; each hour's values follow the order of
// those names.
std::string renderJson(const PlanDocument& plan) {
    const PathPlan& path = plan.path;
    std::ostringstream out;
    out << "{\n";
    out << "  \"program\": " << jsonString(std::string("zorb ") + versionNumber()) << ",\n";
    out << "  \"own\": " << jsonString(path.own) << ",\n";
    out << "  \"partner\": " << jsonString(path.partner) << ",\n";
    out << "  \"planningDate\": \"" << isoDate(plan.today) << "\",\n";
    out << "  \"path\": {\"distanceKm\": " << whole(path.geometry.distance)
        << ", \"qtfDegrees\": " << whole(path.geometry.bearingDegrees)
        << ", \"elevationDegrees\": " << whole(path.geometry.elevationDegrees) << ", \"range\": \""
        << rangeKey(path.verdict) << "\", \"nearLimitKm\": "
        << (path.nearLimit ? std::to_string(*path.nearLimit) : "null") << "},\n";
    out << "  \"directions\": [";
    for (size_t d = 0; d < kDirectionNames.size(); ++d) out << (d ? ", " : "") << jsonString(kDirectionNames[d]);
    out << "],\n";
    if (isMonthPlan(plan)) {
        out << "  \"month\": " << *plan.month << ",\n";
        out << "  \"monthName\": " << jsonString(monthName(*plan.month)) << ",\n";
        out << "  \"showers\": [\n";
        for (size_t i = 0; i < plan.showers.size(); ++i) {
            writeShowerJson(out, plan.showers[i], true, "    ");
            out << (i + 1 < plan.showers.size() ? ",\n" : "\n");
        }
        out << "  ]\n";
    } else {
        out << "  \"shower\":\n";
        // A plan without a month must hold at least one shower, since front() on an empty list is
        // undefined. Only the first is written.
        writeShowerJson(out, plan.showers.front(), false, "  ");
        out << "\n";
    }
    out << "}\n";
    return out.str();
}

std::string render(const PlanDocument& plan, Format format) {
    switch (format) {
        case Format::Text: return renderText(plan);
        case Format::Csv: return renderCsv(plan);
        case Format::Json: return renderJson(plan);
    }
    // Reached only by a value outside the enumeration, which gives an empty string.
    return {};
}

}  // namespace zorb::plan
