// The prediction engine's cost: one hourly profile (50 radiant positions),
// and the whole computation from two locators and a shower to the profile.

#include <benchmark/benchmark.h>

#include "catalogue/Catalogue.hpp"
#include "predict/Predict.hpp"
#include "shell/MathConstants.hpp"

namespace {

struct Inputs {
    zorb::StartupTables tables = zorb::loadStartupTables();
    const zorb::MathConstants& k = tables.constants;
    const zorb::ShowerCatalogue& catalogue = tables.catalogue;
    const zorb::ConstantTable& table = tables.table;
};

const Inputs& inputs() {
    static const Inputs i;
    return i;
}

void reflectionProfile(benchmark::State& state) {
    const Inputs& in = inputs();
    const zorb::PathGeometry path =
        zorb::computePathGeometry(zorb::locatorToPosition("JO40AB"), zorb::locatorToPosition("KP20AA"), in.k);
    const zorb::Radiant radiant = zorb::radiantOf(in.catalogue.at(1), in.k);
    const zorb::PredictionDate date{3, 1, 1996};
    for (auto _ : state) {
        zorb::ReflectionProfile profile = zorb::computeReflectionProfile(path, radiant, date, in.table, in.k);
        benchmark::DoNotOptimize(profile);
    }
}
BENCHMARK(reflectionProfile);

// Locators to profile, as a prediction runs after the partner is typed;
// every shower of the catalogue in turn.
void pathAndProfile(benchmark::State& state) {
    const Inputs& in = inputs();
    const zorb::GeoPosition own = zorb::locatorToPosition("JO40AB");
    int position = 1;
    for (auto _ : state) {
        const zorb::ShowerRecord& shower = in.catalogue.at(position);
        position = position % zorb::kShowerCount + 1;
        const zorb::PathGeometry path = zorb::computePathGeometry(own, zorb::locatorToPosition("KP20AA"), in.k);
        const zorb::PredictionDate date = zorb::choosePredictionDate(shower, "01-03-1996");
        const zorb::Radiant radiant = zorb::radiantOf(shower, in.k);
        zorb::ReflectionProfile profile = zorb::computeReflectionProfile(path, radiant, date, in.table, in.k);
        benchmark::DoNotOptimize(profile);
    }
}
BENCHMARK(pathAndProfile);

}  // namespace
