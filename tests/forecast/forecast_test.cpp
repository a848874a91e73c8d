// The per-step forecast against the published Hamburg-Barcelona
// Quadrantid case, the geometric invariants, the sporadic diurnal cycle,
// the shares of showers and background, and the band dependence.
#include "forecast/Forecast.hpp"
#include "forecast/Assumptions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zorb::forecast {
namespace {

double angleBetweenDeg(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

Mat3 transposed(const Mat3& m) {
    Mat3 t;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t.m[i][j] = m.m[j][i];
    return t;
}

const SourceSelection kQuadrantidsAtPeak{.sporadic = false, .allShowers = false, .codes = {"QUA"}, .holdAtPeak = true};
const SourceSelection kSporadicOnly{.sporadic = true, .allShowers = false, .codes = {}, .holdAtPeak = false};
const SourceSelection kEverything{};

ForecastSetup setupOf(const Station& own, const Station& partner, double mhz = 144) {
    ForecastSetup s;
    s.own = own;
    s.partner = partner;
    s.frequencyMHz = mhz;
    return s;
}

ForecastSetup hamburgBarcelona() {
    ForecastSetup s = setupOf(stationFromLocator("JO53IM"), stationFromLatLon(41.40, 2.20), 144);
    s.layerHeightKm = 102;
    return s;
}

// 1000 km east-west at 45 N; local mean solar time at the midpoint is UTC
// plus 25 minutes.
ForecastSetup eastWest1000(double mhz) {
    return setupOf(stationFromLatLon(45, 0), stationFromLatLon(45, 12.7), mhz);
}
constexpr double kMidpointLongitudeDeg = 6.35;

// QTFGUI (DJ5HG), quoted in the physics notes 4.1: Hamburg JO53IM to
// Barcelona, Quadrantids of 4 January at their peak, 144 MHz on a layer at
// 102 km: 07 UTC heading 252 deg at -8 dB, 08 UTC no reflection zone,
// 09 UTC heading 168 deg at -4 dB.
TEST(PublishedCase, HamburgBarcelonaQuadrantids) {
    const PathForecast f(hamburgBarcelona());
    const ForecastStep h7 = f.at(instantFromUtc(2026, 1, 4, 7), kQuadrantidsAtPeak);
    const ForecastStep h8 = f.at(instantFromUtc(2026, 1, 4, 8), kQuadrantidsAtPeak);
    const ForecastStep h9 = f.at(instantFromUtc(2026, 1, 4, 9), kQuadrantidsAtPeak);
    ASSERT_TRUE(h7.levelDb && h9.levelDb);
    EXPECT_LE(angleBetweenDeg(h7.headingFromOwn.azimuthDeg, 252), 12) << h7.headingFromOwn.azimuthDeg;
    EXPECT_LE(angleBetweenDeg(h9.headingFromOwn.azimuthDeg, 168), 12) << h9.headingFromOwn.azimuthDeg;
    EXPECT_LT(*h7.levelDb, *h9.levelDb);
    if (h8.levelDb) {
        EXPECT_LE(*h8.levelDb, *h7.levelDb - 15);
        EXPECT_LE(*h8.levelDb, *h9.levelDb - 15);
    }
    EXPECT_TRUE(h8.poor);
    EXPECT_EQ(h8.reason, PoorReason::kRadiantNearZenith);
    EXPECT_STREQ(poorReasonText(h8.reason), "radiant near the zenith of the midpoint");
    // The hot side changes from one side of the path to the other.
    EXPECT_NE(h7.hotSide, h9.hotSide);
    ASSERT_EQ(h7.sources.size(), 1u);
    EXPECT_EQ(h7.sources[0].code, "QUA");
    EXPECT_DOUBLE_EQ(h7.sources[0].share, 1.0);
    EXPECT_FALSE(h7.poor);
    EXPECT_FALSE(h9.poor);
}

// The same example: from Hamburg the path to Moscow (here the city centre,
// 55.75 N 37.62 E) is closed from 03 to 10 UTC and open until about 02:30.
TEST(PublishedCase, HamburgMoscowClosedInTheMorning) {
    ForecastSetup s = hamburgBarcelona();
    s.partner = stationFromLatLon(55.75, 37.62);
    const PathForecast f(s);
    const ForecastStep open = f.at(instantFromUtc(2026, 1, 4, 2), kQuadrantidsAtPeak);
    ASSERT_TRUE(open.levelDb);
    EXPECT_FALSE(open.poor);
    for (int hour = 3; hour < 10; ++hour) {
        const ForecastStep closed = f.at(instantFromUtc(2026, 1, 4, hour), kQuadrantidsAtPeak);
        EXPECT_TRUE(closed.poor) << hour;
        EXPECT_NE(closed.reason, PoorReason::kNone) << hour;
        if (closed.levelDb) {
            EXPECT_LE(*closed.levelDb, *open.levelDb - 15) << hour;
        }
    }
}

// Swapping the stations: the same level, the hot sides swapped.
TEST(Invariants, SwappingTheStations) {
    struct Case {
        ForecastSetup setup;
        SourceSelection selection;
        Instant t;
    };
    ForecastSetup ew = eastWest1000(144);
    const Case cases[] = {
        {hamburgBarcelona(), kQuadrantidsAtPeak, instantFromUtc(2026, 1, 4, 7)},
        {hamburgBarcelona(), kQuadrantidsAtPeak, instantFromUtc(2026, 1, 4, 13)},
        {ew, kSporadicOnly, instantFromUtc(2026, 3, 20, 6)},
        {ew, kEverything, instantFromUtc(2026, 12, 14, 2)},
    };
    for (const Case& c : cases) {
        ForecastSetup swapped = c.setup;
        std::swap(swapped.own, swapped.partner);
        const ForecastStep a = PathForecast(c.setup).at(c.t, c.selection);
        const ForecastStep b = PathForecast(swapped).at(c.t, c.selection);
        ASSERT_TRUE(a.levelDb && b.levelDb);
        EXPECT_NEAR(*a.levelDb, *b.levelDb, 0.1);
        EXPECT_NEAR(a.sides[kSideA].share, b.sides[kSideB].share, 0.02);
        EXPECT_NEAR(angleBetweenDeg(a.sides[kSideA].fromOwn.azimuthDeg, b.sides[kSideB].fromPartner.azimuthDeg), 0, 1);
    }
}

// Halving every step of the table changes a level by a few per cent at most.
TEST(Invariants, HalvingTheTableSteps) {
    struct Case {
        ForecastSetup setup;
        SourceSelection selection;
        Instant t;
    };
    const Case cases[] = {
        {hamburgBarcelona(), kQuadrantidsAtPeak, instantFromUtc(2026, 1, 4, 9)},
        {eastWest1000(432), kEverything, instantFromUtc(2026, 12, 14, 4)},
        // Near the single-hop limit, where only the top of the layer is seen.
        {setupOf(stationFromLatLon(45, 0), stationFromLatLon(45, 27.3)), kSporadicOnly, instantFromUtc(2026, 3, 20, 6)},
        {setupOf(stationFromLatLon(45, 0), stationFromLatLon(45, 27.3)), kEverything, instantFromUtc(2026, 12, 14, 4)},
    };
    for (const Case& c : cases) {
        ForecastSetup fine = c.setup;
        fine.resolution.azimuthStepDeg /= 2;
        fine.resolution.elevationStepDeg /= 2;
        fine.resolution.gridStepKm /= 2;
        fine.resolution.circleStepDeg /= 2;
        fine.resolution.normalStepDeg /= 2;
        fine.resolution.heightNodes = 2 * fine.resolution.heightNodes - 1;
        const ForecastStep a = PathForecast(c.setup).at(c.t, c.selection);
        const ForecastStep b = PathForecast(fine).at(c.t, c.selection);
        ASSERT_GT(b.echoesPerHour, 0);
        EXPECT_NEAR(a.echoesPerHour / b.echoesPerHour, 1.0, 0.05) << c.setup.partner.position.longitudeDeg;
    }
}

TEST(Invariants, BeyondTheSingleHopLimitIsNone) {
    const PathForecast f(setupOf(stationFromLatLon(45, 0), stationFromLatLon(45, 2900 / 78.8)));
    ASSERT_NEAR(f.path().distanceKm, 2900, 30);
    for (int hour = 0; hour < 24; hour += 6) {
        const ForecastStep step = f.at(instantFromUtc(2026, 12, 14, hour), kEverything);
        EXPECT_FALSE(step.levelDb);
        EXPECT_EQ(step.echoesPerHour, 0);
        EXPECT_TRUE(step.poor);
        EXPECT_EQ(step.reason, PoorReason::kBeyondSingleHop);
    }
}

// Antennas held 30 deg up see the layer only within about 150 km of their
// own station: 1000 km apart, no point is seen from both.
TEST(Invariants, NoCommonVolumeIsNone) {
    const PathForecast f(setupOf(stationFromLatLon(45, 0, 0, 30), stationFromLatLon(45, 12.7, 0, 30)));
    EXPECT_TRUE(f.table().empty());
    const ForecastStep step = f.at(instantFromUtc(2026, 3, 20, 6), kSporadicOnly);
    EXPECT_FALSE(step.levelDb);
    EXPECT_EQ(step.reason, PoorReason::kNoCommonVolume);
    // At 5 deg they share a volume again.
    EXPECT_FALSE(PathForecast(setupOf(stationFromLatLon(45, 0, 0, 5), stationFromLatLon(45, 12.7, 0, 5))).table().empty());
}

// A radiant straight above the midpoint: every trail is vertical there and
// tangent nowhere in the common volume.
TEST(Invariants, RadiantAtTheMidpointZenithIsNone) {
    const PathForecast f(eastWest1000(144));
    const Instant t = instantFromUtc(2026, 3, 20, 0);
    const Mat3 rotation = celestialToTerrestrial(t);
    Source s;
    s.code = "ZEN";
    s.massIndex = 2.0;
    s.strength = s.strengthLow = s.strengthHigh = 100;
    s.samples = {{transposed(rotation) * f.path().axisZ, 1.0}};
    const ForecastStep step = f.evaluate(t, {s}, rotation);
    EXPECT_FALSE(step.levelDb);
    EXPECT_TRUE(step.poor);
    EXPECT_EQ(step.reason, PoorReason::kRadiantNearZenith);
    // Nothing to point at and no ping length, whatever crumbs of rate the
    // table's edge leaves.
    EXPECT_FALSE(step.pingLengthS);
    EXPECT_FALSE(step.hot());
    // Tilted 30 deg off the zenith across the path, it reflects well.
    s.samples = {{transposed(rotation) * unit(f.path().axisZ + f.path().axisY * std::tan(0.5236)), 1.0}};
    const ForecastStep tilted = f.evaluate(t, {s}, rotation);
    ASSERT_TRUE(tilted.levelDb);
    EXPECT_FALSE(tilted.poor);
    ASSERT_TRUE(tilted.hot() && tilted.pingLengthS);
    EXPECT_GT(*tilted.pingLengthS, 0);
    EXPECT_EQ(tilted.hotSide, kSideB);  // opposite the radiant
}

// A shower that cannot reach the path (radiant straight below the
// midpoint) but would be strong if it could: it leaves the level, the
// verdict "poor" and the dominant source of the sporadic background alone,
// and on a step where nothing else is active it is the source whose
// geometry explains the none.
TEST(Invariants, PoorAndDominantDependOnTheStepAlone) {
    const PathForecast f(eastWest1000(144));
    for (const int hour : {6, 18}) {
        const Instant t = instantFromUtc(2026, 3, 20, hour);
        const Mat3 rotation = celestialToTerrestrial(t);
        std::vector<Source> sources = activeSources(t, kSporadicOnly);
        const ForecastStep alone = f.evaluate(t, sources, rotation);
        Source hidden;
        hidden.code = "HID";
        hidden.massIndex = 2.0;
        hidden.strength = hidden.strengthLow = hidden.strengthHigh = 1000;
        hidden.samples = {{transposed(rotation) * (f.path().axisZ * -1.0), 1.0}};
        sources.push_back(hidden);
        const ForecastStep with = f.evaluate(t, sources, rotation);
        ASSERT_TRUE(alone.levelDb && with.levelDb) << hour;
        EXPECT_NEAR(*with.levelDb, *alone.levelDb, 1e-9) << hour;
        EXPECT_EQ(with.poor, alone.poor) << hour;
        EXPECT_FALSE(with.poor) << hour;
        ASSERT_GE(with.dominantSource, 0);
        const SourceContribution& lead = with.sources[static_cast<std::size_t>(with.dominantSource)];
        EXPECT_NE(lead.code, "HID");
        for (const SourceContribution& c : with.sources) EXPECT_LE(c.echoesPerHour, lead.echoesPerHour) << c.code;

        const ForecastStep only = f.evaluate(t, {hidden}, rotation);
        EXPECT_FALSE(only.levelDb);
        EXPECT_TRUE(only.poor);
        ASSERT_EQ(only.dominantSource, 0);
        EXPECT_EQ(only.reason, PoorReason::kRadiantBelowHorizon);
    }
}

// A step takes no look-up for a sample below the table's lowest
// elevation, as the table reads zero there: on both sides, at every
// azimuth and mass index, just below the floor and far below it.
TEST(Invariants, BelowTheTableReadsZero) {
    for (const ForecastSetup& setup : {eastWest1000(144), hamburgBarcelona()}) {
        const PathForecast f(setup);
        ASSERT_FALSE(f.table().empty());
        for (const double el : {assumption::kTableLowestElevationDeg - 1e-6, -15.5, -40.0, -89.9})
            for (int az = 0; az < 360; ++az)
                for (const double s : {1.5, 2.0, 2.25}) {
                    const std::array<SideSums, 2> r = f.table().sumsAt(fromAzimuthElevation(az, el), s);
                    EXPECT_EQ(r[0].weightM2, 0) << az << " " << el << " " << s;
                    EXPECT_EQ(r[1].weightM2, 0) << az << " " << el << " " << s;
                }
    }
}

// A broken radiant sample gives no level rather than a crash or a number.
TEST(Invariants, BrokenSampleGivesNone) {
    const PathForecast f(eastWest1000(144));
    const Instant t = instantFromUtc(2026, 3, 20, 0);
    Source s;
    s.code = "BAD";
    s.strength = s.strengthLow = s.strengthHigh = 10;
    s.samples = {{{NAN, NAN, NAN}, 1.0}};
    const ForecastStep step = f.evaluate(t, {s}, celestialToTerrestrial(t));
    EXPECT_FALSE(step.levelDb);
    EXPECT_EQ(step.echoesPerHour, 0);
}

// Every source weaker from 50 to 144 to 432 MHz at the same hour and path;
// for the sporadic background on 1000 km the 50 to 144 MHz rate exponent
// lies between the published 1.5 (threshold argument for s = 2, YA-MS) and
// 3 (SM6FHZ).
TEST(Invariants, BandDependence) {
    const PathForecast f50(eastWest1000(50)), f144(eastWest1000(144)), f432(eastWest1000(432));
    const Instant t = instantFromUtc(2026, 12, 14, 3);
    const ForecastStep a = f50.at(t, kEverything), b = f144.at(t, kEverything), c = f432.at(t, kEverything);
    ASSERT_EQ(a.sources.size(), b.sources.size());
    ASSERT_EQ(a.sources.size(), c.sources.size());
    ASSERT_GT(a.sources.size(), 6u);
    for (std::size_t i = 0; i < a.sources.size(); ++i) {
        if (a.sources[i].echoesPerHour == 0) continue;
        EXPECT_GT(a.sources[i].echoesPerHour, b.sources[i].echoesPerHour) << a.sources[i].code;
        EXPECT_GT(b.sources[i].echoesPerHour, c.sources[i].echoesPerHour) << a.sources[i].code;
    }
    double r50 = 0, r144 = 0;
    for (const ForecastStep& s : f50.span(instantFromUtc(2026, 3, 20), instantFromUtc(2026, 3, 21), 60, kSporadicOnly))
        r50 += s.echoesPerHour;
    for (const ForecastStep& s : f144.span(instantFromUtc(2026, 3, 20), instantFromUtc(2026, 3, 21), 60, kSporadicOnly))
        r144 += s.echoesPerHour;
    const double exponent = std::log(r50 / r144) / std::log(144.0 / 50.0);
    EXPECT_GE(exponent, 1.5);
    EXPECT_LE(exponent, 3.0);
}

// ITU-R P.843 and radar studies: the sporadic rate peaks near 06 and is
// lowest near 18 local solar time, max/min between 2 and 7. The hours are
// an independent check: they come from the sources' geometry and stay put
// for any speed weighting. The ratio is a calibration check: it moves with
// kSporadicSpeedExponent (with 15 deg apex sources 0 gave 2.4, 2 gave 3.5,
// 4 gave 7.0; the exponent 2.9 fitted to real counts gives 4.6).
TEST(SporadicBackground, DiurnalCycleNearTheEquinoxes) {
    const PathForecast f(eastWest1000(144));
    for (const int month : {3, 9}) {
        const int day = month == 3 ? 20 : 22;
        const auto steps = f.span(instantFromUtc(2026, month, day), instantFromUtc(2026, month, day, 23, 50), 10,
                                  kSporadicOnly);
        ASSERT_EQ(steps.size(), 144u);
        const auto [low, high] = std::minmax_element(steps.begin(), steps.end(), [](const auto& a, const auto& b) {
            return a.echoesPerHour < b.echoesPerHour;
        });
        const auto localHour = [&](const ForecastStep& s) {
            return std::fmod(minutesBetween(steps.front().time, s.time) / 60 + kMidpointLongitudeDeg / 15, 24.0);
        };
        EXPECT_LE(std::abs(localHour(*high) - 6), 3) << month;
        EXPECT_LE(std::abs(localHour(*low) - 18), 3) << month;
        const double ratio = high->echoesPerHour / low->echoesPerHour;
        EXPECT_GE(ratio, 2) << month;
        EXPECT_LE(ratio, 7) << month;
    }
}

// Pearson r of two series of equal length.
double pearson(const std::array<double, 24>& a, const std::array<double, 24>& b) {
    double ma = 0, mb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) ma += a[i] / 24, mb += b[i] / 24;
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return ab / std::sqrt(aa * bb);
}

// The mean of the three best hours over the mean of the three worst.
double dayNightContrast(std::array<double, 24> v) {
    std::sort(v.begin(), v.end());
    return (v[21] + v[22] + v[23]) / (v[0] + v[1] + v[2]);
}

// A real station's month: hand-counted echoes of beacon JA9YDB at
// Yokkaichi, 53.75 MHz, 111 km, 7-21 January 2007 (the fixture's header
// gives the source). The forecast of the background on the 12th follows
// the mean day's shape and its day-night contrast to within 20 per cent.
TEST(SporadicBackground, RealMonthAtYokkaichi) {
    std::ifstream in(ZORB_SOURCE_DIR "/tests/data/yokkaichi-ja9ydb-2007-01.csv");
    ASSERT_TRUE(in) << "fixture";
    std::array<double, 24> sum{}, count{};
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#' || line.rfind("utc", 0) == 0) continue;
        const int hour = std::stoi(line.substr(11, 2));
        const int echoes = std::stoi(line.substr(line.find(',') + 1));
        ASSERT_TRUE(hour >= 0 && hour < 24) << line;
        if (echoes < 0) continue;
        sum[static_cast<std::size_t>(hour)] += echoes;
        count[static_cast<std::size_t>(hour)] += 1;
    }
    std::array<double, 24> observed{}, forecast{};
    for (std::size_t h = 0; h < 24; ++h) {
        ASSERT_GT(count[h], 10) << h;
        observed[h] = sum[h] / count[h];
    }
    const PathForecast f(setupOf(stationFromLatLon(34.96, 136.61), stationFromLatLon(35.9, 136.2), 53.75));
    const auto steps = f.span(instantFromUtc(2007, 1, 12), instantFromUtc(2007, 1, 12, 23), 60, kSporadicOnly);
    ASSERT_EQ(steps.size(), 24u);
    for (std::size_t h = 0; h < 24; ++h) forecast[h] = steps[h].echoesPerHour;
    EXPECT_GE(pearson(observed, forecast), 0.9);
    const double counted = dayNightContrast(observed);
    EXPECT_NEAR(counted, 6.8, 0.05);
    EXPECT_NEAR(dayNightContrast(forecast) / counted, 1.0, 0.2);
}

