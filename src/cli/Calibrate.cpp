/*
 * Fits the receiving side of one station to its hourly echo counts of one transmitter, and reads
 * the resulting file back for later forecasts. The counts pass line by line through LineReader to
 * the parser of one of three forms, which hands hours to a Collector that sorts them and settles
 * repeats. The forecast of each counted hour is computed once and kept in a form that can be
 * scaled to any link budget, so the search for the likeliest budget stays cheap. Bad input is
 * thrown as a Refusal wherever it is found. The calibration file is written before the report is
 * printed, so a failed write leaves no report behind.
 */
#include "cli/Calibrate.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "base/CivilDate.hpp"
#include "base/VisibleText.hpp"
#include "cli/Commands.hpp"
#include "cli/Output.hpp"
#include "forecast/LinkBudget.hpp"
#include "plan/PlanOutput.hpp"
#include "shell/Texts.hpp"

namespace zorb::cli {

using namespace forecast;

namespace {

// A refusal of bad input: one line, exit status 2.
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Longest line a counts file may hold: an RMOB monthly row of 24 counts
// is under 200 characters; a longer one is no counts file.
constexpr std::size_t kMaxLineBytes = 1024;
// Largest count of one hour: far above any station's, far below overflow.
constexpr long kMaxCount = 1000000;
// Forecast steps per counted hour, at the middle of each quarter.
constexpr int kStepsPerHour = 4;

// Quotes at most 60 bytes of the offending line, cut before visibleText sees them, so a message
// stays one short line however long the input is.
std::string shownLine(const std::string& text) {
    const std::string cut = text.size() > 60 ? text.substr(0, 60) : text;
    return "'" + visibleText(cut) + "'" + (text.size() > 60 ? "..." : "");
}

// Strips blanks and tabs at both ends and a carriage return at the end only. A text of nothing but
// blanks comes back empty.
std::string trim(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return s.substr(a, b - a);
}

// True only for ASCII digits and at least one of them, with no sign or blank. Callers check this
// and the length before std::stoi, which then can neither throw nor stop halfway.
bool allDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Keeps empty parts: "1|2|" gives three, the last of them empty, and an empty text gives one. The
// monthly readers rely on this to spot and drop the part after a closing bar.
std::vector<std::string> split(const std::string& s, char by) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = s.find(by, start);
        parts.push_back(s.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

// A count: a whole number 0 to kMaxCount, or -1 / ??? for a missing hour.
enum class CountKind { kCount, kMissing, kBad };
// Sets value only when the text is a row of digits; for a missing hour it is left as it was, so
// the kind must be looked at first.
CountKind parseCount(const std::string& text, long& value) {
    const std::string t = trim(text);
    if (t == "???" || t == "-1") return CountKind::kMissing;
    // Seven digits are enough for kMaxCount and fit a long with ease, so std::stol cannot
    // overflow. The exact limit is tested after it.
    if (!allDigits(t) || t.size() > 7) return CountKind::kBad;
    value = std::stol(t);
    return value <= kMaxCount ? CountKind::kCount : CountKind::kBad;
}

// Lines of a stream, each at most kMaxLineBytes; binary bytes refused.
class LineReader {
public:
    explicit LineReader(std::istream& in) : in_(in) {}
    // Returns false only when the stream ends before a single byte is read. A blank line gives
    // true with an empty text, and a last line without a newline still counts.
    bool next(std::string& line) {
        line.clear();
        int c;
        bool any = false;
        while ((c = in_.get()) != EOF) {
            any = true;
            if (c == '\n') break;
            // The length is tested before the byte is stored, so a file without newlines never
            // fills the memory. The line is not counted yet, hence number_ + 1 in the message.
            if (line.size() >= kMaxLineBytes)
                throw Refusal("line " + std::to_string(number_ + 1) + " is longer than " + std::to_string(kMaxLineBytes) +
                              " characters: not a counts file");
            line.push_back(static_cast<char>(c));
        }
        if (!any) return false;
        ++number_;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A byte-order mark, as some spreadsheets write it, is no text.
        if (number_ == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        // Control bytes other than tab and carriage return mark a binary file. Bytes from 0x80 up
        // pass, since a monthly file's place may be written with a degree sign.
        for (const char ch : line) {
            const unsigned char u = static_cast<unsigned char>(ch);
            if ((u < 0x20 && u != '\t' && u != '\r') || u == 0x7F)
                throw Refusal("line " + std::to_string(number_) + " holds binary bytes (" + shownLine(line) +
                              "): not a counts file");
        }
        return true;
    }
    long number() const { return number_; }

private:
    std::istream& in_;
    long number_ = 0;
};

// Hours since 1970 of a UTC date and hour.
long hourIndex(const CivilDate& d, int hour) {
    // Midnight of 1970-01-01 is 0, and 05 UTC on the next day is 29. One number per hour makes a
    // key that sorts by time.
    return static_cast<long>(daysOf(d).time_since_epoch().count()) * 24 + hour;
}

// Gathers the hours of all three forms under one set of rules: an hour occurs once, repeats must
// agree, and the total is limited. The file may hold its hours in any order.
class Collector {
public:
    void add(long line, const CivilDate& date, int hour, CountKind kind, long count, const std::string& text) {
        // The year is tested before the date, so a mistyped one gets a message of its own instead
        // of the general one about an hour that does not exist.
        if (date.year < 1900 || date.year > 2100)
            throw Refusal("line " + std::to_string(line) + " (" + shownLine(text) + "): the year " +
                          std::to_string(date.year) + " is outside 1900 to 2100");
        if (!isValidDate(date) || hour < 0 || hour > 23)
            throw Refusal("line " + std::to_string(line) + " (" + shownLine(text) + ") names no UTC hour that exists");
        const long key = hourIndex(date, hour);
        // A missing hour is stored as -1 like a count. The same hour given twice as missing is
        // thus a harmless repeat, while missing once and counted once is refused as a
        // contradiction.
        const long value = kind == CountKind::kMissing ? -1 : count;
        const auto it = hours_.find(key);
        if (it != hours_.end()) {
            // The same count again is taken once; another one is refused,
            // as neither can be told the right one.
            if (it->second.first != value)
                throw Refusal("line " + std::to_string(line) + " (" + shownLine(text) + ") counts hour " +
                              isoDate(date) + " " + (hour < 10 ? "0" : "") + std::to_string(hour) +
                              " UTC again with another count (line " + std::to_string(it->second.second) + ")");
            ++repeated_;
            return;
        }
        // Only a new hour gets this far, so repeats never run into the limit.
        if (static_cast<long>(hours_.size()) >= kMaxCalibrationHours)
            throw Refusal("more than ten years of hours (" + std::to_string(kMaxCalibrationHours) +
                          "); calibrate on a shorter stretch");
        hours_.emplace(key, std::make_pair(value, line));
    }
    // Walks the map in key order, so the hours come out ascending and without duplicates; the
    // grouping into days in calibrate() depends on that. Missing hours are left out and only their
    // number is passed on.
    CountFile result(const std::string& form) const {
        CountFile f;
        f.form = form;
        f.repeated = repeated_;
        for (const auto& [key, entry] : hours_) {
            if (entry.first < 0) {
                ++f.missing;
                continue;
            }
            f.hours.push_back({Seconds{std::chrono::hours(key)}, static_cast<double>(entry.first)});
        }
        return f;
    }

private:
    std::map<long, std::pair<long, long>> hours_;  // hour -> count (-1 missing), line
    int repeated_ = 0;
};

// Expects trimmed text, and counts a blank line as a comment.
bool isComment(const std::string& t) { return t.empty() || t[0] == '#'; }

// ---- RMOB hourly: YYYYMMDDHH , HH , count (or YYMMDDHH) ----

bool looksHourly(const std::string& t) {
    // Looks at the stamp and the hour but not at the count. A first line with a bad count is thus
    // still taken as hourly, and the line reader can say exactly what is wrong with it.
    const std::vector<std::string> f = split(t, ',');
    if (f.size() != 3) return false;
    const std::string stamp = trim(f[0]);
    return (stamp.size() == 10 || stamp.size() == 8) && allDigits(stamp) && allDigits(trim(f[1]));
}

void readHourlyLine(const std::string& raw, long line, Collector& c) {
    const std::string t = trim(raw);
    const std::vector<std::string> f = split(t, ',');
    const std::string stamp = f.size() == 3 ? trim(f[0]) : "";
    const std::string hh = f.size() == 3 ? trim(f[1]) : "";
    long count = 0;
    const CountKind kind = f.size() == 3 ? parseCount(f[2], count) : CountKind::kBad;
    // The hour stands in the line twice and both must agree, as in 2007010713 , 13 , 5. The length
    // of the stamp is tested before its last two digits are taken, and that order has to stay.
    if (f.size() != 3 || !(stamp.size() == 10 || stamp.size() == 8) || !allDigits(stamp) || hh.size() != 2 ||
        !allDigits(hh) || stamp.substr(stamp.size() - 2) != hh || kind == CountKind::kBad)
        throw Refusal("line " + std::to_string(line) + " is not of the form YYYYMMDDHH , HH , count: " + shownLine(raw));
    // What precedes the last six digits is the year: four digits in a stamp of ten, two in a stamp
    // of eight. So 07010713 gives 7 and then 2007, while 99 becomes 1999.
    int year = std::stoi(stamp.substr(0, stamp.size() - 6));
    if (stamp.size() == 8) year += year >= 90 ? 1900 : 2000;  // RMOB began in the 1990s
    const std::size_t m = stamp.size() - 6;
    const CivilDate date{year, std::stoi(stamp.substr(m, 2)), std::stoi(stamp.substr(m + 2, 2))};
    c.add(line, date, std::stoi(hh), kind, count, raw);
}

// ---- CSV: utc,count with ISO times ----

bool looksCsv(const std::string& t) {
    if (t == "utc,count") return true;
    // The length comes first, as the tests after it read characters up to index 10.
    return t.size() >= 16 && t[4] == '-' && t[7] == '-' && (t[10] == 'T' || t[10] == ' ') && t.find(',') != std::string::npos;
}

void readCsvLine(const std::string& raw, long line, Collector& c) {
    const std::string t = trim(raw);
    // The heading is passed over wherever it occurs, so files joined end to end still read.
    if (t == "utc,count") return;
    const std::vector<std::string> f = split(t, ',');
    // Throws every time it is called, so the code after each check may take what was checked for
    // granted.
    const auto bad = [&](const std::string& why) {
        throw Refusal("line " + std::to_string(line) + " " + why + ": " + shownLine(raw));
    };
    if (f.size() != 2) bad("is not of the form utc,count (such as 2007-01-07T00:00Z,12)");
    std::string stamp = trim(f[0]);
    // 2007-01-07T00:00, :00 seconds, Z or +00:00 for UTC.
    if (stamp.size() >= 6 && stamp.substr(stamp.size() - 6) == "+00:00") stamp = stamp.substr(0, stamp.size() - 6);
    else if (!stamp.empty() && stamp.back() == 'Z') stamp.pop_back();
    // With the zone already removed, 2007-01-07T00:00:00Z has 19 characters here and loses its
    // seconds. Seconds other than :00 leave the length at 19, and the next test refuses them. A
    // time without a zone is read as UTC.
    if (stamp.size() == 19 && stamp.substr(16) == ":00") stamp = stamp.substr(0, 16);
    if (!(stamp.size() == 16 && stamp[4] == '-' && stamp[7] == '-' && (stamp[10] == 'T' || stamp[10] == ' ') &&
          stamp[13] == ':' && allDigits(stamp.substr(0, 4)) && allDigits(stamp.substr(5, 2)) &&
          allDigits(stamp.substr(8, 2)) && allDigits(stamp.substr(11, 2)) && allDigits(stamp.substr(14, 2))))
        bad("has no ISO time of a full UTC hour (such as 2007-01-07T00:00Z)");
    // A count belongs to a whole UTC hour, so a start such as 00:30 is refused, not rounded.
    if (stamp.substr(14, 2) != "00") bad("does not start at a full hour");
    long count = 0;
    const CountKind kind = parseCount(f[1], count);
    if (kind == CountKind::kBad) bad("has no count (a whole number, or -1 or ??? for a missing hour)");
    const CivilDate date{std::stoi(stamp.substr(0, 4)), std::stoi(stamp.substr(5, 2)), std::stoi(stamp.substr(8, 2))};
    c.add(line, date, std::stoi(stamp.substr(11, 2)), kind, count, raw);
}

// ---- RMOB monthly: "jan| 00h| ... 23h|", rows "dd| n| ...", tags ----

constexpr std::array<const char*, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                 "jul", "aug", "sep", "oct", "nov", "dec"};

std::string lower(std::string s) {
    for (char& ch : s)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return s;
}

// The month of a header row, 1 to 12, or 0.
int monthlyHeader(const std::string& t) {
    std::vector<std::string> f = split(t, '|');
    // A closing bar leaves an empty last part. Without it, 25 parts must remain: the month and 24
    // hours.
    if (!f.empty() && trim(f.back()).empty()) f.pop_back();
    if (f.size() != 25) return 0;
    const std::string name = lower(trim(f[0]));
    int month = 0;
    for (std::size_t i = 0; i < kMonths.size(); ++i)
        if (name == kMonths[i]) month = static_cast<int>(i) + 1;
    // Every hour heading must be in its place, 00h to 23h, because the rows below are read by
    // position alone. The first mismatch sets month to 0, which also ends the loop.
    for (int h = 0; h < 24 && month; ++h) {
        const std::string cell = lower(trim(f[static_cast<std::size_t>(h) + 1]));
        // Built by appending: GCC 12 at -O3 misreads "x" + std::string&& (-Wrestrict).
        std::string want(h < 10 ? "0" : "");
        want += std::to_string(h);
        want += 'h';
        if (cell != want) month = 0;
    }
    return month;
}

// Degrees from "45.495" or degrees, minutes, seconds with N/S/E/W such as
// 45°29'42" N or 45 29 42 N; nullopt when it is neither.
std::optional<double> angleOf(const std::string& text, bool decimalForm) {
    const std::string t = trim(text);
    if (decimalForm) {
        std::size_t used = 0;
        try {
            const double v = std::stod(t, &used);
            // The whole text must be used up, so "45.4 N" is refused in this form, and isfinite()
            // turns away the "nan" and "inf" that std::stod accepts.
            if (used == t.size() && std::isfinite(v)) return v;
        } catch (const std::exception&) {
        }
        return std::nullopt;
    }
    std::vector<double> parts;
    int sign = 1;
    std::string number;
    bool bad = false;
    // Ends the number being gathered. For "1.2.3" std::stod stops after three characters, and for
    // "." it throws and leaves used at 0; both differ from the length and mark the text as bad.
    const auto flush = [&] {
        if (number.empty()) return;
        std::size_t used = 0;
        try {
            parts.push_back(std::stod(number, &used));
        } catch (const std::exception&) {
        }
        if (used != number.size()) bad = true;
        number.clear();
    };
    // Anything that is neither digit nor point separates numbers, so the bytes of a degree sign,
    // quotes and blanks need no handling of their own.
    for (const char ch : t) {
        if ((ch >= '0' && ch <= '9') || ch == '.') {
            number.push_back(ch);
            continue;
        }
        flush();
        if (ch == 'S' || ch == 's' || ch == 'W' || ch == 'w' || ch == '-') sign = -1;
    }
    flush();
    if (bad || parts.empty() || parts.size() > 3) return std::nullopt;
    // Degrees, minutes and seconds add up: 45, 29 and 42 give 45 + 0.48333 + 0.01167 = 45.495. The
    // sign is applied to the sum, so that minutes and seconds count the same way as the degrees.
    double v = parts[0] + (parts.size() > 1 ? parts[1] / 60 : 0) + (parts.size() > 2 ? parts[2] / 3600 : 0);
    return sign * v;
}

// Year and month from NAME_MMYYYYrmob.TXT.
std::optional<std::pair<int, int>> monthOfName(const std::string& name) {
    const std::string n = lower(std::filesystem::path(name).filename().string());
    const std::string tail = "rmob.txt";
    // Besides the ending, the name needs at least six digits and the underscore before them, seven
    // characters, so none of the positions below falls before its start.
    if (n.size() < tail.size() + 7 || n.substr(n.size() - tail.size()) != tail) return std::nullopt;
    const std::string digits = n.substr(n.size() - tail.size() - 6, 6);
    if (!allDigits(digits) || n[n.size() - tail.size() - 7] != '_') return std::nullopt;
    // Year first, then month: TEST_012007rmob.TXT gives 2007 and 1. The month's range is not
    // tested here; readCounts() compares it with the header row.
    return std::make_pair(std::stoi(digits.substr(2)), std::stoi(digits.substr(0, 2)));
}

// What is carried from line to line in a monthly file. Month and year are set from the header
// before any row is read, and tags, once true, stays so to the end. The place can be given twice,
// in decimal degrees (gmap) and in degrees, minutes and seconds.
struct MonthlyState {
    int month = 0, year = 0;
    bool tags = false;
    std::optional<double> gmapLat, gmapLon, lat, lon;
};

void readMonthlyLine(const std::string& raw, long line, MonthlyState& m, Collector& c) {
    const std::string t = trim(raw);
    if (!t.empty() && t[0] == '[') {
        m.tags = true;
        const std::size_t close = t.find(']');
        // A tag line without a closing bracket is passed over, yet it has already ended the table
        // of days.
        if (close == std::string::npos) return;
        const std::string tag = lower(t.substr(1, close - 1)), value = t.substr(close + 1);
        // An angle that cannot be read leaves the value empty, just as if the tag were absent. A
        // missing place is no error yet, since --own may supply it.
        if (tag == "latitude gmap") m.gmapLat = angleOf(value, true);
        else if (tag == "longitude gmap") m.gmapLon = angleOf(value, true);
        else if (trim(tag) == "latitude") m.lat = angleOf(value, false);
        else if (trim(tag) == "longitude") m.lon = angleOf(value, false);
        return;
    }
    if (m.tags) return;  // what follows the tags is theirs
    std::vector<std::string> f = split(t, '|');
    if (!f.empty() && trim(f.back()).empty()) f.pop_back();
    const std::string day = f.empty() ? "" : trim(f[0]);
    if (f.size() != 25 || !allDigits(day) || day.size() > 2)
        throw Refusal("line " + std::to_string(line) + " is not a day row 'dd| n| n| ...' of 24 hours: " + shownLine(raw));
    const CivilDate date{m.year, m.month, std::stoi(day)};
    std::array<CountKind, 24> kinds{};
    std::array<long, 24> counts{};
    bool anyCount = false;
    // All 24 cells are read before any is handed on, because whether a row of a day the month
    // lacks may be ignored depends on every cell being missing.
    for (int h = 0; h < 24; ++h) {
        const std::size_t i = static_cast<std::size_t>(h);
        kinds[i] = parseCount(f[i + 1], counts[i]);
        if (kinds[i] == CountKind::kBad)
            throw Refusal("line " + std::to_string(line) + ", hour " + std::to_string(h) +
                          ": not a count (a whole number, or ??? for a missing hour): " + shownLine(raw));
        anyCount = anyCount || kinds[i] == CountKind::kCount;
    }
    if (!isValidDate(date) && date.day >= 1 && date.day <= 31 && m.year >= 1900 && m.year <= 2100) {
        // Some writers always give 31 rows: an empty one of a day the
        // month lacks is nothing, a count on it is a fault.
        if (!anyCount) return;
        throw Refusal("line " + std::to_string(line) + " counts on day " + day + ", which " + kMonths[static_cast<std::size_t>(m.month - 1)] +
                      " " + std::to_string(m.year) + " lacks: " + shownLine(raw));
    }
    for (int h = 0; h < 24; ++h)
        c.add(line, date, h, kinds[static_cast<std::size_t>(h)], counts[static_cast<std::size_t>(h)], raw);
}

}  // namespace

// Reads one file of counts in whichever of the three forms it has, and returns at least one usable
// hour or throws. The name and the month matter only to the monthly form, whose table does not say
// its year.
CountFile readCounts(std::istream& in, const std::string& name, const std::optional<std::pair<int, int>>& month) {
    LineReader reader(in);
    Collector collector;
    std::string line;
    enum class Form { kUnknown, kHourly, kMonthly, kCsv } form = Form::kUnknown;
    MonthlyState monthly;
    bool anyLine = false;
    while (reader.next(line)) {
        anyLine = true;
        const std::string t = trim(line);
        // The first line that is neither blank nor a comment settles the form for the whole file.
        // An hourly or CSV line then falls through to the switch, as it is data already; a monthly
        // header holds no counts and is done with.
        if (form == Form::kUnknown) {
            if (isComment(t)) continue;
            if (looksHourly(t)) form = Form::kHourly;
            else if (looksCsv(t)) form = Form::kCsv;
            else if (const int mo = monthlyHeader(t)) {
                form = Form::kMonthly;
                monthly.month = mo;
                // Three sources may name the month: the file's name, --month and the header row.
                // Any that are present must agree, so counts cannot slip into the wrong month
                // unnoticed. The year comes from --month or, without it, from the name.
                const auto named = monthOfName(name);
                if (named && month && *named != *month)
                    throw Refusal("the file's name says " + std::to_string(named->first) + "-" +
                                  std::to_string(named->second) + ", --month another month");
                const auto chosen = month ? month : named;
                if (!chosen)
                    throw Refusal("an RMOB monthly file names no year: give --month YYYY-MM or a name such as "
                                  "NAME_MMYYYYrmob.TXT");
                if (chosen->second != mo)
                    throw Refusal("the header row is for " + std::string(kMonths[static_cast<std::size_t>(mo - 1)]) +
                                  ", the name or --month for month " + std::to_string(chosen->second));
                monthly.year = chosen->first;
                if (monthly.year < 1900 || monthly.year > 2100)
                    throw Refusal("the year " + std::to_string(monthly.year) + " is outside 1900 to 2100");
                continue;
            } else {
                throw Refusal("line " + std::to_string(reader.number()) +
                              " is of no counts form zorb reads (RMOB hourly, RMOB monthly, or CSV utc,count): " +
                              shownLine(line));
            }
        }
        switch (form) {
            case Form::kHourly:
                if (!isComment(t)) readHourlyLine(line, reader.number(), collector);
                break;
            case Form::kCsv:
                if (!isComment(t)) readCsvLine(line, reader.number(), collector);
                break;
            case Form::kMonthly:
                if (!t.empty()) readMonthlyLine(line, reader.number(), monthly, collector);
                break;
            case Form::kUnknown: break;
        }
    }
    // LineReader ends in the same way at a read error and at the end of the file. Without this
    // test, a file cut short by an error would be fitted as if complete.
    if (in.bad()) throw Refusal("the file cannot be read to its end");
    if (!anyLine) throw Refusal("the file is empty");
    if (form == Form::kUnknown) throw Refusal("the file holds no counts, only comments or blank lines");
    CountFile f = collector.result(form == Form::kHourly ? "RMOB hourly" : form == Form::kMonthly ? "RMOB monthly" : "CSV");
    if (form == Form::kMonthly) {
        // Latitude and longitude are chosen separately, the decimal value before the one in
        // degrees, minutes and seconds.
        f.latitudeDeg = monthly.gmapLat ? monthly.gmapLat : monthly.lat;
        f.longitudeDeg = monthly.gmapLon ? monthly.gmapLon : monthly.lon;
    }
    if (f.hours.empty())
        throw Refusal("no usable hour: " + std::to_string(f.missing) + " hours, every one missing (-1 or ?\?\?)");
    return f;
}

// ---- The fit --------------------------------------------------------

namespace {

// One hour's forecast at the standard station, by how its sources follow
// the budget: the summed rate of the sources sharing one exponent
// (s - 1) / 2.
struct HourForecast {
    // The budget scales a source's rate by 10^(budget / 10 * exponent). Mass index 2 has the
    // exponent 0.5, so 20 dB more give 10^(2 * 0.5) = 10 times the echoes. At budget 0 each factor
    // is 1, and the sum is the standard station's rate.
    std::vector<std::pair<double, double>> byExponent;  // exponent, echoes per hour
    double at(double budgetDb) const {
        double rate = 0;
        for (const auto& [e, r] : byExponent) rate += r * std::pow(10.0, budgetDb / 10.0 * e);
        return rate;
    }
    // d rate / d budget (per dB).
    double slope(double budgetDb) const {
        // The derivative of at(): each term is multiplied by its exponent and by ln(10) / 10.
        // calibrate() uses it to tell how sharply the counts pin down the budget.
        double d = 0;
        for (const auto& [e, r] : byExponent) d += r * e * std::log(10.0) / 10.0 * std::pow(10.0, budgetDb / 10.0 * e);
        return d;
    }
};

std::vector<HourForecast> forecastHours(const PathForecast& f, const std::vector<HourCount>& hours) {
    // The result has its full size before the parallel loop starts, so each turn writes to its own
    // element only and no lock is needed.
    std::vector<HourForecast> out(hours.size());
    const int n = static_cast<int>(hours.size());
#pragma omp parallel for schedule(dynamic, 16)
    for (int i = 0; i < n; ++i) {
        HourForecast& h = out[static_cast<std::size_t>(i)];
        for (int k = 0; k < kStepsPerHour; ++k) {
            // The offsets are 450, 1350, 2250 and 3150 seconds, symmetric about the half hour.
            const Seconds t = hours[static_cast<std::size_t>(i)].start +
                              std::chrono::seconds((2 * k + 1) * 3600 / (2 * kStepsPerHour));
            const Instant instant = instantOf(t);
            // When one hop cannot span the path or the forecast has an empty table, the active
            // sources and the rotation for the instant are not worked out; evaluate() gets an
            // empty list and a default matrix.
            const ForecastStep step = f.beyondSingleHop() || f.table().empty()
                                          ? f.evaluate(instant, {}, Mat3{})
                                          : f.evaluate(instant, activeSources(instant, SourceSelection{}),
                                                       celestialToTerrestrial(instant));
            // A quarter without a level adds nothing but still counts as a quarter, since each
            // rate is divided by four regardless. An hour with echoes forecast in one quarter only
            // gets a fourth of that quarter's rate.
            if (!step.levelDb) continue;
            for (const SourceContribution& c : step.sources) {
                const double e = (c.massIndex - 1.0) / 2.0;
                // Rates with the same exponent are merged, which leaves few terms for the fit to
                // raise to a power at each budget it tries. The exponents are computed doubles,
                // hence the small tolerance instead of an exact comparison.
                auto it = std::find_if(h.byExponent.begin(), h.byExponent.end(),
                                       [&](const auto& p) { return std::fabs(p.first - e) < 1e-12; });
                const double r = c.echoesPerHour / kStepsPerHour;
                if (it == h.byExponent.end()) h.byExponent.emplace_back(e, r);
                else it->second += r;
            }
        }
    }
    return out;
}

// The Poisson log likelihood without its log(count!) term, which does not depend on the budget and
// so cannot move the maximum. Both lists must match hour by hour.
double logLikelihood(const std::vector<HourCount>& counts, const std::vector<HourForecast>& f, double budgetDb) {
    double l = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const double mu = f[i].at(budgetDb);
        // The logarithm needs a rate above 0, and at a very low budget a tiny one can underflow to
        // 0.
        if (!(mu > 0)) continue;
        l += counts[i].count * std::log(mu) - mu;
    }
    return l;
}

// The budget of the largest Poisson likelihood: a scan of 1 dB steps,
// then golden sections within the best step's neighbours.
double bestBudget(const std::vector<HourCount>& counts, const std::vector<HourForecast>& f) {
    double best = -200, bestL = -INFINITY;
    // The coarse scan finds the neighbourhood of the peak, so the fine search starts in the right
    // place. If the likelihood keeps rising to one end, the result lands near -200 or 200, and
    // calibrate() refuses it.
    for (double b = -200; b <= 200; b += 1) {
        const double l = logLikelihood(counts, f, b);
        if (l > bestL) bestL = l, best = b;
    }
    double lo = best - 1, hi = best + 1;
    // The golden ratio's inverse, about 0.618. At this spacing one of the two inner points can be
    // used again after each cut, so a turn costs a single new likelihood.
    const double g = (std::sqrt(5.0) - 1) / 2;
    double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
    double l1 = logLikelihood(counts, f, x1), l2 = logLikelihood(counts, f, x2);
    // Each turn keeps 0.618 of the interval: after 60 the first 2 dB have shrunk to less than
    // 1e-12 dB.
    for (int i = 0; i < 60; ++i) {
        if (l1 < l2) {
            // The order of these assignments matters: lo takes the old x1 before x1 is
            // overwritten, and the new x2 is computed from the new lo.
            lo = x1, x1 = x2, l1 = l2;
            x2 = lo + g * (hi - lo);
            l2 = logLikelihood(counts, f, x2);
        } else {
            hi = x2, x2 = x1, l2 = l1;
            x1 = hi - g * (hi - lo);
            l1 = logLikelihood(counts, f, x1);
        }
    }
    return (lo + hi) / 2;
}

// The correlation coefficient r of two lists of equal length. It is NaN for fewer than three pairs
// or when one list is constant, and rText() shows that as a dash.
double pearson(const std::vector<double>& a, const std::vector<double>& b) {
    const double n = static_cast<double>(a.size());
    if (a.size() < 3) return NAN;
    double ma = 0, mb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) ma += a[i] / n, mb += b[i] / n;
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : NAN;
}

// The sum of the three largest values over that of the three smallest. Below six values the two
// groups would overlap, and a sum of 0 cannot be divided by; both give NaN. The list is taken by
// value because it is sorted here.
double contrast(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.size() < 6) return NAN;
    const std::size_t n = v.size();
    const double low = v[0] + v[1] + v[2];
    return low > 0 ? (v[n - 1] + v[n - 2] + v[n - 3]) / low : NAN;
}

