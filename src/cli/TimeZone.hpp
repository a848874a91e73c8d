#pragma once
// Time zones of the command line: a TZ value is checked against the
// time-zone database (or read as a POSIX rule) before any local time is
// shown, since the C library silently takes an unknown name as UTC.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/CivilDate.hpp"

namespace zorb::cli {

// Why a TZ value is refused, or nullopt when it is good: a name of the
// database (a TZif file under TZDIR, by default /usr/share/zoneinfo), with
// no "..", no leading "/" and no characters outside A-Z a-z 0-9 _ + - . /;
// or a POSIX rule such as "UTC0" or "CET-1CEST,M3.5.0,M10.5.0/3". A
// leading ":" is dropped, as the C library does; an empty value is UTC.
std::optional<std::string> zoneProblem(const std::string& value);

// True when value reads as a POSIX rule (no database lookup).
bool isPosixRule(const std::string& value);

// A zone: the value of TZ, or nullopt for the system's zone (TZ unset).
using Zone = std::optional<std::string>;

// The process's own TZ as it stands.
Zone processZone();

using zorb::WallClock;

// Wall-clock times of UTC instants in zone. Switches TZ for the call only
// and puts the process's value back, also when it throws.
std::vector<WallClock> wallClocks(const Zone& zone, const std::vector<std::chrono::sys_seconds>& instants);

// The UTC instant of a wall-clock time in zone (the earlier one where the
// clock repeats an hour, the later where it skips one).
std::chrono::sys_seconds instantOfWallClock(const Zone& zone, const CivilDate& date, int hour, int minute);

using zorb::offsetText;

// How a zone is named in output: the TZ value, or "system zone".
std::string zoneName(const Zone& zone);
// TZ as given, or for an unset TZ "system zone" with the zone's name and
// offset at the clock given ("system zone, CET +01:00").
std::string effectiveZone(const Zone& zone, const WallClock& at);

}  // namespace zorb::cli
