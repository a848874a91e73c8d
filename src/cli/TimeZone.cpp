/*
 * Judges TZ values and converts between UTC instants and wall-clock times by switching the
 * process's TZ variable for the length of one call. zoneProblem drops a leading colon, then
 * accepts a value that is a zone file of the database or that PosixReader can read to its last
 * character. The two conversions take their zone unchecked, so zoneProblem has to have passed it
 * beforehand. TZ belongs to the whole process: other threads must not read local time or the
 * environment while a ZoneSwitch is alive.
 */
#include "cli/TimeZone.hpp"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sys/stat.h>

namespace zorb::cli {

namespace {

// A small reader of the POSIX TZ grammar: std offset [dst [offset] [,rule]].
class PosixReader {
public:
    // Keeps a reference, so the text has to outlive the reader; the temporary in isPosixRule does,
    // as it lasts to the end of its return expression.
    explicit PosixReader(const std::string& text) : text_(text) {}

    // Walks the text once, left to right; it may end after the first offset, the second name or
    // the second offset, but a rule needs both of its dates. In CET-1CEST,M3.5.0,M10.5.0/3 the
    // comma after CEST skips the second offset, and the closing /3 is the hour of the second
    // change.
    bool whole() {
        if (!name() || !offset(24)) return false;
        if (done()) return true;
        if (!name()) return false;
        if (done()) return true;
        if (peek() != ',' && !offset(24)) return false;
        if (done()) return true;
        if (!take(',') || !date()) return false;
        if (take('/') && !offset(167)) return false;
        if (!take(',') || !date()) return false;
        if (take('/') && !offset(167)) return false;
        return done();
    }

private:
    // Yields a zero character at the end, which neither the loops nor the take() calls match, so
    // they stop there without a bounds check.
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    bool done() const { return at_ == text_.size(); }
    bool take(char c) {
        if (peek() != c) return false;
        ++at_;
        return true;
    }
    // Digits and signs count only inside angle brackets, as in <+03>-3; a bare name ends at the
    // first non-letter, so CET-1 leaves -1 for offset().
    bool name() {
        size_t length = 0;
        if (take('<')) {
            while (std::isalnum(static_cast<unsigned char>(peek())) || peek() == '+' || peek() == '-') ++at_, ++length;
            return take('>') && length >= 3;
        }
        while (std::isalpha(static_cast<unsigned char>(peek()))) ++at_, ++length;
        return length >= 3;
    }
    // Digits up to maxDigits as a number, or -1.
    long number(int maxDigits) {
        long value = 0;
        int count = 0;
        // Stopping at maxDigits leaves further digits unread, so the caller's next step fails on
        // them: number(1) on "12." takes the 1 and take('.') then meets the 2.
        while (count < maxDigits && std::isdigit(static_cast<unsigned char>(peek()))) {
            value = value * 10 + (peek() - '0');
            ++at_, ++count;
        }
        return count ? value : -1;
    }
    bool offset(long maxHours) {
        if (!take('+')) take('-');
        const long hours = number(3);
        if (hours < 0 || hours > maxHours) return false;
        for (int part = 0; part < 2 && take(':'); ++part) {
            const long value = number(2);
            if (value < 0 || value > 59) return false;
        }
        return true;
    }
    bool date() {
        if (take('J')) {
            const long day = number(3);
            return day >= 1 && day <= 365;
        }
        if (take('M')) {
            const long month = number(2);
            if (month < 1 || month > 12 || !take('.')) return false;
            const long week = number(1);
            if (week < 1 || week > 5 || !take('.')) return false;
            const long weekday = number(1);
            return weekday >= 0 && weekday <= 6;
        }
        // Counted from zero, so 365 is the last day of a leap year.
        const long day = number(3);
        return day >= 0 && day <= 365;
    }

