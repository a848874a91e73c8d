// Per-step forecast: sources through the response table, levels, shares,
// hot side, pointing, ping length, reasons and uncertainty.
#include "forecast/Forecast.hpp"

#include "forecast/Assumptions.hpp"
#include "forecast/Constants.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zorb::forecast {

using constant::kDegToRad;
using constant::kRadToDeg;

namespace {

constexpr double kM2PerKm2 = 1e6;

// The level of a rate, none below the absolute floor or far below the
// best placement of the same sources (bestPerHour).
std::optional<double> levelOf(double echoesPerHour, double bestPerHour) {
    if (!(echoesPerHour >= assumption::kNoneBelowEchoesPerHour)) return std::nullopt;
    if (10.0 * std::log10(echoesPerHour / bestPerHour) < assumption::kNoneBelowEfficiencyDb) return std::nullopt;
    return 10.0 * std::log10(echoesPerHour);
}

std::optional<double> lower(std::optional<double> a, std::optional<double> b) {
    if (!a || !b) return std::nullopt;
    return std::min(*a, *b);
}
std::optional<double> higher(std::optional<double> a, std::optional<double> b) {
    if (!a) return b;
    if (!b) return a;
    return std::max(*a, *b);
}

// Below the table's lowest elevation every look-up reads zero, so a
// sample there needs none. The margin lies far above the error of the
// table's own angles (1e-8 deg): no sample it would read is skipped.
constexpr double kBelowTableMarginDeg = 1e-6;
const double kBelowTableZ = std::sin((assumption::kTableLowestElevationDeg - kBelowTableMarginDeg) * kDegToRad);

// Echoes per hour per unit of ZHR-equivalent and m^2 of table weight.
double fluxScale() { return 1.0 / (assumption::kVisualCollectingAreaKm2 * kM2PerKm2); }

// The rotation from J2000 straight into the path frame: the frame's axes
// as rows after the Earth's orientation.
Mat3 celestialToPathFrame(const Path& path, const Mat3& rotation) {
    Mat3 m;
    const Vec3 axes[3] = {path.axisX, path.axisY, path.axisZ};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const Vec3 column{rotation.m[0][j], rotation.m[1][j], rotation.m[2][j]};
            m.m[i][j] = dot(axes[i], column);
        }
    }
    return m;
}

// m * v, with SSE2 its first two rows side by side, each lane the scalar
// product's operations in its order: the same values.
Vec3 rotate(const Mat3& m, const Vec3& v) {
#if defined(__SSE2__)
    const __m128d x = _mm_set1_pd(v.x), y = _mm_set1_pd(v.y), z = _mm_set1_pd(v.z);
    const __m128d xy = _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_set_pd(m.m[1][0], m.m[0][0]), x),
                                             _mm_mul_pd(_mm_set_pd(m.m[1][1], m.m[0][1]), y)),
                                  _mm_mul_pd(_mm_set_pd(m.m[1][2], m.m[0][2]), z));
    Vec3 out;
    _mm_storel_pd(&out.x, xy);
    _mm_storeh_pd(&out.y, xy);
    out.z = m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z;
    return out;
#else
    return m * v;
#endif
}

// What a table gives for a mass index, kept for the next source: the six
// sporadic sources share one s.
template <typename Value, Value (ResponseTable::*of)(double) const>
class KeptPerMassIndex {
public:
    explicit KeptPerMassIndex(const ResponseTable& table) : table_(table) {}
    const Value& at(double massIndex) {
        if (!(massIndex == massIndex_)) {
            massIndex_ = massIndex;
            value_ = (table_.*of)(massIndex);
        }
        return value_;
    }

private:
    const ResponseTable& table_;
    double massIndex_ = std::numeric_limits<double>::quiet_NaN();
    Value value_{};
};
using BestWeight = KeptPerMassIndex<double, &ResponseTable::bestTotalM2>;
using Reading = KeptPerMassIndex<ResponseTable::MassReading, &ResponseTable::readingFor>;

