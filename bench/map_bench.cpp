// The map's cost per square: one path's coarse table on one core (the map
// builds one per square, each on its own thread), against the issue's
// budget of about 25 ms a square.

#include <benchmark/benchmark.h>

#include "map/Map.hpp"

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

}  // namespace