std::string rText(double r) { return std::isnan(r) ? "-" : fixed(r, 2); }

// ---- The command line -------------------------------------------------

struct Arguments {
    std::string countsFile;
    std::map<std::string, std::string> values;
    bool help = false;
};

Arguments parseArguments(const std::vector<std::string>& arguments) {
    static const std::vector<std::string> names = {"--own",           "--partner",      "--band",  "--partner-power",
                                                   "--partner-gain", "--output",        "--month"};
    Arguments a;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (arg == "--help") {
            a.help = true;
            continue;
        }
        if (arg.rfind("--", 0) != 0) {
            if (!a.countsFile.empty()) throw Refusal("one counts file only: '" + visibleText(arg) + "' is a second one");
            a.countsFile = arg;
            continue;
        }
        // Both --band=143.05 and --band 143.05 work. Without an equals sign find() gives npos, and
        // substr() then takes the whole argument as the name.
        const std::size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        if (std::find(names.begin(), names.end(), name) == names.end())
            throw Refusal("unrecognized option '" + visibleText(arg) + "' (see 'zorb calibrate --help')");
        // The next argument is taken as the value unless it starts with two dashes, so
        // --partner-gain -5 works while a forgotten value does not swallow the next option. After
        // an equals sign nothing more is taken: "--band=" is refused as empty.
        std::string value;
        if (eq != std::string::npos) value = arg.substr(eq + 1);
        else if (i + 1 < arguments.size() && arguments[i + 1].rfind("--", 0) != 0) value = arguments[++i];
        if (value.empty()) throw Refusal("option '" + name + "' requires a value");
        if (a.values.count(name)) throw Refusal("option '" + name + "' is given twice");
        a.values[name] = value;
    }
    return a;
}