struct Totals {
    double rate = 0, low = 0, high = 0;
    double best = 0, bestLow = 0, bestHigh = 0;  // the same sources at this table's best direction
};

// Total rates of all sources through one table, at their strength and
// its bounds, and their best placement in the same table (for its none
// rule).
Totals totalsThrough(const Path& path, const ResponseTable& table, const std::vector<Source>& sources,
                     const Mat3& rotation) {
    Totals t;
    const Mat3 toFrame = celestialToPathFrame(path, rotation);
    BestWeight best(table);
    Reading readings(table);
    for (const Source& s : sources) {
        double sum = 0;
        const ResponseTable::MassReading& reading = readings.at(s.massIndex);
        for (const RadiantSample& k : s.samples) {
            const Vec3 d = rotate(toFrame, k.directionJ2000);
            if (!(d.z < kBelowTableZ)) sum += k.share * table.totalAt(d, reading);
        }
        t.rate += s.strength * sum;
        t.low += s.strengthLow * sum;
        t.high += s.strengthHigh * sum;
        const double bestM2 = best.at(s.massIndex);
        t.best += s.strength * bestM2;
        t.bestLow += s.strengthLow * bestM2;
        t.bestHigh += s.strengthHigh * bestM2;
    }
    for (double* x : {&t.rate, &t.low, &t.high, &t.best, &t.bestLow, &t.bestHigh}) *x *= fluxScale();
    return t;
}

// The corner tables bound a level, which a coarser layer grid serves
// within a few tenths of a dB: the grid, circle and normal steps times
// kCornerResolutionFactor, held within the allowed range; the radiant
// nodes stay those of the centre.
TableResolution cornerResolution(const TableResolution& centre) {
    const double f = assumption::kCornerResolutionFactor;
    TableResolution r = centre;
    r.gridStepKm = std::min(r.gridStepKm * f, assumption::kTableMaxGridStepKm);
    r.circleStepDeg = std::min(r.circleStepDeg * f, assumption::kTableMaxCircleStepDeg);
    r.normalStepDeg = std::min(r.normalStepDeg * f, assumption::kTableMaxNormalStepDeg);
    return r;
}

PoorReason classify(const Pointing& radiant) {
    const double el = radiant.elevationDeg;
    const double fromAxis = std::abs(std::asin(std::abs(std::sin(radiant.azimuthDeg * kDegToRad)))) * kRadToDeg;
    if (el < assumption::kReasonHorizonElevationDeg) return PoorReason::kRadiantBelowHorizon;
    if (el > assumption::kReasonZenithElevationDeg) return PoorReason::kRadiantNearZenith;
    if (fromAxis < assumption::kReasonAlongPathDeg) return PoorReason::kRadiantAlongPath;
    // None clear-cut: the nearest of the three by its margin.
    const double horizon = el - assumption::kReasonHorizonElevationDeg;
    const double zenith = assumption::kReasonZenithElevationDeg - el;
    const double along = fromAxis - assumption::kReasonAlongPathDeg;
    if (horizon <= zenith && horizon <= along) return PoorReason::kRadiantBelowHorizon;
    return zenith <= along ? PoorReason::kRadiantNearZenith : PoorReason::kRadiantAlongPath;
}

// The azimuth of (x, y) in [0, 360) degrees, as fmod(atan2 + 360, 360):
// that sum lies within [180, 540], where taking one turn off is exact.
double azimuthDeg(double y, double x) {
    const double a = std::atan2(y, x) * kRadToDeg + 360.0;
    return a >= 360.0 ? a - 360.0 : a;
}

Pointing frameAngles(const Vec3& d) {
    double az = std::atan2(-d.y, d.x) * kRadToDeg;
    if (az < 0) az += 360.0;
    return {az, std::asin(std::clamp(d.z, -1.0, 1.0)) * kRadToDeg};
}

}  // namespace

Pointing SourceContribution::radiantInPathFrame() const { return frameAngles(radiantFrame); }

