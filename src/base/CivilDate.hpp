#pragma once
// Civil dates of the proleptic Gregorian calendar and local wall-clock
// times, for the planner and the forecast; needs nothing of the catalogue.

#include <chrono>
#include <string>

namespace zorb {

struct CivilDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

bool isValidDate(const CivilDate& date);
std::string isoDate(const CivilDate& date);   // YYYY-MM-DD
std::string dateText(const CivilDate& date);  // mm-dd-yyyy, as the engine reads "today"

// Well defined also for a day past the month's end (it runs on into the
// next month), which keeps a surprising catalogue date harmless.
std::chrono::sys_days daysOf(const CivilDate& date);
CivilDate civilOf(std::chrono::sys_days days);

// Wall-clock time in the zone of TZ at one UTC instant, to the minute.
struct WallClock {
    CivilDate date;
    int hour = 0, minute = 0;
    std::string abbreviation;  // CET
    int offsetMinutes = 0;     // east of UTC positive
};

// Where the C library cannot convert the instant, its UTC clock, named UTC.
WallClock wallClockAt(std::chrono::sys_seconds instant);

// "+01:00".
std::string offsetText(int offsetMinutes);

// Wall-clock time in the zone of TZ for one UTC hour.
struct LocalTime {
    CivilDate date;
    int hour = 0;
    int minute = 0;
    std::string zone;    // abbreviation, e.g. CET
    std::string offset;  // +01:00
};

// hour may be 24: midnight at the end of the day.
LocalTime localTimeOf(const CivilDate& utcDate, int hour);

}  // namespace zorb
