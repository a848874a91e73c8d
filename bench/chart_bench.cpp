// What drawing a chart costs once the forecast is done: one day (two bands,
// 10-minute steps) and a year's map (366 days), in each format, through the
// plugin as the program calls it (the font set up for every chart). The
// plugin's loading is timed by tools/measure from the outside.

#include <benchmark/benchmark.h>

#include <chrono>

#include "cli/Charts.hpp"

namespace {

using namespace zorb;
using namespace zorb::cli;

ForecastDocument document(const CivilDate& from, const CivilDate& to, std::vector<double> bands, int stepMinutes) {
    ForecastInputs in;
    in.own.station = forecast::stationFromLocator("JO53IM");
    in.own.text = in.own.label = "JO53IM";
    in.partner.station = forecast::stationFromLocator("JN11CJ");
    in.partner.text = in.partner.label = "JN11CJ";
    in.bandsMHz = std::move(bands);
    in.stepMinutes = stepMinutes;
    ForecastDocument d;
    d.from = from;
    d.to = to;
    d.span = daysOf(from) != daysOf(to);
    d.zone = std::string("UTC");
    const Seconds start{daysOf(from)};
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(Seconds{daysOf(to)} + std::chrono::days(1) - start).count();
    d.run = runForecast(in, start, static_cast<int>(minutes / stepMinutes) + (d.span ? 0 : 1), d.zone);
    return d;
}

const OutputFormat kFormats[] = {OutputFormat::Png, OutputFormat::Svg, OutputFormat::Pdf};

void chartDay(benchmark::State& state) {
    static const ForecastDocument d = document({2026, 1, 4}, {2026, 1, 4}, {50, 144}, 10);
    const OutputFormat format = kFormats[state.range(0)];
    for (auto _ : state) benchmark::DoNotOptimize(renderForecastChart(d, format));
    state.SetLabel(formatName(format));
}
BENCHMARK(chartDay)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void chartYear(benchmark::State& state) {
    static const ForecastDocument d = document({2028, 1, 1}, {2028, 12, 31}, {144}, 60);
    const OutputFormat format = kFormats[state.range(0)];
    for (auto _ : state) benchmark::DoNotOptimize(renderForecastChart(d, format));
    state.SetLabel(formatName(format));
}
BENCHMARK(chartYear)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
