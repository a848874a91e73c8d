#pragma once
// What the forecast and sked commands compute before they write anything:
// the stations, one forecast per band over the requested instants (with
// the corners of 4-character squares), and the best windows.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/CivilDate.hpp"
#include "cli/TimeZone.hpp"
#include "forecast/Forecast.hpp"
#include "forecast/LinkBudget.hpp"

namespace zorb::cli {

using Seconds = std::chrono::sys_seconds;

// A station as the operator named it.
struct Place {
    forecast::Station station;
    std::string text;   // as given, normalised: "JO53IM", "41.4,2.2"
    std::string label;  // "JO53IM", "41.40N 2.20E"
    bool square = false;  // a 4-character locator
};

// Thresholds of the text bar, dB: at or above each the next glyph.
inline constexpr double kBarThresholdsDb[4] = {0.0, 5.0, 10.0, 15.0};
// " " none or below 0 dB, "░" 0, "▒" 5, "▓" 10, "█" 15 dB and above: the
// sporadic background at 144 MHz on a mid-length path mostly lies in the
// first, at 50 MHz in the third, a major shower's peak in the last.
// The level is compared as it is shown, to 0.1 dB, so that 9.996 shown as
// 10.0 has the 10 dB glyph.
const char* barGlyph(const std::optional<double>& levelDb);
// How many thresholds the shown level reaches, 0 to 4 (0 for none).
int barCells(const std::optional<double>& levelDb);

// A 4-character square leaves the answer open when the corners' levels
// spread wider than this (a factor of four in the echo count; two squares
// 200 km apart in length spread a level by about 4 dB all day), when some
// corner has none and another a level, when some is poor and another not,
// or when the hot side differs among them.
inline constexpr double kUndecidedSpreadDb = 6.0;

struct StepRow {
    Seconds utc;
    WallClock local;
    forecast::ForecastStep step;
    // Over the squares' corners and the centre (4-character locators only).
    std::optional<double> squareLowDb, squareHighDb;
    bool undecided = false;
    int leading = -1;  // index of the source with the largest share, -1 if none
    // What the own station hears while the partner transmits, with a link
    // budget given; nullopt without one.
    std::optional<double> stationEchoesPerHour;
};

struct BandForecast {
    double frequencyMHz = 0;
    forecast::Layer layer;
    std::vector<StepRow> steps;
    // The best placed radiant's reflection points per side, as offsets of
    // the heading from the own station's bearing (degrees, clockwise).
    std::optional<double> hotSpotOffsetDeg[2];
};

struct ForecastInputs {
    Place own, partner;
    std::vector<double> bandsMHz{144.0};
    std::optional<double> layerHeightKm;
    int stepMinutes = 10;
    forecast::SourceSelection selection;
    std::string sourceText = "all";
    double minElevationDeg = 0;
    // The stations' own link budget; nullopt: the standard station only.
    std::optional<forecast::LinkBudget> link;
    std::string calibrationFile;  // as given, empty without one
};

// The budget of the inputs against the standard station, dB (0 without one).
double budgetDbOf(const ForecastInputs& inputs);

// One path, every band, from `from` (included) for `count` steps.
struct ForecastRun {
    ForecastInputs inputs;
    forecast::Path path;
    std::vector<BandForecast> bands;
};

ForecastRun runForecast(const ForecastInputs& inputs, Seconds from, int stepCount, const Zone& zone);

// A whole number of hours from a full hour, with what it offers.
struct Window {
    Seconds start;
    int hours = 1;
    double echoesPerHour = 0;        // mean over its steps
    std::optional<double> stationEchoesPerHour;  // the same at the own station, with a link budget
    std::optional<double> levelDb;   // of the mean
    forecast::Side side = forecast::kSideA;
    double sideShare = 0;
    forecast::Pointing fromOwn, fromPartner;
    std::string leadingSource;
    double leadingShare = 0;
    bool undecided = false;
};

// Windows of `hours` from each full hour in [from, until - hours], best
// first: the highest mean echo rate (at the own station where a link
// budget is given), never overlapping, at most `most`, each with at least
// half its steps not poor and within 10 dB of the best.
std::vector<Window> bestWindows(const BandForecast& band, Seconds from, Seconds until, int hours, int most = 3);

inline constexpr double kWindowRangeDb = 10.0;

// One-letter code of a poor step's reason ("" when not poor).
const char* reasonCode(forecast::PoorReason reason);
std::string reasonKey(forecast::PoorReason reason);  // "radiant_near_zenith"

// UTC instant of the engine from a system time, and back.
forecast::Instant instantOf(Seconds t);

}  // namespace zorb::cli
