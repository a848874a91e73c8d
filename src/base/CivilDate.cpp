/*
 * Converts civil dates to and from day counts, and UTC instants to local wall-clock readings, with
 * their text forms. The day count is the common ground: local times start from it, and the zone
 * offset is found by turning the local reading back into one. Formatting does not validate, so
 * callers that need a real date ask for the check themselves.
 */
#include "base/CivilDate.hpp"

#include <cstdio>
#include <ctime>

namespace zorb {

std::chrono::sys_days daysOf(const CivilDate& date) {
    using namespace std::chrono;
    // Counting on from the first of the month gives any day number a meaning: 30 February 2023
    // becomes 2 March, and day 0 the last day of the month before. The month itself must be 1 to
    // 12.
    return sys_days{year{date.year} / month{static_cast<unsigned>(date.month)} / 1} + days{date.day - 1};
}

CivilDate civilOf(std::chrono::sys_days days) {
    const std::chrono::year_month_day ymd{days};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

bool isValidDate(const CivilDate& date) {
    using namespace std::chrono;
    // Checked as plain ints first, because chrono's month and day do not reliably keep values
    // outside 0 to 255, and a wrapped one could look valid.
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31) return false;
    return year_month_day{year{date.year}, month{static_cast<unsigned>(date.month)},
                          day{static_cast<unsigned>(date.day)}}
        .ok();
}

std::string isoDate(const CivilDate& date) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
    return buffer;
}

std::string dateText(const CivilDate& date) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d", date.month, date.day, date.year);
    return buffer;
}

WallClock wallClockAt(std::chrono::sys_seconds instant) {
    using namespace std::chrono;
    const std::time_t t = static_cast<std::time_t>(instant.time_since_epoch().count());
    std::tm local{};
    WallClock clock;
    if (!localtime_r(&t, &local)) {
        // Outside what the C library can convert: say UTC rather than guess.
        const auto day = floor<days>(instant);
        clock.date = civilOf(day);
        // The floor rounds towards the past, so the rest is 0 to 1439 minutes even before 1970.
        const auto rest = duration_cast<minutes>(instant - day).count();
        clock.hour = static_cast<int>(rest / 60);
        clock.minute = static_cast<int>(rest % 60);
        clock.abbreviation = "UTC";
        return clock;
    }
    clock.date = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    clock.hour = local.tm_hour;
    clock.minute = local.tm_min;
    char abbreviation[64];
    // On a result of 0 the buffer's contents are unspecified, so it must not be read.
    clock.abbreviation = std::strftime(abbreviation, sizeof abbreviation, "%Z", &local) ? abbreviation : "";
    // The offset from the wall clock itself, so no library extension is needed.
    const sys_seconds wall = daysOf(clock.date) + hours{local.tm_hour} + minutes{local.tm_min} + seconds{local.tm_sec};
    // The date takes part, so crossing midnight works: 02:00 UTC read as 21:00 the day before
    // gives -300.
    clock.offsetMinutes = static_cast<int>((wall - instant).count() / 60);
    return clock;
}

std::string offsetText(int offsetMinutes) {
    // The sign is split off first, as / and % would each yield a negative part: -210 becomes
    // "-03:30".
    const int magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char text[16];
    std::snprintf(text, sizeof text, "%c%02d:%02d", offsetMinutes < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    return text;
}

LocalTime localTimeOf(const CivilDate& utcDate, int hour) {
    const WallClock clock = wallClockAt(daysOf(utcDate) + std::chrono::hours{hour});
    return {clock.date, clock.hour, clock.minute, clock.abbreviation, offsetText(clock.offsetMinutes)};
}

}  // namespace zorb
