#include <cmath>

#include "predict/Predict.hpp"
#include "shell/Numbers.hpp"

namespace zorb {

namespace {

float stored(Extended x) { return static_cast<float>(x); }

// The sidereal rates are double-precision constants, the yearly drift of
// the base a single-precision one.
constexpr double kSiderealPerSolarHour = 1.0027379;
constexpr double kSiderealPerDay = 0.06570983;
constexpr float kBaseDriftPerCycle = 0.002052f;

bool divides(Extended year, Extended n) { return year / n == std::floor(year / n); }

bool isLeapYear(Extended year) {
    return divides(year, 4) && (divides(year, 400) || !divides(year, 100));
}

}  // namespace

SiderealDay prepareSiderealDay(const PredictionDate& date, const ConstantTable& constants) {
    SiderealDay day;
    const Extended year = date.year;
    day.dayNumber = stored(static_cast<Extended>(date.day) + constants.at(roundHalfEven(date.month)));
    if (isLeapYear(year) && date.month >= 3) day.dayNumber = stored(static_cast<Extended>(day.dayNumber) + 1);

    // Position in the four-year leap cycle; floor keeps k in 0..3 before 1982 too.
    const float x = stored((year - 1982) / 4);
    const float n = floorValue(x);
    const float k = stored(4 * (static_cast<Extended>(x) - n));
    day.siderealBase = stored(static_cast<Extended>(kBaseDriftPerCycle) * n +
                              constants.at(roundHalfEven(13 + static_cast<Extended>(k))));
    return day;
}

// Only the sines and cosines of the hour angle are used later, so a
// negative time (western longitudes, early hours) is left as it is.
float localSiderealTime(float hour, float longitude, const SiderealDay& day) {
    float s = stored(static_cast<Extended>(hour) * kSiderealPerSolarHour + day.siderealBase +
                     static_cast<Extended>(day.dayNumber) * kSiderealPerDay + static_cast<Extended>(longitude) / 15);
    while (s > 24) s = stored(static_cast<Extended>(s) - 24);
    return s;
}

RadiantPosition locateRadiant(float hour, float longitude, float latitude, const Radiant& radiant,
                              const SiderealDay& day, const MathConstants& k) {
    RadiantPosition p;
    const Extended pi = k.pi;
    const float s = localSiderealTime(hour, longitude, day);
    const Extended h = stored(static_cast<Extended>(k.degreesToRadians) * (15 * static_cast<Extended>(s) - radiant.rightAscension));
    // Each sine and cosine is taken once; the formulas below use them twice.
    const Extended sinDec = std::sin(static_cast<Extended>(radiant.declination));
    const Extended cosDec = std::cos(static_cast<Extended>(radiant.declination));
    const Extended sinLat = std::sin(static_cast<Extended>(latitude));
    const Extended cosLat = std::cos(static_cast<Extended>(latitude));
    const Extended cosH = std::cos(h);

    const float sinAltitude = stored(sinDec * sinLat + cosDec * cosLat * cosH);
    const Extended sa = sinAltitude;
    // In the zenith or nadir (within single precision) the arc sine has no
    // quotient and the azimuth no direction.
    if (1 - sa * sa <= 0) {
        p.altitude = stored(sa > 0 ? pi / 2 : -pi / 2);
        p.azimuth = 0;
        return p;
    }
    p.altitude = stored(std::atan(sa / std::sqrt(1 - sa * sa)));

    const Extended cosAltitude = std::cos(static_cast<Extended>(p.altitude));
    const float y = stored(std::sin(h) * cosDec / cosAltitude);
    const float x = stored((cosDec * sinLat * cosH - sinDec * cosLat) / cosAltitude);

    // On the prime vertical X is 0: the quadrant rules then approach PI/2
    // east of the meridian and 3 PI/2 west of it.
    if (x == 0) {
        p.azimuth = y < 0 ? stored(pi / 2) : y > 0 ? stored(pi / 2 + pi) : 0.0f;
        return p;
    }
    float azimuth = stored(std::atan(static_cast<Extended>(y) / x));
    if (azimuth < 0) azimuth = stored(azimuth + pi);
    if (y > 0) azimuth = stored(azimuth + pi);
    p.azimuth = azimuth;
    return p;
}

}  // namespace zorb
