#pragma once
// The wall clock's one home: the terminal platform, the command line and
// the forecast all read "now" here.

#include <chrono>
#include <string>

#include "base/CivilDate.hpp"

namespace zorb {

// The present instant in UTC, to the second.
std::chrono::sys_seconds utcNow();

// Today's date in the zone of TZ.
CivilDate localToday();

// Today's local date as mm-dd-yyyy.
std::string systemToday();

}  // namespace zorb