// Null when the option was not given. The pointer leads into the map of the arguments, so it holds
// only while they live.
const std::string* valueOf(const Arguments& a, const std::string& name) {
    const auto it = a.values.find(name);
    return it == a.values.end() ? nullptr : &it->second;
}

std::optional<std::pair<int, int>> checkedMonth(const std::string& text) {
    if (!(text.size() == 7 && text[4] == '-' && allDigits(text.substr(0, 4)) && allDigits(text.substr(5, 2))))
        throw Refusal("month '" + visibleText(text) + "' is not of the form YYYY-MM");
    const int y = std::stoi(text.substr(0, 4)), m = std::stoi(text.substr(5, 2));
    if (m < 1 || m > 12) throw Refusal("month '" + visibleText(text) + "' does not exist");
    if (y < 1900 || y > 2100) throw Refusal("month '" + visibleText(text) + "' is outside the years 1900 to 2100");
    return std::make_pair(y, m);
}

// Writes the whole text under a temporary name beside the target, to the
// disk, then renames it into place: the target is the old file or the
// new one, never half of one.
void writeAtomically(const std::string& path, const std::string& text) {
    const std::filesystem::path target(path);
    // The temporary file must be in the target's own folder, since rename() replaces a file in one
    // step only within a single file system. A bare file name has no parent path and means the
    // current folder.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) throw std::runtime_error("cannot write beside " + visibleText(path) + ": " + std::strerror(errno));
    // The mask can be read only by setting it, so it is set to 0 and put back at once. It is
    // needed because mkstemp() creates the file for its owner alone, and the finished file should
    // have the permissions of any newly created one.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bool ok = ::fchmod(fd, 0666 & ~mask) == 0;
    std::size_t done = 0;
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A call interrupted by a signal is repeated, and a partial write goes on from where it
        // stopped.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<std::size_t>(n);
    }
    // errno is saved here, since close() and unlink() may change it before the message is built.
    const int error = ok ? 0 : errno;
    // The data must be on the disk before the rename. Otherwise a power cut could leave the new
    // name pointing at an empty or partial file.
    ok = ok && ::fsync(fd) == 0;
    // close() stands first so that it runs even after a failure; with ok in front, the descriptor
    // would be left open.
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(pattern.c_str(), path.c_str()) != 0) {
        const int why = error ? error : errno;
        ::unlink(pattern.c_str());
        throw std::runtime_error("cannot write " + visibleText(path) + ": " + std::strerror(why));
    }
}