// The month's counted hours (from 7 January on, as the fixture holds them).
struct CountedHour {
    int year, month, day, hour;
    double count;
};
std::vector<CountedHour> yokkaichiHours() {
    std::ifstream in(ZORB_SOURCE_DIR "/tests/data/yokkaichi-ja9ydb-2007-01.csv");
    std::vector<CountedHour> hours;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#' || line.rfind("utc", 0) == 0) continue;
        const int count = std::stoi(line.substr(line.find(',') + 1));
        if (count < 0) continue;
        hours.push_back({std::stoi(line.substr(0, 4)), std::stoi(line.substr(5, 2)), std::stoi(line.substr(8, 2)),
                         std::stoi(line.substr(11, 2)), static_cast<double>(count)});
    }
    return hours;
}

// The speed exponent is the month's own best within its bounds: the
// Poisson likelihood of every counted hour under the whole forecast, the
// link budget free (each source's rate following its own (s - 1) / 2 power
// of it, as zorb calibrate fits it), is best at the committed exponent
// within its bounds. The other exponents reweight each sporadic source
// by (v / 30 km/s)^(p - committed) at its mean speed (apex 55, helion and
// antihelion 30, toroidal 35 km/s; Jones & Brown 1993); the antihelion
// anchor moves at 30 km/s and keeps its strength. A change to the sources
// or the response that moves the fit out of this fails here.
TEST(SporadicBackground, SpeedExponentIsTheMonthsBestWithinItsBounds) {
    constexpr double kLower = 2.9, kUpper = 3.7;  // the exponent's bounds (Assumptions.hpp)
    const double committed = assumption::kSporadicSpeedExponent;
    EXPECT_GE(committed, kLower);
    EXPECT_LE(committed, kUpper);
    const std::vector<CountedHour> hours = yokkaichiHours();
    ASSERT_EQ(hours.size(), 332u);
    const PathForecast f(setupOf(stationFromLatLon(34.96, 136.61), stationFromLatLon(35.9, 136.2), 53.75));
    // Per hour, the rates by source: speed (0 for a shower), budget exponent, echoes per hour.
    struct Part {
        double speedKmS, budgetExponent, rate;
    };
    const auto speedOf = [](std::string_view code) {
        if (code == "NAP" || code == "SAP") return 55.0;
        if (code == "NTS" || code == "STS") return 35.0;
        return 30.0;
    };
    std::vector<std::vector<Part>> parts;
    for (const CountedHour& h : hours) {
        std::vector<Part>& p = parts.emplace_back();
        for (int quarter = 0; quarter < 4; ++quarter) {
            const ForecastStep step =
                f.at(instantFromUtc(h.year, h.month, h.day, h.hour, 7 + 15 * quarter, 30.0), kEverything);
            for (const SourceContribution& c : step.sources)
                p.push_back({c.sporadic ? speedOf(c.code) : 0.0, (c.massIndex - 1) / 2, c.echoesPerHour / 4});
        }
    }
    const auto logLikelihood = [&](double exponent, double budgetDb) {
        double l = 0;
        for (std::size_t i = 0; i < hours.size(); ++i) {
            double mu = 0;
            for (const Part& p : parts[i])
                mu += p.rate * (p.speedKmS > 0 ? std::pow(p.speedKmS / 30.0, exponent - committed) : 1.0) *
                      std::pow(10.0, budgetDb / 10 * p.budgetExponent);
            if (mu > 0) l += hours[i].count * std::log(mu) - mu;
        }
        return l;
    };
    // The budget's best by golden sections: the fitted one lies near -30 dB.
    const auto profile = [&](double exponent) {
        double lo = -60, hi = 0;
        const double g = (std::sqrt(5.0) - 1) / 2;
        for (int i = 0; i < 60; ++i) {
            const double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
            if (logLikelihood(exponent, a) < logLikelihood(exponent, b)) lo = a;
            else hi = b;
        }
        EXPECT_GT(lo, -59) << exponent;
        EXPECT_LT(hi, -1) << exponent;
        return logLikelihood(exponent, (lo + hi) / 2);
    };
    // No better a tenth either side within the bounds; and the unbounded
    // best not far below them (the fit gave 2.80 +- 0.23).
    const double atCommitted = profile(committed);
    if (committed + 0.1 <= kUpper) {
        EXPECT_GT(atCommitted, profile(committed + 0.1));
    }
    if (committed - 0.1 >= kLower) {
        EXPECT_GT(atCommitted, profile(committed - 0.1));
    }
    EXPECT_GT(atCommitted, profile(committed - 0.5));
}

