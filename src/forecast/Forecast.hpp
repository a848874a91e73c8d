// The forecast of one path and band, step by step: every active source's
// radiant samples through the path's response table.
//
// Simplifications (what the model leaves out, so that nobody reads more
// into a figure than it holds):
//  - Antennas are isotropic: the standard station's 14 dBi hold in every
//    direction, no pattern, no ground reflection.
//  - Polarisation: sin^2 alpha = 1 everywhere; no Faraday rotation.
//  - One Gaussian layer in height for all meteor speeds: the showers'
//    V_inf (vInfKmS) is not used for heights, though fast showers ablate
//    higher, where the initial-radius loss weakens VHF echoes more.
//  - Radiants are geocentric: no zenith attraction (2-3 deg for slow
//    showers such as the Geminids low in the sky) and no diurnal
//    aberration.
//  - Underdense echoes only: no overdense trails, no head echoes.
//  - No winds (no trail drift or Doppler), no refraction of the rays.
//  - A single hop, up to 2300 km; longer paths give none.
//  - No seasonal change of the sporadic background (its minimum in
//    February and maximum in July are not modelled).
//  - Time: UT1 = UTC (under 0.9 s), TDB = TT (under 2 ms).
//  - The flux from a ZHR rests on a visual collecting area of 37200 km^2
//    that is quoted, not verified; it sets the absolute rate only.
//  - Ping lengths follow the diffusion law at each band's own layer height:
//    432 against 144 MHz gives a ratio of 0.57 (0.073 s against 0.127 s,
//    sporadic, 1000 km), not the published 1/9 (SM6FHZ), which holds at
//    equal height; the 432 MHz layer lies 8 km lower, where diffusion is
//    slower, and the diffusion law itself is not verified at VHF.
// The assumptions behind the numbers, each with its reason, are in
// Assumptions.hpp.
#pragma once

#include "forecast/Radio.hpp"
#include "forecast/ResponseTable.hpp"
#include "forecast/Sources.hpp"
#include "forecast/Station.hpp"
#include "forecast/Time.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorb::forecast {

// Names the model behind every figure, for output that must say what made
// it. Bumped whenever a change moves any number.
inline constexpr const char* kForecastModelVersion =
    "zorb forecast model 9: underdense forward scatter, WGS84, one Gaussian layer (the part both see), "
    "response table 2.5 deg cut at its edges, finer at the zenith hole and the single-hop limit, s 1.5-2.4, "
    "pointing at each source's s, "
    "sporadic (v/30)^2.9 by a likelihood fit to counts, antihelion at ANT's ZHR";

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

// code and name view the source's own (text that outlives every step).
struct SourceContribution {
    std::string_view code, name;
    bool sporadic = false;
    double strength = 0;       // ZHR-equivalent at the instant
    double massIndex = 2.0;    // s, which sets how the rate follows a link budget
    double echoesPerHour = 0;
    double share = 0;          // of the step's total, 0..1
    Vec3 radiantFrame;         // the strongest sample's direction, path frame (unit vector)
    // Azimuth from the path's axis (clockwise), elevation at the midpoint:
    // worked out when asked, as most steps need it for one source only.
    Pointing radiantInPathFrame() const;
};

// A side with share 0 (nothing reflects there) holds zeros for its
// pointing and ping length: not real values, not to be shown.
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
 * poor: the level is none or below kPoorBelowLevelDb (-10 dB, one echo in
 * ten hours of the standard station); it depends on the step's level only.
 * reason says why from the geometry of the dominant source (kNone when the
 * level is not poor).
 * dominantSource: the source with the most echoes per hour at the step;
 * on a step whose level is none, the source with the largest potential
 * (its rate with the radiant at the path's best direction), from whose
 * geometry the reason is worked out.
 */
struct ForecastStep {
    Instant time;
    std::optional<double> levelDb;
    double echoesPerHour = 0;
    std::optional<double> efficiencyDb;  // rate against the best placement of the same sources, <= 0; not used for poor
    std::vector<SourceContribution> sources;  // in the order of activeSources
    int dominantSource = -1;                  // index into sources (see above), -1 if none
    // On a step whose level is none, hotSide, hotShare, sides and the
    // headings are no real values (what crumbs of rate there are, or A and
    // zeros) and are not to be shown: test levelDb first, or read them
    // through hot() below. pingLengthS is nullopt there.
    Side hotSide = kSideA;
    double hotShare = 0;
    std::array<SideForecast, 2> sides;  // A (left seen from the own station), B
    Pointing headingFromOwn, headingFromPartner;  // the hot side's
    std::optional<double> pingLengthS;  // nullopt where the level is none
    bool poor = false;
    PoorReason reason = PoorReason::kNone;
    LevelRange peakTimeRange;  // every shower at strengthLow .. strengthHigh
    LevelRange locatorRange;   // over the 4-character squares' corners; level itself otherwise
    LevelRange range;          // both together

    // The hot side's forecast, nullopt where the level is none.
    std::optional<SideForecast> hot() const {
        if (!levelDb) return std::nullopt;
        return sides[static_cast<std::size_t>(hotSide)];
    }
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