std::string hourText(Seconds t) { return isoDate(utcDate(t)) + " " + hhmmUtc(t) + " UTC"; }

// One UTC day of the counted hours: counted and forecast totals.
struct Day {
    CivilDate date;
    double counted = 0, forecast = 0;
    int hours = 0;
};

// The days that stand out, each as one line: a day far above or below the
// days around it, days or hours without counts, and a lasting step in the
// counted-over-forecast ratio.
std::vector<std::string> daysThatStandOut(const std::vector<Day>& days, double dispersion) {
    std::vector<std::string> notes;
    for (std::size_t i = 0; i < days.size(); ++i) {
        const Day& d = days[i];
        if (i > 0) {
            // The days must be ascending and distinct. Days on the 3rd and the 6th lie 3 apart,
            // which makes a gap of 2 days, noted under the 4th.
            const long gap = (daysOf(d.date) - daysOf(days[i - 1].date)).count() - 1;
            if (gap > 0) notes.push_back(isoDate(civilOf(daysOf(days[i - 1].date) + std::chrono::days(1))) + "  " +
                                         std::to_string(gap) + (gap == 1 ? " day" : " days") + " without counts: a gap");
        }
        // Fewer than 12 hours are too few to compare a day's total with its neighbours, so the day
        // gets a note and no further test. The window below leaves such days out for the same
        // reason.
        if (d.hours < 12) {
            notes.push_back(isoDate(d.date) + "  " + std::to_string(d.hours) + " of 24 hours counted: a gap");
            continue;
        }
        if (!(d.forecast > 0)) continue;
        // Against the days around it (the median of a week), so that a
        // lasting change of the station does not mark every day after it.
        std::vector<double> around;
        // Up to three entries on either side and the day itself. These are entries of the list, so
        // across a gap the window covers more than a week. The comparison with 3 keeps the
        // unsigned index from wrapping below 0.
        for (std::size_t k = i >= 3 ? i - 3 : 0; k < days.size() && k <= i + 3; ++k)
            if (days[k].hours >= 12 && days[k].forecast > 0) around.push_back(days[k].counted / days[k].forecast);
        // The list cannot be empty, as the day itself has passed the same two tests. With an even
        // number of entries the upper of the two middle ones is taken.
        std::nth_element(around.begin(), around.begin() + static_cast<long>(around.size() / 2), around.end());
        const double usual = around[around.size() / 2];
        const double expected = d.forecast * usual;
        if (!(expected > 0)) continue;
        // A forecast of 200 where half is usual makes 100 expected. With a dispersion of 4 the
        // spread is 3 * sqrt(400) = 60, so a day of 250 counts, 2.5 times and 150 above, is noted.
        const double q = d.counted / expected;
        // Beyond what the hourly scatter explains, and by a factor of two.
        const double spread = 3.0 * std::sqrt(dispersion * expected);
        if (q >= 2.0 && d.counted - expected > spread)
            notes.push_back(isoDate(d.date) + "  " + fixed(q, 1) +
                            " times the days around it: a shower stronger than forecast?");
        else if (q <= 0.5 && expected - d.counted > spread)
            notes.push_back(isoDate(d.date) + "  " + fixed(q, 2) +
                            " of the days around it: a weaker shower, a gap or a fault?");
    }
    // A lasting change: the split of the days with the largest step in the
    // mean log ratio, at least three days either side and a factor of two.
    if (days.size() >= 6) {
        std::vector<double> lr;
        // On a log scale a doubling and a halving weigh the same. A day without counts or forecast
        // has no logarithm; it stays in the list as NaN, so that an index here still names the
        // same day.
        for (const Day& d : days) lr.push_back(d.counted > 0 && d.forecast > 0 ? std::log10(d.counted / d.forecast) : NAN);
        double bestStep = 0;
        std::size_t at = 0;
        for (std::size_t k = 3; k + 3 <= lr.size(); ++k) {
            double a1 = 0, a2 = 0;
            int n1 = 0, n2 = 0;
            for (std::size_t i = 0; i < lr.size(); ++i) {
                if (std::isnan(lr[i])) continue;
                (i < k ? a1 : a2) += lr[i];
                ++(i < k ? n1 : n2);
            }
            // Each side needs three days with a ratio, not merely three entries.
            if (n1 < 3 || n2 < 3) continue;
            const double step = a2 / n2 - a1 / n1;
            if (std::fabs(step) > std::fabs(bestStep)) bestStep = step, at = k;
        }
        // A mean ratio that falls from 1.0 to 0.4 is a step of -0.398, beyond the 0.301 of a
        // factor of two, and is reported as -4.0 dB.
        if (std::fabs(bestStep) >= std::log10(2.0))
            notes.push_back(isoDate(days[at].date) + "  from here on " + fixed(10 * bestStep, 1) +
                            " dB against before: an equipment change?");
    }
    // Each note begins with its ISO date, so sorting the text sorts by day and puts the note on
    // the lasting change in its place.
    std::sort(notes.begin(), notes.end());
    return notes;
}

