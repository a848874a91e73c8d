// The map's cost per square: one path's coarse table on one core (the map
// builds one per square, each on its own thread), against the issue's
// budget of about 25 ms a square; the night's hours read from it; and the
// map's agreement with the single-path forecast on 20 squares of each of
// three maps (seconds of full tables, too slow for the tests, which check
// fewer).

#include <benchmark/benchmark.h>

#include "cli/ForecastModel.hpp"
#include "map/Grid.hpp"
#include "map/Map.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

namespace {

using namespace zorb::forecast;

void mapSquareTable(benchmark::State& state) {
    const Path path = makePath(stationFromLocator("JO53IM"), stationFromLocator("JN11CJ"));
    const Layer layer = layerForFrequency(144);
    const Radio radio = radioForFrequency(144);
    for (auto _ : state) {
        ResponseTable t = ResponseTable::build(path, layer, radio, zorb::map::mapResolution(), 1);
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(mapSquareTable)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a square costs besides its table: the 24 hours of a night read
// from a built table, the sources and the Earth's orientation made once
// per hour for every square as the map does. A night's map is its tables
// and about this times the squares.
void mapSquareNight(benchmark::State& state) {
    ForecastSetup s;
    s.own = stationFromLocator("JO53IM");
    s.partner = stationFromLocator("JN11CJ");
    s.locatorUncertainty = false;
    s.threads = 1;
    s.resolution = zorb::map::mapResolution();
    const PathForecast engine(s);
    std::vector<Instant> hours;
    std::vector<std::vector<Source>> sources;
    std::vector<Mat3> rotations;
    for (int h = 0; h < 24; ++h) {
        hours.push_back(zorb::cli::instantOf(std::chrono::sys_days{std::chrono::year{2026} / 12 / 13} + std::chrono::hours{11 + h}));
        sources.push_back(activeSources(hours.back(), SourceSelection{}));
        rotations.push_back(celestialToTerrestrial(hours.back()));
    }
    for (auto _ : state)
        for (std::size_t h = 0; h < hours.size(); ++h) {
            ForecastStep step = engine.evaluate(hours[h], sources[h], rotations[h]);
            benchmark::DoNotOptimize(step);
        }
}
BENCHMARK(mapSquareNight)->Unit(benchmark::kMicrosecond);

// The largest level difference (dB), the largest among the poor levels
// below -30 dB, and the squares whose hot side differs where one side
// holds 70 %, as counters.
void mapAgreement(benchmark::State& state) {
    using namespace std::chrono;
    struct Case {
        const char* own;
        double mhz;
        sys_seconds at;
        bool sporadicOnly;
    };
    const Case cases[] = {
        {"JO53IM", 144.0, sys_days{year{2026} / 12 / 14} + hours{2}, false},
        {"IO91WM", 50.0, sys_days{year{2026} / 7 / 15} + hours{2}, true},
        {"JN58", 144.0, sys_days{year{2026} / 1 / 4} + hours{6}, false},
    };
    double worst = 0, worstDeep = 0;
    int sides = 0, compared = 0;
    for (auto _ : state) {
        for (const Case& c : cases) {
            const Station own = stationFromLocator(c.own);
            const std::vector<zorb::map::GridPoint> grid = zorb::map::squareGrid(own);
            std::mt19937 rng(20);
            std::vector<GeoPoint> points;
            while (points.size() < 20) {
                const zorb::map::GridPoint& g = grid[rng() % grid.size()];
                if (g.distanceKm >= zorb::map::kSamePlaceKm) points.push_back(g.position);
            }
            zorb::map::MapSetup setup;
            setup.own = own;
            setup.frequencyMHz = c.mhz;
            if (c.sporadicOnly) setup.selection = {.sporadic = true, .allShowers = false, .codes = {}, .holdAtPeak = false};
            const auto map = zorb::map::computeMaps(setup, points, {zorb::cli::instantOf(c.at)}).front();
            for (std::size_t i = 0; i < points.size(); ++i) {
                zorb::cli::ForecastInputs in;
                in.own.station = own;
                in.partner.station = stationFromLatLon(points[i].latitudeDeg, points[i].longitudeDeg);
                in.bandsMHz = {c.mhz};
                in.selection = setup.selection;
                const ForecastStep s = zorb::cli::runForecast(in, c.at, 1, std::nullopt).bands.front().steps.front().step;
                if (!s.levelDb || !map[i].levelDb) {
                    if (s.levelDb.has_value() != map[i].levelDb.has_value()) ++sides;
                    continue;
                }
                ++compared;
                const double d = std::abs(*map[i].levelDb - *s.levelDb);
                worst = std::max(worst, d);
                if (*s.levelDb < -30.0) worstDeep = std::max(worstDeep, d);
                if (s.hotShare >= 0.7 && s.hotSide != map[i].hotSide) ++sides;
            }
        }
    }
    state.counters["worst_db"] = worst;
    state.counters["worst_below_minus30_db"] = worstDeep;
    state.counters["side_or_none_differs"] = sides;
    state.counters["levels_compared"] = compared;
}
BENCHMARK(mapAgreement)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
