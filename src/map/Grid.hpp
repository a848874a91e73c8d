#pragma once
// The map's grid: the centre of every 4-character square (the usual unit of
// a partner's place) within the single-hop reach of the own station.

#include <string>
#include <vector>

#include "forecast/Station.hpp"

namespace zorb::map {

struct GridPoint {
    forecast::GeoPoint position;  // the square's centre
    std::string locator;          // "JO53"
    double distanceKm = 0;        // geodesic from the own station
    double bearingDeg = 0;        // initial azimuth from the own station, [0, 360)
};

// Every square whose centre lies within reachKm() of the own station, the
// own square included, ordered by field and square (west to east, south to
// north within each).
std::vector<GridPoint> squareGrid(const forecast::Station& own);

// The geodesic distance and initial bearing from the own station.
void distanceAndBearing(const forecast::Station& own, const forecast::GeoPoint& to, double& distanceKm,
                        double& bearingDeg);

// The 4-character square holding a point ("JO53").
std::string squareOf(const forecast::GeoPoint& point);

}  // namespace zorb::map