// Runs the whole command: it checks the arguments, reads the counts, fits, writes the file and
// prints the report. A refusal comes before the output file is touched, so an older calibration
// survives bad input.
int calibrate(const Arguments& a, std::ostream& out) {
    if (a.countsFile.empty()) throw Refusal("give the counts file (see 'zorb calibrate --help')");
    const std::string* partnerText = valueOf(a, "--partner");
    if (!partnerText) throw Refusal("give the transmitter's locator or LAT,LON with --partner");
    const std::string* bandText = valueOf(a, "--band");
    if (!bandText) throw Refusal("give the band or the transmitter's frequency with --band MHZ");
    const std::string* output = valueOf(a, "--output");
    if (!output) throw Refusal("give the calibration file to write with --output FILE");
    double bandMHz = 0, powerW = assumption::kStandardTransmitPowerW, gainDbi = assumption::kStandardAntennaGainDbi;
    Place partner;
    std::optional<Place> own;
    // The parsers of numbers and places report bad text as std::invalid_argument; here it becomes
    // a Refusal like other bad input.
    try {
        bandMHz = numberFromText("band", *bandText, kLowestFrequencyMHz, kHighestFrequencyMHz, "MHz");
        if (const std::string* v = valueOf(a, "--partner-power"))
            powerW = numberFromText("partner's power", *v, kMinPowerW, kMaxPowerW, "W");
        if (const std::string* v = valueOf(a, "--partner-gain"))
            gainDbi = numberFromText("partner's antenna gain", *v, kMinGainDbi, kMaxGainDbi, "dBi");
        partner = placeFromText(*partnerText, "partner locator");
        if (const std::string* v = valueOf(a, "--own")) own = placeFromText(*v, "own locator");
    } catch (const std::invalid_argument& e) {
        throw Refusal(e.what());
    }
    std::optional<std::pair<int, int>> month;
    if (const std::string* m = valueOf(a, "--month")) month = checkedMonth(*m);

    std::error_code ignored;
    // A folder can be opened as a stream on Linux and fails only when read, so it is caught here
    // with a clearer message.
    if (std::filesystem::is_directory(a.countsFile, ignored))
        throw Refusal("the counts file '" + visibleText(a.countsFile) + "' is a folder");
    std::ifstream in(a.countsFile, std::ios::binary);
    if (!in) throw Refusal("the counts file '" + visibleText(a.countsFile) + "' cannot be opened");
    CountFile counts;
    try {
        counts = readCounts(in, a.countsFile, month);
    } catch (const std::runtime_error& e) {
        throw Refusal(visibleText(a.countsFile) + ": " + e.what());
    }
    if (!own) {
        if (!counts.latitudeDeg || !counts.longitudeDeg)
            throw Refusal("give the receiving station with --own (the file names no place)");
        if (std::fabs(*counts.latitudeDeg) > 90 || std::fabs(*counts.longitudeDeg) > 180)
            throw Refusal("the file's place " + fixed(*counts.latitudeDeg, 4) + "," + fixed(*counts.longitudeDeg, 4) +
                          " is no place on Earth; give --own");
        // The file's place goes through the same parser as --own, so both give a Place of the same
        // kind, and its text can be written to the calibration file.
        own = placeFromText(fixed(*counts.latitudeDeg, 5) + "," + fixed(*counts.longitudeDeg, 5), "own place");
        own->label = latLonLabel(*counts.latitudeDeg, *counts.longitudeDeg);
    }
    ForecastSetup setup;
    setup.own = own->station;
    setup.partner = partner.station;
    setup.frequencyMHz = bandMHz;
    setup.locatorUncertainty = false;
    try {
        (void)makePath(setup.own, setup.partner);
    } catch (const std::invalid_argument&) {
        throw Refusal("the transmitter " + partner.label + " is less than 1 km from the receiver " + own->label);
    }
    const PathForecast forecast(setup);
    const std::vector<HourForecast> hours = forecastHours(forecast, counts.hours);

    // Hours the model gives nothing cannot weigh on the fit.
    std::vector<HourCount> used;
    std::vector<HourForecast> usedForecast;
    // An hour's count and forecast are pushed together, so the same index means the same hour in
    // both lists from here on.
    for (std::size_t i = 0; i < hours.size(); ++i)
        if (hours[i].at(0) > 0) used.push_back(counts.hours[i]), usedForecast.push_back(hours[i]);
    const std::size_t unforecast = hours.size() - used.size();
    // This minimum also keeps the division by used.size() - 1 below away from 0.
    if (used.size() < 24)
        throw Refusal("only " + std::to_string(used.size()) +
                      " counted hours have a forecast on this path; a fit needs a day at least");
    double total = 0;
    for (const HourCount& h : used) total += h.count;
    // With zero counts throughout, the likelihood would only grow as the budget falls, and there
    // would be no maximum to find.
    if (!(total > 0)) throw Refusal("every counted hour is 0: nothing to fit the receiving side to");

    // How far the transmitter lies above the standard one: 800 W into 17 dBi against 400 W into 14
    // dBi is 3 + 3 = 6 dB.
    const double transmitDb = 10.0 * std::log10(powerW / assumption::kStandardTransmitPowerW) +
                              (gainDbi - assumption::kStandardAntennaGainDbi);
    const double budget = bestBudget(used, usedForecast);
    // Within 10 dB of either end of the scan, the search has in effect run out of range and its
    // result is no peak to rely on.
    if (std::fabs(budget) > 190)
        throw Refusal("the counts do not fit this path: the budget would lie " + fixed(budget, 0) +
                      " dB from the standard station's; check --own, --partner and --band");
    // Standard error from the Fisher information, widened by the counts'
    // own scatter beyond Poisson (the sporadic rate varies from day to day).
    double information = 0, chi2 = 0;
    std::vector<double> observed, expected;
    for (std::size_t i = 0; i < used.size(); ++i) {
        const double mu = usedForecast[i].at(budget), d = usedForecast[i].slope(budget);
        // An hour tells more about the budget the faster its rate changes with it and the smaller
        // its own scatter, which for Poisson counts equals the rate. mu also divides here, and
        // hours without a forecast have been left out.
        information += d * d / mu;
        chi2 += (used[i].count - mu) * (used[i].count - mu) / mu;
        observed.push_back(used[i].count);
        expected.push_back(mu);
    }
    // About 1 when the counts scatter as Poisson's would; it is never taken below 1, so an
    // unusually smooth file cannot make the error smaller. One is subtracted from the number of
    // hours for the one value fitted.
    const double dispersion = std::max(1.0, chi2 / static_cast<double>(used.size() - 1));
    const double sigma = std::sqrt(dispersion / information);
    // The fit sees only the sum of both ends, as the forecast was set up without the transmitter's
    // power and gain. A budget of 8 dB with a transmitter of 6 dB above standard leaves 2 dB to
    // the receiving side. An error in the stated power therefore goes straight into the result.
    const double side = budget - transmitDb;

    // The mean day over the counted hours, both sides.
    std::array<double, 24> obsSum{}, fcSum{}, n{};
    for (std::size_t i = 0; i < used.size(); ++i) {
        // floor() rounds toward the past even for times before 1970, where a plain cast would
        // round toward 1970 and give negative hours. The index h thus stays within 0 to 23.
        const auto day = std::chrono::floor<std::chrono::days>(used[i].start);
        const auto h = static_cast<std::size_t>(std::chrono::duration_cast<std::chrono::hours>(used[i].start - day).count());
        obsSum[h] += used[i].count;
        fcSum[h] += expected[i];
        n[h] += 1;
    }
    std::vector<double> obsDay, fcDay;
    // An hour of the day without counts is left out of both lists, so they stay matched for
    // pearson().
    for (std::size_t h = 0; h < 24; ++h)
        if (n[h] > 0) obsDay.push_back(obsSum[h] / n[h]), fcDay.push_back(fcSum[h] / n[h]);

    // Days: counted over forecast.
    std::vector<Day> days;
    for (std::size_t i = 0; i < used.size(); ++i) {
        const CivilDate d = utcDate(used[i].start);
        // The hours are ascending, so comparing with the last day is enough to tell when a new one
        // begins.
        if (days.empty() || daysOf(days.back().date) != daysOf(d)) days.push_back({d, 0, 0, 0});
        days.back().counted += used[i].count;
        days.back().forecast += expected[i];
        ++days.back().hours;
    }
    const std::vector<std::string> notes = daysThatStandOut(days, dispersion);

    const double rHours = pearson(observed, expected), rDay = pearson(obsDay, fcDay);
    const std::string inputName = std::filesystem::path(a.countsFile).filename().string();

    // readCalibration() needs the format, the model, the band, the receiving side and the
    // uncertainty, so those keys must match on both sides. The other lines tell a reader where the
    // values came from.
    std::ostringstream file;
    file << "# zorb calibration: the receiving side of one station, fitted to its own counts\n"
         << "format: zorb calibration 1\n"
         << "model: " << kForecastModelVersion << "\n"
         << "band_mhz: " << fixed(bandMHz, 3) << "\n"
         << "receiving_side_db: " << fixed(side, 2) << "\n"
         << "uncertainty_db: " << fixed(sigma, 2) << "\n"
         << "own: " << own->text << "\n"
         << "partner: " << partner.text << "\n"
         << "partner_power_w: " << fixed(powerW, 1) << "\n"
         << "partner_gain_dbi: " << fixed(gainDbi, 1) << "\n"
         << "counts: " << visibleText(inputName) << " (" << counts.form << ")\n"
         << "hours: " << used.size() << " from " << isoUtc(used.front().start) << " to " << isoUtc(used.back().start) << "\n"
         << "r_hours: " << rText(rHours) << "\n"
         << "r_mean_day: " << rText(rDay) << "\n";
    writeAtomically(*output, file.str());

    // The report is gathered in full and sent to out in one go at the end.
    std::ostringstream o;
    line(o, std::string(kProgramTitle) + " - zorb " + plan::versionNumber() + " calibrate");
    line(o, "");
    paragraph(o, "Counts: " + visibleText(inputName) + " (" + counts.form + "), " + std::to_string(used.size()) +
                     " hours from " + hourText(used.front().start) + " to " + hourText(used.back().start) + "; " +
                     std::to_string(counts.missing) + " missing, " + std::to_string(counts.repeated) + " repeated, " +
                     std::to_string(unforecast) + " without a forecast (left out).");
    paragraph(o, "Path: " + partner.label + " sends " + fixed(powerW, 0) + " W into " + fixed(gainDbi, 1) + " dBi, " +
                     own->label + " receives, " + fixed(forecast.path().distanceKm, 0) + " km, " + fixed(bandMHz, 3) +
                     " MHz; every active shower and the sporadic background.");
    paragraph(o, "Receiving side: " + fixed(side, 1) + " +- " + fixed(sigma, 1) +
                     " dB against 14 dBi and -130 dBm (the own gain and threshold together; the scatter of the "
                     "counts is " + fixed(dispersion, 1) + " times Poisson's).");
    paragraph(o, "r over all hours " + rText(rHours) + ", over the mean day " + rText(rDay) +
                     "; day-night contrast of the mean day (3 best over 3 worst hours): counted " +
                     rText(contrast(obsDay)) + ", forecast " + rText(contrast(fcDay)) + ".");
    line(o, "");
    line(o, "Mean day, echoes per hour:");
    line(o, "UTC  Counted  Forecast  Hours");
    for (std::size_t h = 0; h < 24; ++h) {
        if (n[h] == 0) continue;
        line(o, std::string(h < 10 ? "0" : "") + std::to_string(h) + "   " + padLeft(fixed(obsSum[h] / n[h], 1), 7) +
                    "  " + padLeft(fixed(fcSum[h] / n[h], 1), 8) + "  " + padLeft(std::to_string(static_cast<int>(n[h])), 5));
    }
    line(o, "");
    if (notes.empty()) line(o, "Days that stand out: none.");
    else {
        line(o, "Days that stand out:");
        // Each note fits one line; the date's two spaces stay.
        for (const std::string& note : notes) line(o, "  " + note);
    }
    line(o, "");
    paragraph(o, "Written: " + visibleText(*output) + ". Use it with zorb forecast or zorb sked --calibration " +
                     visibleText(*output) + ".");
    paragraph(o, std::string("Model: ") + kForecastModelVersion + ".");
    out << o.str();
    return 0;
}

}  // namespace

