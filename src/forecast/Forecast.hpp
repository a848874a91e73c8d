// The forecast of one path and band, step by step: every active source's
// radiant samples through the path's response table.
#pragma once

#include "forecast/Radio.hpp"
#include "forecast/ResponseTable.hpp"
#include "forecast/Sources.hpp"
#include "forecast/Station.hpp"
#include "forecast/Time.hpp"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace zorb::forecast {

// Names the model behind every figure, for output that must say what made
// it. Bumped whenever a change moves any number.
inline constexpr const char* kForecastModelVersion =
    "zorb forecast model 1: underdense forward scatter, WGS84, one Gaussian layer, "
    "response table 2.5 deg, s 1.5-2.4";

struct ForecastSetup {
    Station own, partner;
    double frequencyMHz = 144.0;
    std::optional<double> layerHeightKm;  // overrides the band's h0
    std::optional<double> layerSigmaKm;   // overrides the assumed spread
    bool locatorUncertainty = true;       // corner tables for 4-character locators
    int threads = 0;                      // 0: all the machine has
    TableResolution resolution = defaultResolution();
};

// Why a level is poor, or none.
enum class PoorReason {
    kNone,
    kRadiantBelowHorizon,
    kRadiantNearZenith,
    kRadiantAlongPath,
    kBeyondSingleHop,
    kNoCommonVolume,
    kNoActiveSource,
};
// "radiant below the horizon at the reflection points", ...; "" for kNone.
const char* poorReasonText(PoorReason reason);

// A level range in dB; a bound is nullopt where the level is none.
struct LevelRange {
    std::optional<double> lowDb, highDb;
};

struct SourceContribution {
    std::string code, name;
    bool sporadic = false;
    double strength = 0;       // ZHR-equivalent at the instant
    double echoesPerHour = 0;
    double share = 0;          // of the step's total, 0..1
    Pointing radiantInPathFrame;  // azimuth from the path's axis (clockwise), elevation at the midpoint
};

struct SideForecast {
    double share = 0;            // of the step's total, 0..1
    Pointing fromOwn, fromPartner;  // where to point for this side
    double pingLengthS = 0;      // mean underdense decay time (power e-folding)
};

/*
 * One time step.
 *
 * levelDb: 10 log10 of the expected echoes per hour above the standard
 * station's threshold (400 W, 14 dBi at both ends, -130 dBm; isotropic
 * patterns), i.e. dB against one echo per hour of that station. The same
 * reference for every path, band and night. nullopt ("none") where nothing
 * reflects (below 1e-6 per hour, or 40 dB below the best placement of the
 * same sources), never minus infinity.
 * poor: the level is none, or the sources give less than a thirtieth (-15 dB) of what
 * they would give with each radiant at the path's best direction; reason
 * says why (kNone when the level is not poor).
 */
struct ForecastStep {
    Instant time;
    std::optional<double> levelDb;
    double echoesPerHour = 0;
    std::optional<double> efficiencyDb;  // rate against the best placement, <= 0
    std::vector<SourceContribution> sources;  // in the order of activeSources
    int dominantSource = -1;                  // index into sources, -1 if none
    Side hotSide = kSideA;
    double hotShare = 0;
    std::array<SideForecast, 2> sides;  // A (left seen from the own station), B
    Pointing headingFromOwn, headingFromPartner;  // the hot side's
    std::optional<double> pingLengthS;
    bool poor = false;
    PoorReason reason = PoorReason::kNone;
    LevelRange peakTimeRange;  // every shower at strengthLow .. strengthHigh
    LevelRange locatorRange;   // over the 4-character squares' corners; level itself otherwise
    LevelRange range;          // both together
};

class PathForecast {
public:
    // Builds the response tables (the path's and, for 4-character
    // locators, those of the squares' corners). Throws
    // std::invalid_argument for a bad frequency, layer or table
    // resolution.
    explicit PathForecast(const ForecastSetup& setup);

    // The step at t for the selected sources (activeSources).
    ForecastStep at(Instant t, const SourceSelection& selection) const;

    // Steps from `from` to `to` (both included when on the step),
    // stepMinutes 1 to 60. Throws std::invalid_argument for another step,
    // `to` before `from`, or more than 100000 steps.
    std::vector<ForecastStep> span(Instant from, Instant to, double stepMinutes,
                                   const SourceSelection& selection) const;

    // The step for given sources and Earth orientation (pure).
    ForecastStep evaluate(Instant t, const std::vector<Source>& sources, const Mat3& celestialToTerrestrial) const;

    const Path& path() const { return path_; }
    const Layer& layer() const { return layer_; }
    const Radio& radio() const { return radio_; }
    const ResponseTable& table() const { return table_; }
    bool beyondSingleHop() const { return beyondSingleHop_; }
    // Memory of all tables of this path and band, bytes.
    std::size_t tableBytes() const;

private:
    struct Corner {
        Path path;
        ResponseTable table;
    };
    Path path_;
    Layer layer_;
    Radio radio_;
    ResponseTable table_;
    std::vector<Corner> corners_;
    bool beyondSingleHop_ = false;
};

}  // namespace zorb::forecast