    const std::string& text_;
    size_t at_ = 0;
};

std::string zoneFolder() {
    const char* folder = std::getenv("TZDIR");
    return folder && *folder ? folder : "/usr/share/zoneinfo";
}

bool safeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    for (unsigned char c : name)
        if (!(std::isalnum(c) || c == '_' || c == '+' || c == '-' || c == '.' || c == '/')) return false;
    return true;
}

// A regular file of the database that starts as every TZif file does.
bool inDatabase(const std::string& name) {
    // The name goes into the path as it is, so safeName has to run first. The four-byte test turns
    // away text tables lying in the same folder, such as zone.tab.
    const std::string file = zoneFolder() + "/" + name;
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    std::ifstream in(file, std::ios::binary);
    char magic[4] = {};
    return in.read(magic, 4) && std::string(magic, 4) == "TZif";
}

std::string withoutColon(const std::string& value) { return !value.empty() && value[0] == ':' ? value.substr(1) : value; }

// Sets TZ for its lifetime and puts the old value back.
class ZoneSwitch {
public:
    explicit ZoneSwitch(const Zone& zone) {
        // Copied before setenv, which may invalidate the pointer from getenv. A saved_ without a
        // value means TZ was unset, which differs from TZ set to an empty string.
        if (const char* old = std::getenv("TZ")) saved_ = old;
        if (zone)
            ::setenv("TZ", zone->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    ~ZoneSwitch() {
        if (saved_)
            ::setenv("TZ", saved_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    ZoneSwitch(const ZoneSwitch&) = delete;
    ZoneSwitch& operator=(const ZoneSwitch&) = delete;

private:
    std::optional<std::string> saved_;
};

}  // namespace

bool isPosixRule(const std::string& value) { return PosixReader(withoutColon(value)).whole(); }

std::optional<std::string> zoneProblem(const std::string& value) {
    const std::string name = withoutColon(value);
    if (name.empty()) return std::nullopt;  // UTC, as the C library takes it
    if (name.front() == '/') return "is a file path; give a name of the time-zone database such as Europe/Berlin";
    if (name.find("..") != std::string::npos) return "contains \"..\"; give a name of the time-zone database";
    // Those clocks count leap seconds, so their local times are off by them.
    if (name.rfind("right/", 0) == 0)
        return "is a leap-second zone, whose clocks run off civil time; give the name without \"right/\"";
    // safeName stands on the left so that a name it refuses never reaches the file system.
    if (safeName(name) && inDatabase(name)) return std::nullopt;
    if (PosixReader(name).whole()) return std::nullopt;
    return "is neither a name of the time-zone database (" + zoneFolder() +
           ") nor a POSIX rule such as UTC0 or CET-1CEST,M3.5.0,M10.5.0/3";
}

Zone processZone() {
    if (const char* value = std::getenv("TZ")) return std::string(value);
    return std::nullopt;
}

std::string zoneName(const Zone& zone) { return zone ? (zone->empty() ? std::string("UTC") : *zone) : "system zone"; }

std::string effectiveZone(const Zone& zone, const WallClock& at) {
    if (zone) return *zone;
    return "system zone, " + (at.abbreviation.empty() ? std::string() : at.abbreviation + " ") +
           offsetText(at.offsetMinutes);
}

std::vector<WallClock> wallClocks(const Zone& zone, const std::vector<std::chrono::sys_seconds>& instants) {
    using namespace std::chrono;
    // One switch covers the whole batch; wallClockAt is given only the instant, so the zone has to
    // be in force around the loop.
    const ZoneSwitch active(zone);
    std::vector<WallClock> out;
    out.reserve(instants.size());
    for (const sys_seconds instant : instants) out.push_back(wallClockAt(instant));
    return out;
}

std::chrono::sys_seconds instantOfWallClock(const Zone& zone, const CivilDate& date, int hour, int minute) {
    using namespace std::chrono;
    const ZoneSwitch active(zone);
    std::tm local{};
    local.tm_year = date.year - 1900;
    local.tm_mon = date.month - 1;
    local.tm_mday = date.day;
    local.tm_hour = hour;
    local.tm_min = minute;
    // -1 leaves it to mktime to find whether daylight time applies on that date.
    local.tm_isdst = -1;
    const std::time_t t = std::mktime(&local);
    // Without an answer from mktime the fields are read as UTC.
    if (t == static_cast<std::time_t>(-1)) return daysOf(date) + hours{hour} + minutes{minute};
    return sys_seconds{seconds{static_cast<long long>(t)}};
}

}  // namespace zorb::cli