// Reads what calibrate() wrote. Its failures leave as std::runtime_error with the path in the
// message, since the Refusal type is not known outside this source.
CalibrationRecord readCalibration(const std::string& path) {
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored))
        throw std::runtime_error("the calibration file '" + visibleText(path) + "' is a folder");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("the calibration file '" + visibleText(path) + "' cannot be opened");
    std::map<std::string, std::string> values;
    LineReader reader(in);
    std::string raw;
    try {
        while (reader.next(raw)) {
            const std::string t = trim(raw);
            if (isComment(t)) continue;
            // The first colon separates key and value, so a value may hold colons of its own, as
            // the times in the hours line do.
            const std::size_t colon = t.find(':');
            if (colon == std::string::npos) throw Refusal("line " + std::to_string(reader.number()) + " is no 'key: value'");
            // A key given twice keeps its last value, and unknown keys are stored without
            // complaint, so further lines do not break the reading.
            values[trim(t.substr(0, colon))] = trim(t.substr(colon + 1));
        }
    } catch (const Refusal& e) {
        throw std::runtime_error("'" + visibleText(path) + "' is not a zorb calibration file (" + e.what() + ")");
    }
    if (in.bad()) throw std::runtime_error("the calibration file '" + visibleText(path) + "' cannot be read to its end");
    const auto need = [&](const std::string& key) {
        const auto it = values.find(key);
        if (it == values.end())
            throw std::runtime_error("'" + visibleText(path) + "' is not a zorb calibration file (no " + key + ")");
        return it->second;
    };
    // The format is tested before any other key, so a file of another format is named as such and
    // not as one with a key missing.
    if (need("format") != "zorb calibration 1")
        throw std::runtime_error("'" + visibleText(path) + "' is not a zorb calibration file of format 1");
    CalibrationRecord r;
    r.model = need("model");
    // The whole value must be a finite number. Text after it, as in "3.5 dB", leaves used short of
    // the length; an empty value matches in length, but v is still NaN and is refused.
    const auto number = [&](const std::string& key) {
        const std::string text = need(key);
        std::size_t used = 0;
        double v = NAN;
        try {
            v = std::stod(text, &used);
        } catch (const std::exception&) {
        }
        if (used != text.size() || !std::isfinite(v))
            throw std::runtime_error("'" + visibleText(path) + "': " + key + " '" + visibleText(text) + "' is not a number");
        return v;
    };
    r.bandMHz = number("band_mhz");
    r.receivingSideDb = number("receiving_side_db");
    r.uncertaintyDb = number("uncertainty_db");
    if (std::fabs(r.receivingSideDb) > 200)
        throw std::runtime_error("'" + visibleText(path) + "': the receiving side is beyond 200 dB");
    return r;
}