const char* poorReasonText(PoorReason reason) {
    switch (reason) {
    case PoorReason::kNone: return "";
    case PoorReason::kRadiantBelowHorizon: return "radiant below the horizon at the reflection points";
    case PoorReason::kRadiantNearZenith: return "radiant near the zenith of the midpoint";
    case PoorReason::kRadiantAlongPath: return "radiant along the path";
    case PoorReason::kBeyondSingleHop: return "path beyond the single-hop limit";
    case PoorReason::kNoCommonVolume: return "no common volume";
    case PoorReason::kNoActiveSource: return "no active source";
    }
    return "";
}

PathForecast::PathForecast(const ForecastSetup& setup) {
    radio_ = radioForFrequency(setup.frequencyMHz);
    layer_ = layerForFrequency(setup.frequencyMHz);
    if (setup.layerHeightKm || setup.layerSigmaKm)
        layer_ = layerAtHeight(setup.layerHeightKm.value_or(layer_.heightKm), setup.layerSigmaKm.value_or(-1));
    path_ = makePath(setup.own, setup.partner);
    beyondSingleHop_ = path_.distanceKm > assumption::kSingleHopLimitKm;
    if (beyondSingleHop_) return;
    table_ = ResponseTable::build(path_, layer_, radio_, setup.resolution, setup.threads);
    if (!setup.locatorUncertainty) return;

    // Corners of 4-character squares: with both such, the four diagonal
    // pairs (the longest, shortest and both turned paths); with one, its
    // four corners against the other's centre.
    const bool ownSquare = setup.own.locator.size() == 4, partnerSquare = setup.partner.locator.size() == 4;
    if (!ownSquare && !partnerSquare) return;
    const std::vector<GeoPoint> ownCorners = locatorCorners(setup.own.locator);
    const std::vector<GeoPoint> partnerCorners = locatorCorners(setup.partner.locator);
    for (std::size_t i = 0; i < 4; ++i) {
        Station a = setup.own, b = setup.partner;
        if (ownSquare)
            a = stationFromLatLon(ownCorners[i].latitudeDeg, ownCorners[i].longitudeDeg, a.heightM, a.minElevationDeg);
        if (partnerSquare) {
            const GeoPoint c = partnerCorners[ownSquare ? (i + 2) % 4 : i];
            b = stationFromLatLon(c.latitudeDeg, c.longitudeDeg, b.heightM, b.minElevationDeg);
        }
        Corner corner;
        corner.path = makePath(a, b);
        if (corner.path.distanceKm <= assumption::kSingleHopLimitKm)
            corner.table = ResponseTable::build(corner.path, layer_, radio_, cornerResolution(setup.resolution),
                                                setup.threads, TableContent::kLevelsOnly);
        corners_.push_back(std::move(corner));
    }
}

std::size_t PathForecast::tableBytes() const {
    std::size_t bytes = table_.bytes();
    for (const Corner& c : corners_) bytes += c.table.bytes();
    return bytes;
}

