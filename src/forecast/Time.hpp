// Time for the forecast: UTC instants, the Sun's J2000 longitude and the
// rotation from celestial J2000 directions to the Earth-fixed frame.
// All through ERFA; valid 1900 to 2100.
#pragma once

#include "forecast/Vec3.hpp"

namespace zorb::forecast {

// One instant as a two-part UTC Julian date (ERFA's quasi-JD for UTC):
// jd1 + jd2, with jd1 normally the preceding midnight (.5) and jd2 the
// day fraction, so that minutes keep full precision.
struct Instant {
    double jd1 = 0;
    double jd2 = 0;
};

// Gregorian UTC calendar fields to an instant. Throws std::invalid_argument
// for a date outside 1900-01-01 .. 2100-12-31 or fields out of range.
Instant instantFromUtc(int year, int month, int day, int hour = 0, int minute = 0,
                       double second = 0.0);

// Calendar fields of an instant, rounded to the nearest second.
struct UtcFields {
    int year, month, day, hour, minute, second;
};
UtcFields utcFields(Instant t);

// The instant that lies minutes after t.
Instant addMinutes(Instant t, double minutes);

// Minutes from a to b (b - a).
double minutesBetween(Instant a, Instant b);

// The Sun's ecliptic longitude referred to the mean ecliptic and equinox of
// J2000.0, degrees in [0, 360). Whether geometric or apparent is stated at
// the definition.
double solarLongitudeJ2000Deg(Instant t);

// The same, interpolated linearly between the whole UTC hours either side
// of t (under 1e-6 deg off; each hour's two values kept per thread), for
// callers that ask at every step of a span. Depends on t alone.
double solarLongitudeJ2000DegHourly(Instant t);

// The first instant at or after `from` when solarLongitudeJ2000Deg equals
// lambdaDeg (within a second).
Instant instantOfSolarLongitude(double lambdaDeg, Instant from);

// The nearest instant to `near` (within half a year either side) when
// solarLongitudeJ2000Deg equals lambdaDeg.
Instant nearestInstantOfSolarLongitude(double lambdaDeg, Instant near);

// Rotation taking a unit direction in the J2000 (GCRS) frame to the
// Earth-fixed frame (ITRS without polar motion) at t: frame bias,
// precession, nutation and Earth rotation in one matrix.
Mat3 celestialToTerrestrial(Instant t);

// Unit vector of a J2000 right ascension and declination, degrees.
Vec3 directionFromRaDec(double raDeg, double decDeg);

}  // namespace zorb::forecast
