/*
 * Rates the hours 0 to 24 in five directions and packs the 125 whole numbers into one array. The
 * sidereal data and the path midpoint are worked out once; each hour then combines the radiant's
 * altitude at the own station with an azimuth, taken there for four directions and at the midpoint
 * for the path itself.
 */
#include <cmath>

#include "predict/Predict.hpp"
#include "shell/Numbers.hpp"

namespace zorb {

namespace {

float stored(Extended x) { return static_cast<float>(x); }

// The mean of two longitudes along the shorter way round. A path that does
// not cross the 180 degree meridian keeps the plain mean exactly.
float midLongitude(float own, float partner) {
    Extended difference = static_cast<Extended>(partner) - own;
    if (difference >= -180 && difference <= 180) return stored(difference / 2 + own);
    // Own 170 and partner -160 differ by -330, which becomes 30; the middle 170 + 15 = 185 is then
    // folded back to -175.
    difference += difference > 180 ? -360 : 360;
    Extended middle = difference / 2 + own;
    if (middle > 180) middle -= 360;
    if (middle < -180) middle += 360;
    return stored(middle);
}

// f is cosine times sine of the altitude, at most 0.5 at 45 degrees, and the factor 200 turns that
// into 100. With f = 0.5 and an offset of 30 degrees the result is floor(50.5) = 50. A negative f,
// from a radiant below the horizon, ends at 0.
float rating(float directionAngle, float azimuth, float f) {
    const Extended offset = static_cast<Extended>(directionAngle) - azimuth;
    const float raw = stored((f >= 0 ? std::fabs(std::sin(offset)) : std::fabs(std::cos(offset))) * f);
    const float scaled = floorValue(200 * static_cast<Extended>(raw) + 0.5L);
    return scaled < 0 ? 0.0f : scaled;
}

}  // namespace

PathMidpoint pathMidpoint(const PathGeometry& path) {
    PathMidpoint m;
    m.longitude = midLongitude(path.ownLongitude, path.partnerLongitude);
    m.latitude = stored((static_cast<Extended>(path.partnerLatitude) - path.ownLatitude) / 2 + path.ownLatitude);
    return m;
}

ReflectionProfile computeReflectionProfile(const PathGeometry& path, const Radiant& radiant,
                                           const PredictionDate& date, const ConstantTable& constants,
                                           const MathConstants& k) {
    ReflectionProfile profile;
    const SiderealDay day = prepareSiderealDay(date, constants);
    const PathMidpoint middle = pathMidpoint(path);
    const Extended halfPi = static_cast<Extended>(k.pi) / 2;

    int index = 0;
    for (int hour = 0; hour <= 24; ++hour) {
        const RadiantPosition own = locateRadiant(static_cast<float>(hour), path.ownLongitude, path.ownLatitude,
                                                  radiant, day, k);
        const Extended a = own.altitude;
        // In the zenith or nadir cos(a) is 0 but for the rounding of PI.
        const float f = std::fabs(a) == stored(halfPi) ? 0.0f : stored(std::cos(a) * std::sin(a));
        for (int direction = 1; direction <= 5; ++direction) {
            float angle = 0;
            float azimuth = own.azimuth;
            if (direction < 5) {
                angle = stored(static_cast<Extended>(k.degreesToRadians) * constants.at(16 + direction));
            } else {
                azimuth = locateRadiant(static_cast<float>(hour), middle.longitude, middle.latitude, radiant, day, k).azimuth;
                angle = path.bearing;
            }
            // The index steps before use, so the first value lands in slot 1. Hour must stay the
            // outer loop and direction the inner one: hour 2, direction 3 goes to 13, where at()
            // looks for it.
            profile.values[static_cast<size_t>(++index)] = rating(angle, azimuth, f);
        }
    }
    return profile;
}

}  // namespace zorb
