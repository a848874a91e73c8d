// Stations on the WGS84 ellipsoid and the path between two of them, with
// the path-fixed frame in which the response tables are kept.
#pragma once

#include "forecast/Vec3.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorb::forecast {

struct GeoPoint {
    double latitudeDeg = 0;   // geodetic, WGS84, north positive
    double longitudeDeg = 0;  // east positive, [-180, 180)
};

/*
 * A Maidenhead locator of 4, 6, 8 or 10 characters to the centre of its
 * square.
 *
 * Given:    locator  "JO53", "JO53im", "JO53IM48", "JO53IM48AB" (any case)
 * Returned: the centre, degrees; nullopt for any other text
 * Notes:
 *  1. Pairs: field A-R (20 x 10 deg), square 0-9, subsquare A-X,
 *     extended square 0-9, then A-X again.
 *  2. Double precision throughout: the centre of a 10-character square is
 *     exact to well under a metre.
 */
std::optional<GeoPoint> locatorCentre(std::string_view locator);

// The four corners of a locator's square (SW, SE, NE, NW), for the
// uncertainty of a 4-character locator; empty for invalid text.
std::vector<GeoPoint> locatorCorners(std::string_view locator);

struct Station {
    GeoPoint position;
    double heightM = 0;              // above the ellipsoid
    double minElevationDeg = 0;      // lowest antenna elevation used
    std::string locator;             // as given, upper case; empty for lat/lon
    Vec3 ecefM;                      // Earth-centred, Earth-fixed, metres
    Vec3 east, north, up;            // local unit vectors (ellipsoid normal up)
};

// A station from a locator (centre of its square). Throws
// std::invalid_argument for text that is not a 4/6/8/10-character locator,
// and for a height or minimum elevation out of range (as below).
Station stationFromLocator(std::string_view locator, double heightM = 0,
                           double minElevationDeg = 0);

// A station from latitude and longitude. Throws std::invalid_argument for
// |latitude| > 90, |longitude| > 180, a non-finite value, a height outside
// -500..9000 m or a minimum elevation outside [0, 60] degrees.
Station stationFromLatLon(double latitudeDeg, double longitudeDeg, double heightM = 0,
                          double minElevationDeg = 0);

// Azimuth (clockwise from north, [0, 360)) and elevation of a point seen
// from a station, geometric (no refraction), degrees.
struct Pointing {
    double azimuthDeg = 0;
    double elevationDeg = 0;
};
Pointing pointingTo(const Station& from, const Vec3& pointEcefM);

/*
 * The path from the own station to the partner.
 *
 * Frame: origin at the midpoint of the geodesic on the ellipsoid; z the
 * ellipsoid normal there (up), x horizontal toward the partner along the
 * geodesic, y = z cross x, to the left seen from the own station. Side A
 * of the path is the left (y > 0), side B the right.
 */
struct Path {
    Station own, partner;
    double distanceKm = 0;             // geodesic on WGS84
    double azimuthFromOwnDeg = 0;      // initial geodesic azimuth toward the partner
    double azimuthFromPartnerDeg = 0;  // toward the own station
    GeoPoint midpoint;
    Vec3 midpointEcefM;
    Vec3 axisX, axisY, axisZ;          // frame axes, ECEF unit vectors
    Vec3 greatCircleNormal;            // unit(own x partner): A side where P . it > 0
};

// Throws std::invalid_argument when both stations are closer than 1 km.
Path makePath(const Station& own, const Station& partner);

// ECEF of a geodetic position, metres.
Vec3 ecefOf(double latitudeDeg, double longitudeDeg, double heightM);

// Height above the ellipsoid of an ECEF point, metres, and its local up.
double heightAboveEllipsoidM(const Vec3& ecefM, Vec3* up = nullptr);

}  // namespace zorb::forecast
