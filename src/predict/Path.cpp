#include <cmath>

#include "predict/Predict.hpp"
#include "shell/Numbers.hpp"

namespace zorb {

namespace {

constexpr Extended kEarthRadius = 6371;  // km

// Every named value of the path is kept in single precision.
float stored(Extended x) { return static_cast<float>(x); }

// Central angle from its cosine by arc cosine built from the arc tangent.
// At a cosine of 1 or -1 (neighbours near the poles, the antipode) the
// square root is 0: the angle is then simply 0 or PI.
float centralAngle(float c, const MathConstants& k) {
    if (c >= 1) return 0;
    if (c <= -1) return k.pi;
    const Extended pi = k.pi;
    const Extended cx = c;
    return stored(pi / 2 - std::atan(cx / std::sqrt(1 - cx * cx)));
}

// Initial bearing by the arc tangent and its quadrant rules. With x = 0 the
// quotient has no value; the rules approach 90 degrees for y > 0 and 270 for
// y < 0 from both sides, and a zero y too means no direction at all.
float bearingOf(float y, float x, const MathConstants& k) {
    const Extended pi = k.pi;
    if (x == 0) {
        if (y > 0) return stored(pi / 2);
        if (y < 0) return stored(pi / 2 + pi);
        return 0;
    }
    float bearing = stored(std::atan(static_cast<Extended>(y) / x));
    if (x <= 0) {
        bearing = stored(bearing + pi);
    } else if (bearing < 0) {
        bearing = stored(bearing + 2 * pi);
    }
    return bearing;
}

// The two stations in the units of the formulas: longitudes in degrees,
// latitudes in radians, and the longitude difference in radians.
struct Ends {
    float lon1, lat1, lon2, lat2, dlon;
};

Ends endsOf(const GeoPosition& own, const GeoPosition& partner, const MathConstants& k) {
    const Extended toRadians = k.degreesToRadians;
    Ends e;
    e.lon1 = own.longitude;
    e.lat1 = stored(own.latitude * toRadians);
    e.lon2 = partner.longitude;
    e.lat2 = stored(partner.latitude * toRadians);
    e.dlon = stored(toRadians * (static_cast<Extended>(e.lon2) - e.lon1));
    return e;
}

float distanceOf(const Ends& e, const MathConstants& k) {
    const Extended lat1 = e.lat1, lat2 = e.lat2, dlon = e.dlon;
    const float c = stored(std::cos(lat2) * std::cos(dlon) * std::cos(lat1) + std::sin(lat1) * std::sin(lat2));
    return stored(kEarthRadius * static_cast<Extended>(centralAngle(c, k)));
}

}  // namespace

float pathDistance(const GeoPosition& own, const GeoPosition& partner, const MathConstants& k) {
    return distanceOf(endsOf(own, partner, k), k);
}

float pathElevation(float distance, const MathConstants& k) {
    const Extended d = distance;
    // At distance 0 the partner is overhead: atan(2h / d) reaches PI/2.
    const Extended rise = distance > 0 ? std::atan(2 * static_cast<Extended>(k.reflectionHeight) / d)
                                       : static_cast<Extended>(k.pi) / 2;
    return stored(static_cast<Extended>(k.radiansToDegrees) * rise - (d * 0.001L) * (d * 0.001L));
}

PathGeometry computePathGeometry(const GeoPosition& own, const GeoPosition& partner, const MathConstants& k) {
    const Ends e = endsOf(own, partner, k);
    PathGeometry g;
    g.ownLongitude = e.lon1;
    g.ownLatitude = e.lat1;
    g.partnerLongitude = e.lon2;
    g.partnerLatitude = e.lat2;

    const float distance = distanceOf(e, k);

    const Extended lat1 = e.lat1, lat2 = e.lat2, dlon = e.dlon;
    const float y = stored(std::sin(dlon));
    const float x = stored(std::cos(lat1) * std::tan(lat2) - std::cos(dlon) * std::sin(lat1));
    g.bearing = bearingOf(y, x, k);
    g.elevation = pathElevation(distance, k);

    g.distance = floorValue(static_cast<Extended>(distance) + 0.5L);
    g.bearingDegrees = floorValue(static_cast<Extended>(g.bearing) * k.radiansToDegrees + 0.5L);
    g.elevationDegrees = floorValue(static_cast<Extended>(g.elevation) + 0.5L);
    return g;
}

PredictionDate choosePredictionDate(const ShowerRecord& shower, const DateText& today) {
    PredictionDate date;
    const double endDay = shower.endDay();
    const double endMonth = shower.endMonth();
    // Day and month fall back to the end date each on its own.
    date.day = static_cast<float>(shower.peakDay() == 0 ? endDay : shower.peakDay());
    date.month = static_cast<float>(shower.peakMonth() == 0 ? endMonth : shower.peakMonth());
    const Extended todayKey = static_cast<Extended>(monthOf(today)) * 100 + dayOf(today);
    const Extended endKey = static_cast<Extended>(endMonth) * 100 + endDay;
    // Past the end's month and day the activity is over for this year,
    // except where the maximum lies before the new year that the activity
    // runs into: there only a passed maximum means next year.
    const Extended peakKey = static_cast<Extended>(shower.peakMonth()) * 100 + shower.peakDay();
    const Extended lastKey = peaksBeforeNewYear(shower) ? peakKey : endKey;
    const Extended year = yearOf(today);
    date.year = stored(todayKey > lastKey ? year + 1 : year);
    return date;
}

bool peaksBeforeNewYear(const ShowerRecord& shower) {
    const double startKey = shower.startMonth() * 100 + shower.startDay();
    const double endKey = shower.endMonth() * 100 + shower.endDay();
    const double peakKey = shower.peakMonth() * 100 + shower.peakDay();
    return endKey < startKey && shower.knownPeak() && peakKey > endKey;
}

Radiant radiantOf(const ShowerRecord& shower, const MathConstants& k) {
    Radiant r;
    r.rightAscension = static_cast<float>(shower.rightAscension());
    r.declination = stored(static_cast<Extended>(shower.declination()) * k.degreesToRadians);
    return r;
}

}  // namespace zorb