double sporadicShare(const ForecastStep& s) {
    double share = 0;
    for (const SourceContribution& c : s.sources)
        if (c.sporadic) share += c.share;
    return share;
}

// At the best hour of the Geminid maximum the Geminids carry more than
// half; on 15 February the sporadic background more than 80 per cent.
TEST(Shares, GeminidMaximumAndFebruary) {
    const PathForecast f(eastWest1000(144));
    const auto december = f.span(instantFromUtc(2026, 12, 14), instantFromUtc(2026, 12, 14, 23), 60, kEverything);
    double bestGeminids = -1, geminidShare = 0;
    for (const ForecastStep& s : december) {
        for (const SourceContribution& c : s.sources) {
            if (c.code == "GEM" && c.echoesPerHour > bestGeminids) {
                bestGeminids = c.echoesPerHour;
                geminidShare = c.share;
            }
        }
        double sum = 0;
        for (const SourceContribution& c : s.sources) sum += c.share;
        if (s.echoesPerHour > 0) {
            EXPECT_NEAR(sum, 1.0, 1e-9);
        }
    }
    EXPECT_GT(geminidShare, 0.5);

    const auto february = f.span(instantFromUtc(2026, 2, 15), instantFromUtc(2026, 2, 15, 23), 60, kEverything);
    double all = 0, sporadic = 0;
    for (const ForecastStep& s : february) {
        all += s.echoesPerHour;
        sporadic += s.echoesPerHour * sporadicShare(s);
    }
    EXPECT_GT(sporadic / all, 0.8);
}

