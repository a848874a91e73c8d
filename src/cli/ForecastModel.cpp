/*
 * Turns two places, a set of bands and a start time into forecast rows, and picks the best hours
 * out of them. For each band runForecast builds one centre engine and, where an end is a
 * 4-character square, up to four corner engines; it then evaluates them at each instant and merges
 * the results into one StepRow. All bands share one list of instants, so a row index means the
 * same time in each. bestWindows works afterwards on one band's finished rows. The small functions
 * between them turn levels and reasons into the glyphs, codes and keys the writers print.
 */
#include "cli/ForecastModel.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "forecast/Assumptions.hpp"
#include "forecast/Constants.hpp"

namespace zorb::cli {

using namespace forecast;

namespace {

// Julian date of 1970-01-01 00:00 UTC; the half is there because Julian days begin at noon.
constexpr double kUnixEpochJd = 2440587.5;

// The corners' stations, paired as the engine pairs them: with both ends
// 4-character squares, the diagonal pairs; with one, its corners against
// the other end. Pairs closer than the engine's minimum are left out.
std::vector<std::pair<Station, Station>> cornerPairs(const Place& own, const Place& partner) {
    std::vector<std::pair<Station, Station>> pairs;
    // With two exact places there are no corner engines, and runForecast then leaves the rows'
    // square range empty and undecided false.
    if (!own.square && !partner.square) return pairs;
    const std::vector<GeoPoint> a = locatorCorners(own.station.locator), b = locatorCorners(partner.station.locator);
    for (std::size_t i = 0; i < 4; ++i) {
        Station x = own.station, y = partner.station;
        // Only the position moves to the corner; the height and the lowest elevation stay those of
        // the named station.
        if (own.square) x = stationFromLatLon(a[i].latitudeDeg, a[i].longitudeDeg, x.heightM, x.minElevationDeg);
        if (partner.square) {
            // With two squares, corner 0 meets corner 2, 1 meets 3, 2 meets 0 and 3 meets 1. These
            // are diagonals only while locatorCorners lists the corners in order around the
            // square.
            const GeoPoint c = b[own.square ? (i + 2) % 4 : i];
            y = stationFromLatLon(c.latitudeDeg, c.longitudeDeg, y.heightM, y.minElevationDeg);
        }
        // Squares that touch put two corners on one point: that pair bounds
        // nothing and the engine refuses it, so it is left out.
        try {
            (void)makePath(x, y);
        } catch (const std::invalid_argument&) {
            // The result may therefore hold fewer than four pairs, or none at all.
            continue;
        }
        pairs.emplace_back(x, y);
    }
    return pairs;
}

// The pointing of the best placed radiant on each side, over the table's
// directions above the midpoint's horizon.
void findHotSpots(const PathForecast& forecast, BandForecast& band) {
    // Without a table both offsets stay nullopt, and the text header leaves the hot spots out.
    if (forecast.table().empty()) return;
    // Starting at 0 with a strict comparison means a side that never gets a positive weight keeps
    // nullopt, and that the first of several equal directions wins.
    double best[2] = {0, 0};
    // The 2-degree grid makes 45 elevations times 180 azimuths, 8100 lookups per band. Elevation
    // 90 is left out, where every azimuth is the same point.
    for (int el = 0; el <= 88; el += 2) {
        for (int az = 0; az < 360; az += 2) {
            const Response r = forecast.table().at(fromAzimuthElevation(az, el), assumption::kSporadicMassIndex);
            for (int side = 0; side < 2; ++side) {
                const SideResponse& s = r.side[static_cast<std::size_t>(side)];
                if (s.weightM2 > best[side]) {
                    best[side] = s.weightM2;
                    // The wrap matters around north: a heading of 10 against a bearing of 350
                    // differs by -340, which is 20 degrees clockwise.
                    band.hotSpotOffsetDeg[side] = constant::wrap180Deg(s.fromOwn.azimuthDeg - forecast.path().azimuthFromOwnDeg);
                }
            }
        }
    }
}

}  // namespace

// Day and fraction are kept apart for precision: a double near 2.46 million days resolves only
// about 40 microseconds, while the fraction alone is far finer.
Instant instantOf(Seconds t) {
    const long long seconds = t.time_since_epoch().count();
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    // C++ division truncates toward zero, so times before 1970 need a borrow: -1 s gives day 0 and
    // rest -1, which becomes day -1 and rest 86399.
    if (rest < 0) rest += 86400, --days;
    return {kUnixEpochJd + static_cast<double>(days), static_cast<double>(rest) / 86400.0};
}

int barCells(const std::optional<double>& levelDb) {
    int cells = 0;
    if (!levelDb) return cells;
    // So 9.96 counts as 10.0 and fills three cells, while 9.94 counts as 9.9 and fills two. A
    // level of -0.04 rounds to zero and fills one.
    const double shown = std::round(*levelDb * 10.0) / 10.0;
    while (cells < 4 && shown >= kBarThresholdsDb[cells]) ++cells;
    return cells;
}

const char* barGlyph(const std::optional<double>& levelDb) {
    // Indexed by barCells, so there must be one glyph more than there are thresholds.
    static const char* const glyphs[] = {" ", "░", "▒", "▓", "█"};
    return glyphs[barCells(levelDb)];
}

// The switch has no default, so a compiler that checks enum switches can point out a new reason;
// the last return only serves values outside the enum.
const char* reasonCode(PoorReason reason) {
    switch (reason) {
        case PoorReason::kNone: return "";
        case PoorReason::kRadiantBelowHorizon: return "H";
        case PoorReason::kRadiantNearZenith: return "Z";
        case PoorReason::kRadiantAlongPath: return "P";
        case PoorReason::kBeyondSingleHop: return "D";
        case PoorReason::kNoCommonVolume: return "V";
        case PoorReason::kNoActiveSource: return "S";
    }
    return "";
}

std::string reasonKey(PoorReason reason) {
    switch (reason) {
        case PoorReason::kNone: return "";
        case PoorReason::kRadiantBelowHorizon: return "radiant_below_horizon";
        case PoorReason::kRadiantNearZenith: return "radiant_near_zenith";
        case PoorReason::kRadiantAlongPath: return "radiant_along_path";
        case PoorReason::kBeyondSingleHop: return "beyond_single_hop";
        case PoorReason::kNoCommonVolume: return "no_common_volume";
        case PoorReason::kNoActiveSource: return "no_active_source";
    }
    return "";
}

double budgetDbOf(const ForecastInputs& inputs) { return inputs.link ? linkBudgetDb(*inputs.link) : 0.0; }

ForecastRun runForecast(const ForecastInputs& inputs, Seconds from, int stepCount, const Zone& zone) {
    ForecastRun run;
    run.inputs = inputs;
    run.path = makePath(inputs.own.station, inputs.partner.station);

    std::vector<Seconds> times;
    times.reserve(static_cast<std::size_t>(stepCount));
    // Each instant is counted from the start, so the first is `from` itself. stepCount must not be
    // negative: the cast in the reserve above would make it huge.
    for (int i = 0; i < stepCount; ++i) times.push_back(from + std::chrono::minutes(inputs.stepMinutes * i));
    // Converted in one call and read by the same index as times.
    const std::vector<WallClock> locals = wallClocks(zone, times);

    // One table per band and corner for the whole run, never per day.
    struct BandEngines {
        std::unique_ptr<PathForecast> centre;
        std::vector<std::unique_ptr<PathForecast>> corners;
    };
    // Filled in step with run.bands: engines[b] belongs to run.bands[b], so both must be pushed in
    // the same pass.
    std::vector<BandEngines> engines;
    const auto pairs = cornerPairs(inputs.own, inputs.partner);
    for (const double mhz : inputs.bandsMHz) {
        ForecastSetup setup;
        setup.own = inputs.own.station;
        setup.partner = inputs.partner.station;
        setup.frequencyMHz = mhz;
        setup.layerHeightKm = inputs.layerHeightKm;
        // Switched off because the corners get engines of their own below.
        setup.locatorUncertainty = false;
        BandEngines e;
        e.centre = std::make_unique<PathForecast>(setup);
        for (const auto& [a, b] : pairs) {
            ForecastSetup corner = setup;
            corner.own = a;
            corner.partner = b;
            // Corners only bound the answer: the engine's coarser layer grid
            // for them, radiant nodes as the centre's.
            const double f = assumption::kCornerResolutionFactor;
            // Each step is widened by the factor but capped at the table's maximum, here and for
            // the two steps that follow.
            corner.resolution.gridStepKm = std::min(corner.resolution.gridStepKm * f, assumption::kTableMaxGridStepKm);
            corner.resolution.circleStepDeg =
                std::min(corner.resolution.circleStepDeg * f, assumption::kTableMaxCircleStepDeg);
            corner.resolution.normalStepDeg =
                std::min(corner.resolution.normalStepDeg * f, assumption::kTableMaxNormalStepDeg);
            e.corners.push_back(std::make_unique<PathForecast>(corner));
        }
        BandForecast band;
        band.frequencyMHz = mhz;
        band.layer = e.centre->layer();
        // All rows must exist before the parallel loop, which writes them by index; growing the
        // vector there would move rows under other threads.
        band.steps.resize(times.size());
        findHotSpots(*e.centre, band);
        run.bands.push_back(std::move(band));
        engines.push_back(std::move(e));
    }

    const double budgetDb = budgetDbOf(inputs);
    // Each instant is pure, so the steps may run on every core.
    const int count = static_cast<int>(times.size());
#pragma omp parallel for schedule(dynamic, 8)
    for (int i = 0; i < count; ++i) {
        const Instant t = instantOf(times[static_cast<std::size_t>(i)]);
        // Sources and rotation depend on the instant alone, so they are worked out once and shared
        // by all bands and corners.
        const std::vector<Source> sources = activeSources(t, inputs.selection);
        const Mat3 rotation = celestialToTerrestrial(t);
        for (std::size_t b = 0; b < engines.size(); ++b) {
            const BandEngines& e = engines[b];
            StepRow& row = run.bands[b].steps[static_cast<std::size_t>(i)];
            row.utc = times[static_cast<std::size_t>(i)];
            row.local = locals[static_cast<std::size_t>(i)];
            // A path without a usable table is still evaluated, with no sources and a default
            // matrix, so that the row gets a complete step.
            row.step = e.centre->beyondSingleHop() || e.centre->table().empty()
                           ? e.centre->evaluate(t, {}, Mat3{})
                           : e.centre->evaluate(t, sources, rotation);
            if (inputs.link) row.stationEchoesPerHour = stationEchoesPerHour(row.step, budgetDb);
            // Starting below zero lets a source with share 0 lead if it has echoes. Equal shares
            // keep the earlier source, and when no source has echoes the engine's dominantSource
            // stands in.
            double bestShare = -1;
            for (std::size_t k = 0; k < row.step.sources.size(); ++k)
                if (row.step.sources[k].share > bestShare && row.step.sources[k].echoesPerHour > 0) {
                    bestShare = row.step.sources[k].share;
                    row.leading = static_cast<int>(k);
                }
            // A none step has no echoes to share out: nothing leads it.
            if (!row.step.levelDb) row.leading = -1;
            else if (row.leading < 0) row.leading = row.step.dominantSource;
            if (e.corners.empty()) continue;
            // The centre counts as one of the points compared, so it can settle or open the answer
            // like a corner.
            bool someNone = !row.step.levelDb, someLevel = row.step.levelDb.has_value();
            std::optional<double> low = row.step.levelDb, high = row.step.levelDb;
            bool sideDiffers = false, poorDiffers = false;
            for (const auto& corner : e.corners) {
                const ForecastStep c = corner->beyondSingleHop() || corner->table().empty()
                                           ? corner->evaluate(t, {}, Mat3{})
                                           : corner->evaluate(t, sources, rotation);
                // Compared before the check for a level, so a corner without one still counts
                // here.
                if (c.poor != row.step.poor) poorDiffers = true;
                if (!c.levelDb) {
                    someNone = true;
                    continue;
                }
                someLevel = true;
                // When the centre has no level, the first corner that has one starts the range.
                low = low ? std::min(*low, *c.levelDb) : *c.levelDb;
                high = high ? std::max(*high, *c.levelDb) : *c.levelDb;
                if (row.step.levelDb && c.hotSide != row.step.hotSide) sideDiffers = true;
            }
            // One point without a level leaves the range open below, while the top stays. Centre 3
            // dB with corners 1, 8, 4 and none gives no low, a high of 8, and an undecided row.
            row.squareLowDb = someNone ? std::nullopt : low;
            row.squareHighDb = high;
            // The spread must exceed the limit: levels from 1.0 to 7.5 dB are undecided, from 1.0
            // to 7.0 dB they are not.
            row.undecided = (someNone && someLevel) || sideDiffers || poorDiffers ||
                            (low && high && *high - *low > kUndecidedSpreadDb);
        }
    }
    return run;
}

std::vector<Window> bestWindows(const BandForecast& band, Seconds from, Seconds until, int hours, int most) {
    using namespace std::chrono;
    std::vector<Window> candidates;
    // A start inside an hour moves up to the next full one: 10:20 gives 11:00. A window may end
    // exactly at until.
    Seconds start = ceil<std::chrono::hours>(from);
    for (; start + std::chrono::hours(hours) <= until; start += std::chrono::hours(1)) {
        const Seconds end = start + std::chrono::hours(hours);
        Window w;
        w.start = start;
        w.hours = hours;
        int steps = 0, poor = 0;
        double side[2] = {0, 0};
        double ownC[2] = {0, 0}, ownS[2] = {0, 0}, ownE[2] = {0, 0}, partC[2] = {0, 0}, partS[2] = {0, 0},
               partE[2] = {0, 0};
        std::vector<std::pair<std::string, double>> bySource;
        for (const StepRow& row : band.steps) {
            // The end is excluded, so a step on the hour counts for one of two adjoining windows,
            // not both.
            if (row.utc < start || row.utc >= end) continue;
            ++steps;
            if (row.step.poor) ++poor;
            if (row.undecided) w.undecided = true;
            // A step without a level adds 0 but still counts in steps, so it pulls the mean down.
            const double rate = row.step.levelDb ? row.step.echoesPerHour : 0.0;
            w.echoesPerHour += rate;
            if (row.stationEchoesPerHour) w.stationEchoesPerHour = w.stationEchoesPerHour.value_or(0) + *row.stationEchoesPerHour;
            for (int s = 0; s < 2; ++s) {
                const SideForecast& f = row.step.sides[static_cast<std::size_t>(s)];
                const double x = rate * f.share;
                if (x <= 0) continue;
                side[s] += x;
                // Azimuths are averaged as vectors weighted by rate, because plain numbers fail at
                // north: 350 and 10 must give 0, not 180. Elevations do not wrap and take a plain
                // weighted mean.
                ownC[s] += x * std::cos(f.fromOwn.azimuthDeg * constant::kDegToRad);
                ownS[s] += x * std::sin(f.fromOwn.azimuthDeg * constant::kDegToRad);
                ownE[s] += x * f.fromOwn.elevationDeg;
                partC[s] += x * std::cos(f.fromPartner.azimuthDeg * constant::kDegToRad);
                partS[s] += x * std::sin(f.fromPartner.azimuthDeg * constant::kDegToRad);
                partE[s] += x * f.fromPartner.elevationDeg;
            }
            for (const SourceContribution& c : row.step.sources) {
                auto it = std::find_if(bySource.begin(), bySource.end(), [&](const auto& p) { return p.first == c.code; });
                if (it == bySource.end()) bySource.emplace_back(c.code, c.echoesPerHour * (row.step.levelDb ? 1 : 0));
                else it->second += c.echoesPerHour * (row.step.levelDb ? 1 : 0);
            }
        }
        // The first test also guards the divisions below. Of six steps three may be poor; four
        // drop the window.
        if (steps == 0 || 2 * poor > steps) continue;
        w.echoesPerHour /= steps;
        if (w.stationEchoesPerHour) *w.stationEchoesPerHour /= steps;
        // Written as a negation so that a NaN rate is dropped too.
        if (!(w.echoesPerHour >= assumption::kNoneBelowEchoesPerHour)) continue;
        w.levelDb = 10.0 * std::log10(w.echoesPerHour);
        const int s = side[1] > side[0] ? 1 : 0;
        w.side = s ? kSideB : kSideA;
        w.sideShare = side[s] / (side[0] + side[1]);
        // atan2 gives -180 to 180; the shift brings it into 0 to 360, so -10 becomes 350.
        const auto azimuth = [](double c, double sn) { return std::fmod(std::atan2(sn, c) * constant::kRadToDeg + 360.0, 360.0); };
        w.fromOwn = {azimuth(ownC[s], ownS[s]), ownE[s] / side[s]};
        w.fromPartner = {azimuth(partC[s], partS[s]), partE[s] / side[s]};
        double total = 0;
        for (const auto& [code, sum] : bySource) {
            total += sum;
            // leadingShare holds a plain sum of echoes during this loop and becomes a share only
            // at the division after it.
            if (sum > w.leadingShare) {
                w.leadingShare = sum;
                w.leadingSource = code;
            }
        }
        if (total > 0) w.leadingShare /= total;
        candidates.push_back(w);
    }
    // With a link budget the sources weigh differently at the own station,
    // so its own rate ranks the windows.
    const auto rank = [](const Window& w) { return w.stationEchoesPerHour.value_or(w.echoesPerHour); };
    // Candidates stand in time order, so the stable sort puts the earlier of two equal windows
    // first.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const Window& a, const Window& b) { return rank(a) > rank(b); });
    std::vector<Window> chosen;
    for (const Window& w : candidates) {
        if (static_cast<int>(chosen.size()) >= most) break;
        if (!chosen.empty()) {
            const Window& best = chosen.front();
            // Both forms mean less than a tenth of the best rate: 2 per hour against 30 is -11.8
            // dB and ends the search. Stopping is enough, since the rest of the sorted list ranks
            // no higher.
            const bool weak = w.stationEchoesPerHour
                                  ? !(10.0 * std::log10(rank(w) / rank(best)) >= -kWindowRangeDb)
                                  : *w.levelDb < *best.levelDb - kWindowRangeDb;
            if (weak) break;
        }
        const bool overlaps = std::any_of(chosen.begin(), chosen.end(), [&](const Window& c) {
            // Windows that only touch do not overlap: 10-11 and 11-12 may both be chosen.
            return w.start < c.start + std::chrono::hours(c.hours) && c.start < w.start + std::chrono::hours(w.hours);
        });
        if (!overlaps) chosen.push_back(w);
    }
    return chosen;
}

}  // namespace zorb::cli
