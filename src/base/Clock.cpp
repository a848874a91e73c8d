/*
 * Reads the system clock afresh on each call, cut to whole seconds, and gives it as a UTC instant,
 * a local date or that date's text.
 */
#include "base/Clock.hpp"

#include <ctime>

namespace zorb {

std::chrono::sys_seconds utcNow() {
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

CivilDate localToday() {
    const std::time_t now = std::chrono::system_clock::to_time_t(utcNow());
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string systemToday() { return dateText(localToday()); }

}  // namespace zorb
