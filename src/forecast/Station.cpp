// Stations, locators and the path frame on WGS84 through GeographicLib.
#include "forecast/Station.hpp"

#include "forecast/Assumptions.hpp"

#include "forecast/Constants.hpp"

#include <GeographicLib/Geocentric.hpp>
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>

#include <cctype>
#include <cmath>
#include <stdexcept>

namespace zorb::forecast {

using constant::kDegToRad;
using constant::kRadToDeg;

namespace {

// Steps of each character pair within its parent: field A-R, square 0-9,
// subsquare A-X, extended square 0-9, then A-X again.
constexpr int kDivisions[5] = {18, 10, 24, 10, 24};

// A cell of the locator grid, held as its south-west corner and its extent, so that centre and
// corners follow by addition.
struct Square {
    double westDeg, southDeg, widthDeg, heightDeg;
};

// Starts from the whole globe and narrows it pair by pair, longitude character first. "JO53": J =
// 9 and O = 14 give 0 E, 50 N with a 20 x 10 degree cell, then 5 and 3 give 10 E, 53 N with a 2 x
// 1 degree cell.
std::optional<Square> parseSquare(std::string_view text) {
    const std::size_t n = text.size();
    if (n != 4 && n != 6 && n != 8 && n != 10) return std::nullopt;
    double west = -180.0, south = -90.0, width = 360.0, height = 180.0;
    for (std::size_t pair = 0; pair < n / 2; ++pair) {
        const int divisions = kDivisions[pair];
        int lonIndex = 0, latIndex = 0;
        for (int k = 0; k < 2; ++k) {
            const char c = text[2 * pair + static_cast<std::size_t>(k)];
            int index = -1;
            // Digits and letters alternate by pair. A character of the wrong kind or beyond the
            // pair's divisions leaves index at -1, which rejects the whole text.
            if (pair % 2 == 1) {
                if (c >= '0' && c <= '9') index = c - '0';
            } else {
                // The cast to unsigned char matters: std::toupper is undefined for a negative char
                // other than EOF.
                const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                if (u >= 'A' && u < 'A' + divisions) index = u - 'A';
            }
            if (index < 0) return std::nullopt;
            (k == 0 ? lonIndex : latIndex) = index;
        }
        // The cell shrinks before the offset is added, because the index counts cells of the new
        // size.
        width /= divisions;
        height /= divisions;
        west += lonIndex * width;
        south += latIndex * height;
    }
    return Square{west, south, width, height};
}

const GeographicLib::Geocentric& earth() { return GeographicLib::Geocentric::WGS84(); }
const GeographicLib::Geodesic& geodesic() { return GeographicLib::Geodesic::WGS84(); }

// The axes are expressed in ECEF. With geodetic latitude, up is the ellipsoid normal rather than
// the direction from the Earth's centre. At latitude 0, longitude 0, east is +y, north +z and up
// +x.
void localAxes(double latDeg, double lonDeg, Vec3& east, Vec3& north, Vec3& up) {
    const double la = latDeg * kDegToRad, lo = lonDeg * kDegToRad;
    east = {-std::sin(lo), std::cos(lo), 0.0};
    north = {-std::sin(la) * std::cos(lo), -std::sin(la) * std::sin(lo), std::cos(la)};
    up = {std::cos(la) * std::cos(lo), std::cos(la) * std::sin(lo), std::sin(la)};
}

// Both public station functions end here, so the range checks live in one place and run before any
// geometry.
Station makeStation(GeoPoint p, double heightM, double minElevationDeg, std::string locator) {
    // The finite tests are needed because NaN compares false with every limit and would pass the
    // range tests alone.
    if (!std::isfinite(p.latitudeDeg) || !std::isfinite(p.longitudeDeg) || std::abs(p.latitudeDeg) > 90.0 ||
        std::abs(p.longitudeDeg) > 180.0)
        throw std::invalid_argument("latitude or longitude out of range");
    if (!std::isfinite(heightM) || heightM < assumption::kStationMinHeightM || heightM > assumption::kStationMaxHeightM)
        throw std::invalid_argument("station height out of range");
    if (!std::isfinite(minElevationDeg) || minElevationDeg < assumption::kStationMinElevationDeg ||
        minElevationDeg > assumption::kStationMaxElevationDeg)
        throw std::invalid_argument("minimum elevation out of range");
    Station s;
    s.position = p;
    s.heightM = heightM;
    s.minElevationDeg = minElevationDeg;
    s.locator = std::move(locator);
    // Position, height, ecefM and the axes must agree: whoever changes the position or height of a
    // finished station has to derive these again.
    s.ecefM = ecefOf(p.latitudeDeg, p.longitudeDeg, heightM);
    localAxes(p.latitudeDeg, p.longitudeDeg, s.east, s.north, s.up);
    return s;
}

}  // namespace

// "JO53" gives 53.5 N, 11 E.
std::optional<GeoPoint> locatorCentre(std::string_view locator) {
    const auto sq = parseSquare(locator);
    if (!sq) return std::nullopt;
    return GeoPoint{sq->southDeg + sq->heightDeg / 2, sq->westDeg + sq->widthDeg / 2};
}

std::vector<GeoPoint> locatorCorners(std::string_view locator) {
    const auto sq = parseSquare(locator);
    if (!sq) return {};
    const double w = sq->westDeg, s = sq->southDeg, e = w + sq->widthDeg, n = s + sq->heightDeg;
    // 180 E is the same meridian as 180 W.
    const double east = e >= 180.0 ? e - 360.0 : e;
    // For "RR99" the west edge is 178 and the east edge becomes -180, so east can be numerically
    // less than west.
    return {{s, w}, {s, east}, {n, east}, {n, w}};
}

Station stationFromLocator(std::string_view locator, double heightM, double minElevationDeg) {
    const auto centre = locatorCentre(locator);
    if (!centre) throw std::invalid_argument("not a locator of 4, 6, 8 or 10 characters");
    std::string upper(locator);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return makeStation(*centre, heightM, minElevationDeg, upper);
}

Station stationFromLatLon(double latitudeDeg, double longitudeDeg, double heightM, double minElevationDeg) {
    // Keeps the stored longitude in [-180, 180); makeStation itself would accept 180.
    if (longitudeDeg == 180.0) longitudeDeg = -180.0;
    return makeStation({latitudeDeg, longitudeDeg}, heightM, minElevationDeg, "");
}

Vec3 ecefOf(double latitudeDeg, double longitudeDeg, double heightM) {
    Vec3 v;
    earth().Forward(latitudeDeg, longitudeDeg, heightM, v.x, v.y, v.z);
    return v;
}

double heightAboveEllipsoidM(const Vec3& ecefM, Vec3* up) {
    double lat = 0, lon = 0, h = 0;
    earth().Reverse(ecefM.x, ecefM.y, ecefM.z, lat, lon, h);
    if (up) {
        Vec3 e, n;
        localAxes(lat, lon, e, n, *up);
    }
    return h;
}

// Projects the line of sight onto the station's own axes. A point due west gives atan2(-1, 0) =
// -90, which becomes 270.
Pointing pointingTo(const Station& from, const Vec3& pointEcefM) {
    const Vec3 d = pointEcefM - from.ecefM;
    const double e = dot(d, from.east), n = dot(d, from.north), u = dot(d, from.up);
    double az = std::atan2(e, n) * kRadToDeg;
    if (az < 0) az += 360.0;
    // The horizontal distance is never negative, so the elevation stays within -90..90, even
    // straight overhead.
    return {az, std::atan2(u, std::hypot(e, n)) * kRadToDeg};
}

Path makePath(const Station& own, const Station& partner) {
    Path p;
    p.own = own;
    p.partner = partner;
    double s12 = 0, azi1 = 0, azi2 = 0;
    geodesic().Inverse(own.position.latitudeDeg, own.position.longitudeDeg, partner.position.latitudeDeg,
                       partner.position.longitudeDeg, s12, azi1, azi2);
    // Written as a negation so that a NaN distance is refused too.
    if (!(s12 >= 1000.0)) throw std::invalid_argument("the two stations are less than 1 km apart");
    p.distanceKm = s12 / 1000.0;
    p.azimuthFromOwnDeg = azi1 < 0 ? azi1 + 360.0 : azi1;
    // azi2 is the forward azimuth at the partner; the way back is opposite.
    double back = azi2 + 180.0;
    // azi2 lies within -180..180, so back is within 0..360 and only 360 itself needs folding to 0.
    if (back >= 360.0) back -= 360.0;
    p.azimuthFromPartnerDeg = back;

    const GeographicLib::GeodesicLine line =
        geodesic().InverseLine(own.position.latitudeDeg, own.position.longitudeDeg, partner.position.latitudeDeg,
                               partner.position.longitudeDeg);
    double lat = 0, lon = 0, azi = 0;
    // Halfway by distance along the geodesic. azi is the forward azimuth there, which generally
    // differs from the one at the own station, so the frame must use this one.
    line.Position(s12 / 2, lat, lon, azi);
    p.midpoint = {lat, lon};
    p.midpointEcefM = ecefOf(lat, lon, 0.0);
    Vec3 e, n, u;
    localAxes(lat, lon, e, n, u);
    const double a = azi * kDegToRad;
    p.axisZ = u;
    // Heading due east, azi = 90 makes x east and y = up cross east = north, the left-hand side.
    p.axisX = e * std::sin(a) + n * std::cos(a);
    p.axisY = cross(p.axisZ, p.axisX);
    // The order of the factors sets the sign: swapping the stations turns the normal round, and
    // side A with it.
    p.greatCircleNormal = unit(cross(own.ecefM, partner.ecefM));
    return p;
}

}  // namespace zorb::forecast
