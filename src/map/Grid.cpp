/*
 * Lays a grid of 4-character squares over the globe and measures it from the own station.
 * squareGrid walks 18 by 18 fields of 10 by 10 squares, has distanceAndBearing fill in each
 * centre's distance and bearing on the WGS84 ellipsoid, and drops the centres beyond reachKm().
 * squareOf goes the other way, from a point to its locator, with the same field and square sizes,
 * so the two must change together.
 */
#include "map/Grid.hpp"

#include <GeographicLib/Geodesic.hpp>

#include <algorithm>
#include <cmath>

#include "map/Map.hpp"

namespace zorb::map {

using forecast::GeoPoint;

namespace {
// A square is 2 degrees of longitude by 1 of latitude; a field 20 by 10.
constexpr int kFields = 18, kSquares = 10;
constexpr double kFieldLonDeg = 20.0, kFieldLatDeg = 10.0, kSquareLonDeg = 2.0, kSquareLatDeg = 1.0;
}  // namespace

void distanceAndBearing(const forecast::Station& own, const GeoPoint& to, double& distanceKm, double& bearingDeg) {
    double metres = 0, a1 = 0, a2 = 0;
    GeographicLib::Geodesic::WGS84().Inverse(own.position.latitudeDeg, own.position.longitudeDeg, to.latitudeDeg,
                                             to.longitudeDeg, metres, a1, a2);
    distanceKm = metres / 1000.0;
    // GeographicLib gives azimuths from -180 to 180; the turn added here makes -90 into 270 and
    // leaves 90 as it is.
    bearingDeg = std::fmod(a1 + 360.0, 360.0);
    if (bearingDeg >= 360.0) bearingDeg = 0.0;
}

std::string squareOf(const GeoPoint& point) {
    // The upper bounds keep longitude 180 and the north pole in the last field and square; 360 /
    // 20 would give field 18, the letter S.
    const double lon = std::clamp(point.longitudeDeg + 180.0, 0.0, 359.999999);
    const double lat = std::clamp(point.latitudeDeg + 90.0, 0.0, 179.999999);
    const int fieldLon = static_cast<int>(lon / kFieldLonDeg), fieldLat = static_cast<int>(lat / kFieldLatDeg);
    // What is left within the field picks the square: 10 E, 53.5 N is 190 and 143.5, fields 9 and
    // 14, remainders 10 and 3.5, so JO53.
    const int squareLon = static_cast<int>((lon - fieldLon * kFieldLonDeg) / kSquareLonDeg);
    const int squareLat = static_cast<int>((lat - fieldLat * kFieldLatDeg) / kSquareLatDeg);
    return {static_cast<char>('A' + fieldLon), static_cast<char>('A' + fieldLat), static_cast<char>('0' + squareLon),
            static_cast<char>('0' + squareLat)};
}

std::vector<GridPoint> squareGrid(const forecast::Station& own) {
    std::vector<GridPoint> grid;
    for (int fieldLon = 0; fieldLon < kFields; ++fieldLon)
        for (int fieldLat = 0; fieldLat < kFields; ++fieldLat)
            for (int squareLon = 0; squareLon < kSquares; ++squareLon)
                for (int squareLat = 0; squareLat < kSquares; ++squareLat) {
                    GridPoint p;
                    p.position.longitudeDeg =
                        -180.0 + fieldLon * kFieldLonDeg + squareLon * kSquareLonDeg + kSquareLonDeg / 2;
                    p.position.latitudeDeg = -90.0 + fieldLat * kFieldLatDeg + squareLat * kSquareLatDeg + kSquareLatDeg / 2;
                    distanceAndBearing(own, p.position, p.distanceKm, p.bearingDeg);
                    if (p.distanceKm > reachKm()) continue;
                    p.locator = {static_cast<char>('A' + fieldLon), static_cast<char>('A' + fieldLat),
                                 static_cast<char>('0' + squareLon), static_cast<char>('0' + squareLat)};
                    grid.push_back(std::move(p));
                }
    return grid;
}

}  // namespace zorb::map