ForecastStep PathForecast::evaluate(Instant t, const std::vector<Source>& sources, const Mat3& rotation) const {
    ForecastStep step;
    step.time = t;
    step.sources.reserve(sources.size());
    if (beyondSingleHop_ || table_.empty()) {
        step.poor = true;
        step.reason = beyondSingleHop_ ? PoorReason::kBeyondSingleHop : PoorReason::kNoCommonVolume;
        return step;
    }

    const double scale = fluxScale();
    const Mat3 toFrame = celestialToPathFrame(path_, rotation);
    double side[2] = {0, 0};
    double ownC[2] = {0, 0}, ownS[2] = {0, 0}, ownE[2] = {0, 0};
    double partC[2] = {0, 0}, partS[2] = {0, 0}, partE[2] = {0, 0}, ping[2] = {0, 0};
#if defined(__SSE2__)
    // The same sums two to a register, in the order of the means and the
    // side's own last: each lane adds as its scalar sum would.
    __m128d sums[2][4];
    for (auto& a : sums)
        for (__m128d& v : a) v = _mm_setzero_pd();
#endif
    BestWeight bestWeight(table_);
    Reading readings(table_);
    double best = 0, bestLow = 0, bestHigh = 0, low = 0, high = 0, bestPotential = -1, bestContribution = 0;
    int strongestPotential = -1;
    for (const Source& s : sources) {
        step.sources.emplace_back();
        SourceContribution& c = step.sources.back();
        c.code = s.code;
        c.name = s.name;
        c.sporadic = s.sporadic;
        c.strength = s.strength;
        c.massIndex = s.massIndex;
        double sum = 0, strongestSample = -1;
        const ResponseTable::MassReading& reading = readings.at(s.massIndex);
        // The samples above the table's lowest elevation, looked up
        // together: zero on both sides adds nothing to any sum. Their room
        // is kept per thread: setting up its 2 KB of values afresh for
        // every source cost a step 7 per cent.
        thread_local std::array<Vec3, RadiantSamples::kCapacity> directions;
        thread_local std::array<std::array<SideSums, 2>, RadiantSamples::kCapacity> found;
        std::array<const RadiantSample*, RadiantSamples::kCapacity> looked;
        std::size_t count = 0;
        for (const RadiantSample& k : s.samples) {
            const Vec3 d = rotate(toFrame, k.directionJ2000);
            if (k.share > strongestSample) {
                strongestSample = k.share;
                c.radiantFrame = d;
            }
            if (d.z < kBelowTableZ) continue;
            directions[count] = d;
            looked[count++] = &k;
        }
        table_.sumsAtMany(directions.data(), count, reading, found.data());
        for (std::size_t n = 0; n < count; ++n) {
            const RadiantSample& k = *looked[n];
            const std::array<SideSums, 2>& r = found[n];
            const double total = r[0].weightM2 + r[1].weightM2;
            sum += k.share * total;
            const double w = s.strength * k.share * scale;
            for (int i = 0; i < 2; ++i) {
                const SideSums& sr = r[static_cast<std::size_t>(i)];
                const double x = w * sr.weightM2;
                if (x <= 0) continue;
#if defined(__SSE2__)
                const __m128d vx = _mm_set1_pd(x);
                __m128d* a = sums[i];
                a[0] = _mm_add_pd(a[0], _mm_mul_pd(vx, _mm_loadu_pd(sr.means)));
                a[1] = _mm_add_pd(a[1], _mm_mul_pd(vx, _mm_loadu_pd(sr.means + 2)));
                a[2] = _mm_add_pd(a[2], _mm_mul_pd(vx, _mm_loadu_pd(sr.means + 4)));
                a[3] = _mm_add_pd(a[3], _mm_mul_pd(vx, _mm_set_pd(1.0, sr.means[6])));  // x times 1 is x
#else
                side[i] += x;
                ownC[i] += x * sr.means[0];
                ownS[i] += x * sr.means[1];
                ownE[i] += x * sr.means[2];
                partC[i] += x * sr.means[3];
                partS[i] += x * sr.means[4];
                partE[i] += x * sr.means[5];
                ping[i] += x * sr.means[6];
#endif
            }
        }
        c.echoesPerHour = s.strength * sum * scale;
        low += s.strengthLow * sum * scale;
        high += s.strengthHigh * sum * scale;
        const double bestM2 = bestWeight.at(s.massIndex) * scale;
        const double potential = s.strength * bestM2;
        best += potential;
        bestLow += s.strengthLow * bestM2;
        bestHigh += s.strengthHigh * bestM2;
        if (potential > bestPotential && s.strength > 0) {
            bestPotential = potential;
            strongestPotential = static_cast<int>(step.sources.size()) - 1;
        }
        if (c.echoesPerHour > bestContribution) {
            bestContribution = c.echoesPerHour;
            step.dominantSource = static_cast<int>(step.sources.size()) - 1;
        }
    }
#if defined(__SSE2__)
    for (int i = 0; i < 2; ++i) {
        double v[8];
        for (int j = 0; j < 4; ++j) _mm_storeu_pd(v + 2 * j, sums[i][j]);
        ownC[i] = v[0], ownS[i] = v[1], ownE[i] = v[2], partC[i] = v[3];
        partS[i] = v[4], partE[i] = v[5], ping[i] = v[6], side[i] = v[7];
    }
#endif
    const double rate = side[0] + side[1];
    step.echoesPerHour = rate;
    step.levelDb = levelOf(rate, best);
    // A none step has no contribution to speak of: its leading source is
    // the one that could give most, whose geometry says why it gives none.
    if (!step.levelDb || step.dominantSource < 0) step.dominantSource = strongestPotential;
    for (SourceContribution& c : step.sources) c.share = rate > 0 ? c.echoesPerHour / rate : 0;
    for (int i = 0; i < 2; ++i) {
        SideForecast& out = step.sides[static_cast<std::size_t>(i)];
        if (side[i] <= 0) continue;
        out.share = side[i] / rate;
        out.fromOwn = {azimuthDeg(ownS[i], ownC[i]), ownE[i] / side[i]};
        out.fromPartner = {azimuthDeg(partS[i], partC[i]), partE[i] / side[i]};
        out.pingLengthS = ping[i] / side[i];
    }
    step.hotSide = side[1] > side[0] ? kSideB : kSideA;
    step.hotShare = step.sides[static_cast<std::size_t>(step.hotSide)].share;
    step.headingFromOwn = step.sides[static_cast<std::size_t>(step.hotSide)].fromOwn;
    step.headingFromPartner = step.sides[static_cast<std::size_t>(step.hotSide)].fromPartner;
    if (rate > 0 && step.levelDb) step.pingLengthS = (ping[0] + ping[1]) / rate;

    if (best > 0 && rate > 0) step.efficiencyDb = 10.0 * std::log10(rate / best);
    if (step.dominantSource < 0) {
        step.poor = true;
        step.reason = PoorReason::kNoActiveSource;
    } else if (!step.levelDb || *step.levelDb < assumption::kPoorBelowLevelDb) {
        step.poor = true;
        step.reason = classify(step.sources[static_cast<std::size_t>(step.dominantSource)].radiantInPathFrame());
    }

    // Uncertainty: the peak time through the strength bounds, the squares
    // through the corner tables.
    step.peakTimeRange = {levelOf(low, bestLow), levelOf(high, bestHigh)};
    step.locatorRange = {step.levelDb, step.levelDb};
    step.range = step.peakTimeRange;
    for (const Corner& corner : corners_) {
        const Totals c = totalsThrough(corner.path, corner.table, sources, rotation);
        step.locatorRange.lowDb = lower(step.locatorRange.lowDb, levelOf(c.rate, c.best));
        step.locatorRange.highDb = higher(step.locatorRange.highDb, levelOf(c.rate, c.best));
        step.range.lowDb = lower(step.range.lowDb, levelOf(c.low, c.bestLow));
        step.range.highDb = higher(step.range.highDb, levelOf(c.high, c.bestHigh));
    }
    return step;
}

ForecastStep PathForecast::at(Instant t, const SourceSelection& selection) const {
    if (beyondSingleHop_ || table_.empty()) return evaluate(t, {}, Mat3{});
    // The sources' room kept per thread from step to step, so that the
    // steps of a span do not allocate it each time.
    thread_local std::vector<Source> sources;
    activeSources(t, selection, sources);
    return evaluate(t, sources, celestialToTerrestrial(t));
}

std::vector<ForecastStep> PathForecast::span(Instant from, Instant to, double stepMinutes,
                                             const SourceSelection& selection) const {
    if (!(stepMinutes >= 1.0 && stepMinutes <= 60.0)) throw std::invalid_argument("step outside 1 to 60 minutes");
    const double minutes = minutesBetween(from, to);
    if (!(minutes >= 0)) throw std::invalid_argument("span ends before it starts");
    const double count = std::floor(minutes / stepMinutes + 1e-9) + 1;
    if (count > assumption::kMaxForecastSteps) throw std::invalid_argument("more than 100000 steps");
    std::vector<ForecastStep> steps;
    steps.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < static_cast<int>(count); ++i) steps.push_back(at(addMinutes(from, i * stepMinutes), selection));
    return steps;
}

}  // namespace zorb::forecast