// The uncertainty brackets the level: corners of 4-character squares and
// the peak-time range of a shower near its maximum.
TEST(Uncertainty, LocatorSquaresAndPeakTime) {
    const ForecastSetup s = setupOf(stationFromLocator("JO53"), stationFromLocator("JN11"));
    const PathForecast f(s);
    ForecastSetup exact = s;
    exact.locatorUncertainty = false;
    EXPECT_GT(f.tableBytes(), PathForecast(exact).tableBytes());
    EXPECT_LE(f.tableBytes(), 4u << 20);
    const SourceSelection quadrantids{.sporadic = false, .allShowers = false, .codes = {"QUA"}, .holdAtPeak = false};
    const ForecastStep step = f.at(instantFromUtc(2026, 1, 3, 13), quadrantids);
    ASSERT_TRUE(step.levelDb && step.locatorRange.lowDb && step.locatorRange.highDb);
    EXPECT_LE(*step.locatorRange.lowDb, *step.levelDb);
    EXPECT_GE(*step.locatorRange.highDb, *step.levelDb);
    EXPECT_GT(*step.locatorRange.highDb - *step.locatorRange.lowDb, 0.01);
    ASSERT_TRUE(step.peakTimeRange.lowDb && step.peakTimeRange.highDb && step.range.lowDb && step.range.highDb);
    EXPECT_LT(*step.peakTimeRange.lowDb, *step.levelDb);
    EXPECT_GT(*step.peakTimeRange.highDb, *step.levelDb);
    EXPECT_LE(*step.range.lowDb, std::min(*step.peakTimeRange.lowDb, *step.locatorRange.lowDb));
    EXPECT_GE(*step.range.highDb, std::max(*step.peakTimeRange.highDb, *step.locatorRange.highDb));
}

