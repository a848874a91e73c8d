// The map: one coarse path per grid point, read at every instant.
#include "map/Map.hpp"

#include <GeographicLib/Geodesic.hpp>

#include <omp.h>

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "forecast/Assumptions.hpp"
#include "forecast/LinkBudget.hpp"

namespace zorb::map {

using namespace forecast;

namespace {

// The map resolution (Map.hpp, where its error is given).
constexpr double kMapAngleStepDeg = 5.0;
constexpr double kMapGridStepKm = 40.0;
constexpr double kMapCircleStepDeg = 10.0;
constexpr double kMapNormalStepDeg = 2.0;
constexpr int kMapHeightNodes = 3;

}  // namespace

double reachKm() { return assumption::kSingleHopLimitKm; }

// The values go in by position, so their order must match the fields of TableResolution; the angle
// step fills the first two.
TableResolution mapResolution() {
    return {kMapAngleStepDeg, kMapAngleStepDeg, kMapGridStepKm, kMapCircleStepDeg, kMapNormalStepDeg, kMapHeightNodes,
            false};
}

void forEachPoint(const MapSetup& setup, const std::vector<GeoPoint>& points, const std::vector<Instant>& instants,
                  const std::function<void(std::size_t, std::vector<ForecastStep>&&)>& visit) {
    // A bad band or layer is refused here, before any thread starts.
    (void)radioForFrequency(setup.frequencyMHz);
    if (setup.layerHeightKm) (void)layerAtHeight(*setup.layerHeightKm, -1);

    // The sources and the Earth's orientation are the same for every point.
    std::vector<std::vector<Source>> sources(instants.size());
    // Filled before the parallel loop and only read inside it, so the threads share both without a
    // lock. Index i is the instant's in all three vectors.
    std::vector<Mat3> rotations(instants.size());
    for (std::size_t i = 0; i < instants.size(); ++i) {
        sources[i] = activeSources(instants[i], setup.selection);
        rotations[i] = celestialToTerrestrial(instants[i]);
    }

    const GeographicLib::Geodesic& earth = GeographicLib::Geodesic::WGS84();
    const long count = static_cast<long>(points.size());
    // An exception may not leave an OpenMP parallel region. Each point has its own slot here, so
    // threads never write to the same one.
    std::vector<std::exception_ptr> failures(points.size());
    const int threads = setup.threads > 0 ? setup.threads : omp_get_max_threads();
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
    for (long k = 0; k < count; ++k) {
        const std::size_t i = static_cast<std::size_t>(k);
        try {
            const GeoPoint& p = points[i];
            double metres = 0;
            earth.Inverse(setup.own.position.latitudeDeg, setup.own.position.longitudeDeg, p.latitudeDeg,
                          p.longitudeDeg, metres);
            std::vector<ForecastStep> steps;
            // Nearer than this, steps stays empty, and visit is still called with it; computeMaps
            // reads that as the same place.
            if (metres >= kSamePlaceKm * 1000.0) {
                ForecastSetup s;
                s.own = setup.own;
                s.partner = stationFromLatLon(p.latitudeDeg, p.longitudeDeg, 0, setup.own.minElevationDeg);
                s.frequencyMHz = setup.frequencyMHz;
                s.layerHeightKm = setup.layerHeightKm;
                s.locatorUncertainty = false;
                // The loop over the points is already parallel, so each engine keeps to the thread
                // it runs on.
                s.threads = 1;
                s.resolution = setup.resolution;
                // Taking the minimum only ever refines: at 2200 km the map's 40 km grid step gives
                // way to the single path's, while a caller's still finer step stays.
                if (metres > kMapLongPathKm * 1000.0) {
                    s.resolution.gridStepKm = std::min(s.resolution.gridStepKm, assumption::kTableGridStepKm);
                    s.resolution.normalStepDeg = std::min(s.resolution.normalStepDeg, assumption::kTableNormalStepDeg);
                }
                const PathForecast engine(s);
                // A path without a usable table is still evaluated, with no sources and a zero
                // matrix, so that the visitor gets one step per instant here too.
                const bool none = engine.beyondSingleHop() || engine.table().empty();
                steps.reserve(instants.size());
                for (std::size_t t = 0; t < instants.size(); ++t)
                    steps.push_back(none ? engine.evaluate(instants[t], {}, Mat3{})
                                         : engine.evaluate(instants[t], sources[t], rotations[t]));
            }
            // Inside the try, so an exception from the visitor is kept like one from the engine. A
            // point whose engine throws is not visited.
            visit(i, std::move(steps));
        } catch (...) {
            failures[i] = std::current_exception();
        }
    }
    // Runs after the whole loop, so one failing point does not stop the others. The failure with
    // the lowest point index is thrown, whichever thread met it first.
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

// Without a level the echo rate is set to 0, and the hot side, its share and the heading keep
// their defaults, so readers must test levelDb first.
MapValue mapValue(const ForecastStep& step, std::optional<double> linkBudgetDb) {
    MapValue v;
    v.levelDb = step.levelDb;
    v.echoesPerHour = step.levelDb ? step.echoesPerHour : 0.0;
    if (linkBudgetDb) v.stationEchoesPerHour = stationEchoesPerHour(step, *linkBudgetDb);
    v.poor = step.poor;
    v.reason = step.reason;
    if (step.levelDb) {
        v.hotSide = step.hotSide;
        v.hotShare = step.hotShare;
        v.heading = step.headingFromOwn;
    }
    return v;
}

std::vector<std::vector<MapValue>> computeMaps(const MapSetup& setup, const std::vector<GeoPoint>& points,
                                               const std::vector<Instant>& instants) {
    // Sized in full beforehand: the visitor runs on several threads and writes only the elements
    // of its own point, so no vector may grow meanwhile.
    std::vector<std::vector<MapValue>> maps(instants.size(), std::vector<MapValue>(points.size()));
    forEachPoint(setup, points, instants, [&](std::size_t point, std::vector<ForecastStep>&& steps) {
        for (std::size_t t = 0; t < instants.size(); ++t) {
            MapValue& v = maps[t][point];
            if (steps.empty()) {
                // Only the flag changes; the value otherwise stays at its defaults, with no level
                // and poor set.
                v.samePlace = true;
                continue;
            }
            v = mapValue(steps[t], setup.linkBudgetDb);
        }
    });
    return maps;
}

}  // namespace zorb::map
