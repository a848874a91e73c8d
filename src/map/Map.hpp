#pragma once
// The forecast for a partner at every point of a grid around the own
// station: where to beam now, and in the hours of a night.
//
// Each point is a path of its own through the engine (PathForecast), with
// a response table coarser than a single path's: the map resolution below,
// whose error against the full table is measured in the tests. A table is
// built once per point and read at every instant, so a night of hourly maps
// costs little more than one.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "forecast/Forecast.hpp"

namespace zorb::map {

// The model behind a map's figures: the forecast's, through a coarser
// table. Bumped whenever the map resolution changes.
inline constexpr const char* kMapModelVersion =
    "zorb map 4: the forecast's paths, response table 5 deg, layer grid 40 km, 15 km beyond 2150 km, "
    "not split at the single-hop limit";

// The reach a map covers: the engine's single-hop limit.
double reachKm();

/*
 * The table resolution of a map point.
 *
 * Radiant nodes 5 deg, layer grid 40 km, circle 10 deg, normal 2 deg,
 * three height nodes. Chosen by measuring against the full table (2.5 deg,
 * 15 km, 2 deg, 0.7 deg, 3): on 240 squares of the three test maps (a
 * Geminid maximum at 144 MHz, a sporadic night hour at 50 MHz, a
 * 4-character own locator), drawn with four seeds, the 464 levels from
 * -30 dB differ by 0.7 dB at most (rms 0.13 dB), with the same none, poor
 * and hot side where one side holds 70 %, its heading within 4 deg; on all
 * 78 squares within 600 km of JO53IM at the Geminids' maximum, where the
 * geometry changes fastest, by 0.6 dB. It takes a twentieth of the full
 * table's instructions (callgrind) and two thirds of the first map
 * resolution's (3 deg, 40 km, 6 deg, 2 deg, three heights), whose worst on
 * the same 240 squares was 2.3 dB. Coarser choices fail near the own
 * station: normals of 4 deg reach 1.4 dB within 600 km, two height nodes
 * 1.4 dB, a 50 km grid 2.3 dB.
 *
 * Beyond kMapLongPathKm the layer grid and the normal step are the single
 * path's (15 km, 0.7 deg): there the common volume shrinks to a strip near
 * the great circle that only the layer's top reaches, where the normal
 * swings fastest, and the coarse cells missed it by up to 2.6 dB (a
 * 2250 km path at -26 dB). With them, 300 squares of the three test maps
 * (five seeds) differ by 0.56 dB at most at every level, by 0.1 dB at the
 * poor levels below -30 dB; the same from 2000 km on, so the finer cells
 * are kept to the outer seventh of a map's squares.
 *
 * Where a single path's table splits its cells near the single-hop limit
 * (fineNearLimit), a map's does not: on the farthest squares that took
 * four times the points and the one-instant map 50 % longer, while with
 * whole cells the 20 squares of the three agreement maps stay within
 * 0.36 dB of zorb forecast (1.76 dB without the limit's longer tail and
 * closer nodes, which a map keeps).
 */
forecast::TableResolution mapResolution();
inline constexpr double kMapLongPathKm = 2150.0;

struct MapSetup {
    forecast::Station own;
    double frequencyMHz = 144.0;
    std::optional<double> layerHeightKm;  // overrides the band's h0
    forecast::SourceSelection selection;
    forecast::TableResolution resolution = mapResolution();
    int threads = 0;  // 0: all the machine has
    // The stations' link budget against the standard station, dB; given,
    // every value also carries the own station's rate.
    std::optional<double> linkBudgetDb;
};

// Partners closer than this to the own station have no path.
inline constexpr double kSamePlaceKm = 1.0;

/*
 * Every point's forecast at every instant.
 *
 * visit(point, steps) is called once per point, from any thread, with one
 * step per instant in their order; steps is empty for a point under
 * kSamePlaceKm from the own station. The visitor must touch only what
 * belongs to its point. Points are shared out one at a time and each
 * table is built on one thread, so every value is the same for any number
 * of threads. Throws std::invalid_argument for a bad band or layer height
 * (before any point is visited).
 */
void forEachPoint(const MapSetup& setup, const std::vector<forecast::GeoPoint>& points,
                  const std::vector<forecast::Instant>& instants,
                  const std::function<void(std::size_t point, std::vector<forecast::ForecastStep>&& steps)>& visit);

// What a map shows of one point at one instant.
struct MapValue {
    bool samePlace = false;
    std::optional<double> levelDb;  // none where nothing reflects
    double echoesPerHour = 0;
    // What the own station hears while a partner there sends, with a link
    // budget (each source by its own mass index); 0 where the level is none.
    std::optional<double> stationEchoesPerHour;
    bool poor = true;
    forecast::PoorReason reason = forecast::PoorReason::kNone;
    // The hot side, its share and the heading from the own station; no
    // real values where the level is none.
    forecast::Side hotSide = forecast::kSideA;
    double hotShare = 0;
    forecast::Pointing heading;
};

MapValue mapValue(const forecast::ForecastStep& step, std::optional<double> linkBudgetDb = std::nullopt);

// Values per instant, then per point.
std::vector<std::vector<MapValue>> computeMaps(const MapSetup& setup, const std::vector<forecast::GeoPoint>& points,
                                               const std::vector<forecast::Instant>& instants);

}  // namespace zorb::map
