#include "base/CivilDate.hpp"

#include <cstdio>
#include <ctime>

namespace zorb {

std::chrono::sys_days daysOf(const CivilDate& date) {
    using namespace std::chrono;
    return sys_days{year{date.year} / month{static_cast<unsigned>(date.month)} / 1} + days{date.day - 1};
}

CivilDate civilOf(std::chrono::sys_days days) {
    const std::chrono::year_month_day ymd{days};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

bool isValidDate(const CivilDate& date) {
    using namespace std::chrono;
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

LocalTime localTimeOf(const CivilDate& utcDate, int hour) {
    using namespace std::chrono;
    const sys_seconds instant = daysOf(utcDate) + hours{hour};
    const std::time_t t = static_cast<std::time_t>(instant.time_since_epoch().count());
    std::tm local{};
    LocalTime result;
    if (!localtime_r(&t, &local)) {
        // Outside what the C library can convert: say UTC rather than guess.
        result.date = civilOf(floor<days>(instant));
        result.hour = hour % 24;
        result.zone = "UTC";
        result.offset = "+00:00";
        return result;
    }
    result.date = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    result.hour = local.tm_hour;
    result.minute = local.tm_min;
    char zone[64];
    result.zone = std::strftime(zone, sizeof zone, "%Z", &local) ? zone : "";
    // The offset from the wall clock itself, so no library extension is needed.
    const sys_seconds wall = daysOf(result.date) + hours{local.tm_hour} + minutes{local.tm_min} + seconds{local.tm_sec};
    const long offset = static_cast<long>((wall - instant).count()) / 60;
    const long magnitude = offset < 0 ? -offset : offset;
    char text[32];
    std::snprintf(text, sizeof text, "%c%02ld:%02ld", offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    result.offset = text;
    return result;
}

}  // namespace zorb