// Turns the outcome into an exit status: 0 for success or help, 2 for bad input, 1 for the rest,
// such as a failed write. The order of the handlers counts, since the last one would also catch a
// Refusal.
int runCalibrate(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    try {
        const Arguments a = parseArguments(arguments);
        // The arguments have all been parsed by now, so an unknown option is refused even beside
        // --help, but the required options may be absent.
        if (a.help) {
            out << calibrateUsage();
            return 0;
        }
        return calibrate(a, out);
    } catch (const Refusal& e) {
        err << "zorb: " << e.what() << "\n";
        return 2;
    } catch (const std::invalid_argument& e) {
        err << "zorb: " << visibleText(e.what()) << "\n";
        return 2;
    } catch (const std::exception& e) {
        err << "zorb: " << visibleText(e.what()) << "\n";
        return 1;
    }
}

std::string calibrateUsage() {
    return "Usage: zorb calibrate COUNTS --partner LOC --band MHZ --output FILE\n"
           "         [--own LOC] [--partner-power W] [--partner-gain DBI] [--month YYYY-MM]\n"
           "\n"
           "Fits the own station's receiving side (its antenna gain and threshold\n"
           "together, dB against 14 dBi and -130 dBm) to its own hourly echo counts of\n"
           "one transmitter, and writes it to FILE for zorb forecast and zorb sked\n"
           "--calibration.\n"
           "\n"
           "  COUNTS             hourly counts in UTC: an RMOB hourly file (RMOB-YYYYMM.dat,\n"
           "                     YYYYMMDDHH , HH , count; or YYMMDDHH,HH,n), an RMOB\n"
           "                     monthly file (NAME_MMYYYYrmob.TXT) or a CSV utc,count\n"
           "  --own LOC          the receiver (default: an RMOB monthly file's place)\n"
           "  --partner LOC      the transmitter, such as 47.348,5.515 (GRAVES)\n"
           "  --band MHZ         its frequency, 28 to 500 MHz (GRAVES 143.050)\n"
           "  --partner-power W  its power as known, 1 to 10000 W (default 400)\n"
           "  --partner-gain DBI its antenna gain toward you, -10 to 40 dBi (default 14)\n"
           "  --month YYYY-MM    the month of an RMOB monthly file named otherwise\n"
           "  --output FILE      the calibration file, written whole or not at all\n"
           "\n"
           "A count of -1 or ??? is a missing hour. An hour given twice with the same\n"
           "count is taken once; with another count the file is refused. At most ten\n"
           "years of hours, from 1900 to 2100.\n"
           "\n"
           "Example:\n"
           "  zorb calibrate RMOB-202612.dat --own JN18DQ --partner 47.348,5.515 \\\n"
           "                 --band 143.05 --output graves.cal\n"
           "\n"
           "Exit status: 0 success; 1 the file could not be written; 2 bad input\n"
           "(one line on stderr).\n";
}

}  // namespace zorb::cli