TEST(Span, StepsAndLimits) {
    const PathForecast f(eastWest1000(144));
    const Instant start = instantFromUtc(2026, 3, 20, 0);
    EXPECT_EQ(f.span(start, instantFromUtc(2026, 3, 20, 1), 1, kSporadicOnly).size(), 61u);
    EXPECT_EQ(f.span(start, instantFromUtc(2026, 3, 20, 1, 59), 60, kSporadicOnly).size(), 2u);
    EXPECT_EQ(f.span(start, start, 10, kSporadicOnly).size(), 1u);
    EXPECT_THROW(f.span(start, instantFromUtc(2026, 3, 21), 0.5, kSporadicOnly), std::invalid_argument);
    EXPECT_THROW(f.span(start, instantFromUtc(2026, 3, 21), 61, kSporadicOnly), std::invalid_argument);
    EXPECT_THROW(f.span(instantFromUtc(2026, 3, 21), start, 10, kSporadicOnly), std::invalid_argument);
    EXPECT_THROW(f.span(start, instantFromUtc(2099, 3, 21), 1, kSporadicOnly), std::invalid_argument);
    const auto none = f.at(start, SourceSelection{.sporadic = false, .allShowers = false, .codes = {}, .holdAtPeak = false});
    EXPECT_FALSE(none.levelDb);
    EXPECT_EQ(none.reason, PoorReason::kNoActiveSource);
}

}  // namespace
}  // namespace zorb::forecast
