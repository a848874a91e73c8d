// The physics forecast's cost: one response table on all cores and on one,
// one time step with every active source (and its sources alone), one day
// at 10-minute steps with its table, one day at 1-minute steps through a
// radiant's setting and rising, the default 4-character case (centre and
// corner tables, and a step through all of them), the memory of the
// tables of one path and band, and one table near the single-hop limit.

#include <benchmark/benchmark.h>

#include "forecast/Forecast.hpp"

#include <omp.h>

#include <string>
#include <vector>

namespace {

using namespace zorb::forecast;

ForecastSetup hamburgBarcelona(bool corners) {
    ForecastSetup s;
    s.own = stationFromLocator("JO53IM");
    s.partner = stationFromLocator("JN11CJ");
    s.frequencyMHz = 144;
    s.locatorUncertainty = corners;
    return s;
}

// Wall time: the table is meant to use every core.
void forecastTable(benchmark::State& state) {
    const ForecastSetup s = hamburgBarcelona(false);
    const Path path = makePath(s.own, s.partner);
    const Layer layer = layerForFrequency(s.frequencyMHz);
    const Radio radio = radioForFrequency(s.frequencyMHz);
    const int threads = state.range(0) > 0 ? static_cast<int>(state.range(0)) : omp_get_max_threads();
    for (auto _ : state) {
        ResponseTable t = ResponseTable::build(path, layer, radio, defaultResolution(), threads);
        benchmark::DoNotOptimize(t);
    }
    state.SetLabel("threads=" + std::to_string(threads));
}
BENCHMARK(forecastTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every active source on the night of the Geminid maximum: the sporadic
// sources and the showers of mid-December.
void forecastStep(benchmark::State& state) {
    const PathForecast f(hamburgBarcelona(false));
    const Instant t = instantFromUtc(2026, 12, 14, 2);
    std::size_t samples = 0;
    for (const Source& s : activeSources(t, SourceSelection{})) samples += s.samples.size();
    for (auto _ : state) {
        ForecastStep step = f.at(t, SourceSelection{});
        benchmark::DoNotOptimize(step);
    }
    state.SetLabel("samples=" + std::to_string(samples));
}
BENCHMARK(forecastStep)->Unit(benchmark::kMicrosecond);

// The same step's sources alone: what of the step is not the table's
// look-ups.
void forecastStepSources(benchmark::State& state) {
    const Instant t = instantFromUtc(2026, 12, 14, 2);
    for (auto _ : state) {
        std::vector<Source> sources = activeSources(t, SourceSelection{});
        benchmark::DoNotOptimize(sources);
    }
}
BENCHMARK(forecastStepSources)->Unit(benchmark::kMicrosecond);

void forecastDay(benchmark::State& state) {
    for (auto _ : state) {
        const PathForecast f(hamburgBarcelona(false));
        auto steps = f.span(instantFromUtc(2026, 12, 14), instantFromUtc(2026, 12, 14, 23, 50), 10, SourceSelection{});
        benchmark::DoNotOptimize(steps);
    }
}
BENCHMARK(forecastDay)->Unit(benchmark::kMillisecond)->UseRealTime();

// A day at one-minute steps through a setting and a rising edge, the
// table included: the Leonids on 17 Nov set at about 13:57 and rise at
// about 20:04 seen from the middle of 55.80N 25.42E - 62.68N 13.74E.
void forecastDayMinutesEdges(benchmark::State& state) {
    ForecastSetup s;
    s.own = stationFromLatLon(55.799, 25.415);
    s.partner = stationFromLatLon(62.683, 13.738);
    s.frequencyMHz = 144;
    s.layerHeightKm = 100;
    SourceSelection leonids;
    leonids.sporadic = false;
    leonids.allShowers = false;
    leonids.codes = {"LEO"};
    for (auto _ : state) {
        const PathForecast f(s);
        auto steps = f.span(instantFromUtc(2026, 11, 17), instantFromUtc(2026, 11, 17, 23, 59), 1, leonids);
        benchmark::DoNotOptimize(steps);
    }
}
BENCHMARK(forecastDayMinutesEdges)->Unit(benchmark::kMillisecond)->UseRealTime();

// The default setup for two 4-character locators: the centre table and
// the corner tables, all cores, and one step through all of them.
ForecastSetup squares() {
    ForecastSetup s = hamburgBarcelona(true);
    s.own = stationFromLocator("JO53");
    s.partner = stationFromLocator("JN11");
    return s;
}

void forecastTablesSquares(benchmark::State& state) {
    const ForecastSetup s = squares();
    for (auto _ : state) {
        PathForecast f(s);
        benchmark::DoNotOptimize(f);
    }
}
BENCHMARK(forecastTablesSquares)->Unit(benchmark::kMillisecond)->UseRealTime();

void forecastStepSquares(benchmark::State& state) {
    const PathForecast f(squares());
    const Instant t = instantFromUtc(2026, 12, 14, 2);
    for (auto _ : state) {
        ForecastStep step = f.at(t, SourceSelection{});
        benchmark::DoNotOptimize(step);
    }
}
BENCHMARK(forecastStepSquares)->Unit(benchmark::kMicrosecond);

// Bytes of the tables of one path and band: the path's own, and with the
// corner tables of two 4-character squares.
void forecastTableMemory(benchmark::State& state) {
    ForecastSetup s = hamburgBarcelona(true);
    s.own = stationFromLocator("JO53");
    s.partner = stationFromLocator("JN11");
    const PathForecast withCorners(s);
    const PathForecast alone(hamburgBarcelona(false));
    for (auto _ : state) benchmark::DoNotOptimize(alone.tableBytes());
    // Labels, not counters: the CSV output needs the same counters in every row.
    state.SetLabel("bytes=" + std::to_string(alone.tableBytes()) +
                   " with_corners=" + std::to_string(withCorners.tableBytes()));
}
BENCHMARK(forecastTableMemory)->Iterations(1);

// One table on one core near the single-hop limit (36N 15E - 55.5N 15E,
// 2170 km), where every cell sees only the top of the layer and the build
// takes finer cells, a longer tail and closer nodes.
void forecastTableNearLimit(benchmark::State& state) {
    const Path path = makePath(stationFromLatLon(36.0, 15.0), stationFromLatLon(55.5, 15.0));
    const Layer layer = layerForFrequency(144);
    const Radio radio = radioForFrequency(144);
    std::size_t bytes = 0;
    for (auto _ : state) {
        ResponseTable t = ResponseTable::build(path, layer, radio, defaultResolution(), 1);
        bytes = t.bytes();
        benchmark::DoNotOptimize(t);
    }
    state.SetLabel("bytes=" + std::to_string(bytes));
}
BENCHMARK(forecastTableNearLimit)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
