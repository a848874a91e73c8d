// Meteor sources against the published profile law, the table's windows and
// drifts, and the apex of the Earth's way.
#include <gtest/gtest.h>

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "forecast/Sources.hpp"
#include "forecast/Time.hpp"

namespace zorb::forecast {
namespace {

const Source* find(const std::vector<Source>& v, const std::string& code) {
    for (const Source& s : v)
        if (s.code == code) return &s;
    return nullptr;
}

SourceSelection only(const std::string& code) {
    SourceSelection sel;
    sel.sporadic = false;
    sel.allShowers = false;
    sel.codes = {code};
    return sel;
}

// ZHR(lambda) = ZHR_max 10^(-B |lambda - lambda_max|) falls to half at
// log10(2)/B on either side, with B+ before and B- after the maximum
// (Jenniskens 1994; the Geminids' slow rise and fast fall, QUA across the
// new year).
TEST(ShowerActivity, HalfThePeakAtTheProfilesHalfWidths) {
    struct Case {
        const char* code;
        double zhr, lambdaMaxDeg, bPlus, bMinus;
        int year, month;  // near the maximum
    };
    const Case cases[] = {{"GEM", 150, 262.2, 0.15, 0.462, 2026, 12},
                          {"QUA", 80, 283.15, 0.865, 0.827, 2027, 1}};
    for (const Case& c : cases) {
        const Instant near = instantFromUtc(c.year, c.month, 5);
        const double halfDeg[] = {-std::log10(2.0) / c.bPlus, 0.0, std::log10(2.0) / c.bMinus};
        for (double d : halfDeg) {
            const Instant t = nearestInstantOfSolarLongitude(c.lambdaMaxDeg + d, near);
            const auto got = activeSources(t, only(c.code));
            ASSERT_EQ(got.size(), 1u) << c.code << " " << d;
            const double want = d == 0.0 ? c.zhr : c.zhr / 2;
            EXPECT_NEAR(got[0].strength, want, want * 1e-3) << c.code << " " << d;
            EXPECT_LE(got[0].strengthLow, got[0].strength);
            EXPECT_GE(got[0].strengthHigh, got[0].strength);
            if (d == 0.0) EXPECT_NEAR(got[0].strengthHigh, c.zhr, 1e-9);
            else EXPECT_GT(got[0].strengthHigh, got[0].strength);
        }
    }
}

// Windows from the table: QUA 12-28 .. 01-12 and COM 12-04 .. 01-30 run
// across the new year, in 1996 as in 2027.
TEST(ShowerActivity, WindowsAcrossTheNewYear) {
    struct Case {
        const char* code;
        int y, m, d;
        bool active;
    };
    const Case cases[] = {
        {"QUA", 2026, 12, 20, false}, {"QUA", 2026, 12, 29, true}, {"QUA", 2027, 1, 12, true},
        {"QUA", 2027, 1, 14, false},  {"QUA", 1996, 1, 1, true},   {"QUA", 1995, 12, 26, false},
        {"COM", 2027, 1, 28, true},   {"COM", 2027, 2, 2, false},  {"COM", 2100, 12, 10, true},
        {"GEM", 2026, 12, 22, false}, {"GEM", 2026, 12, 6, true},
    };
    for (const Case& c : cases) {
        const auto got = activeSources(instantFromUtc(c.y, c.m, c.d, 12), only(c.code));
        EXPECT_EQ(!got.empty(), c.active) << c.code << " " << c.y << "-" << c.m << "-" << c.d;
    }
    // Held at its peak, a shower is on whatever the date.
    SourceSelection held = only("QUA");
    held.holdAtPeak = true;
    const auto july = activeSources(instantFromUtc(2026, 7, 1), held);
    ASSERT_EQ(july.size(), 1u);
    EXPECT_EQ(july[0].strength, 80.0);
}

// RA(t) = ra_max + ra_drift (t - t_max) and the same for Dec (table README);
// the mean solar rate used to count the days is at most 3.5 % off.
TEST(ShowerActivity, RadiantDriftsFromTheMaximum) {
    const Instant tMax = nearestInstantOfSolarLongitude(140.0, instantFromUtc(2026, 8, 12));
    for (double days : {-6.0, 0.0, 5.0}) {
        const auto got = activeSources(addMinutes(tMax, days * 1440.0), only("PER"));
        ASSERT_EQ(got.size(), 1u);
        const Vec3 v = got[0].samples.at(0).directionJ2000;
        const double ra = std::atan2(v.y, v.x) * 180.0 / M_PI;
        const double dec = std::asin(v.z) * 180.0 / M_PI;
        EXPECT_NEAR(ra, 48.0 + 1.28 * days, 0.035 * 1.28 * std::fabs(days) + 1e-6) << days;
        EXPECT_NEAR(dec, 58.0 + 0.10 * days, 0.035 * 0.10 * std::fabs(days) + 1e-6) << days;
    }
    // Held at the peak, the radiant stays at the maximum's.
    SourceSelection held = only("PER");
    held.holdAtPeak = true;
    const Vec3 v = activeSources(addMinutes(tMax, 5 * 1440.0), held).at(0).samples.at(0).directionJ2000;
    EXPECT_NEAR(std::atan2(v.y, v.x) * 180.0 / M_PI, 48.0, 1e-9);
}

// A source holds its samples in place: the sporadic pattern fits, one more
// is refused rather than written past the end, and a copy keeps them.
TEST(SporadicSources, SamplesHeldInPlaceWithinTheirRoom) {
    const auto got = activeSources(instantFromUtc(2026, 3, 15, 0), SourceSelection{});
    const Source* nap = find(got, "NAP");
    ASSERT_NE(nap, nullptr);
    Source full = *nap;
    ASSERT_EQ(full.samples.size(), RadiantSamples::kCapacity);
    EXPECT_THROW(full.samples.push_back({{0, 0, 1}, 0.0}), std::length_error);
    EXPECT_THROW((void)full.samples.at(RadiantSamples::kCapacity), std::out_of_range);
    EXPECT_EQ(full.samples.size(), RadiantSamples::kCapacity);
    for (std::size_t k = 0; k < full.samples.size(); ++k) {
        EXPECT_EQ(full.samples[k].share, nap->samples[k].share);
        EXPECT_EQ(full.samples[k].directionJ2000.z, nap->samples[k].directionJ2000.z);
    }
}

// A kept list is refilled whole: after a longer list at another instant
// it holds what a fresh one holds, and nothing of the old; a source made
// empty holds no samples and the documented defaults.
TEST(SporadicSources, AKeptListIsRefilledWhole) {
    SourceSelection peak;
    peak.holdAtPeak = true;
    const Instant t = instantFromUtc(2026, 12, 14, 2, 17);
    for (const SourceSelection& sel : {SourceSelection{}, only("GEM"), only("ANT")}) {
        std::vector<Source> kept;
        activeSources(instantFromUtc(2026, 8, 12), peak, kept);
        ASSERT_GT(kept.size(), 20u);
        activeSources(t, sel, kept);
        const std::vector<Source> fresh = activeSources(t, sel);
        ASSERT_FALSE(fresh.empty());
        ASSERT_EQ(kept.size(), fresh.size());
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            EXPECT_EQ(kept[i].code, fresh[i].code);
            EXPECT_EQ(kept[i].strength, fresh[i].strength);
            EXPECT_EQ(kept[i].strengthLow, fresh[i].strengthLow);
            EXPECT_EQ(kept[i].massIndex, fresh[i].massIndex);
            ASSERT_EQ(kept[i].samples.size(), fresh[i].samples.size());
            for (std::size_t k = 0; k < fresh[i].samples.size(); ++k) {
                EXPECT_EQ(kept[i].samples[k].share, fresh[i].samples[k].share);
                EXPECT_EQ(kept[i].samples[k].directionJ2000.x, fresh[i].samples[k].directionJ2000.x);
            }
        }
    }
    const Source empty;
    EXPECT_TRUE(empty.samples.empty());
    EXPECT_FALSE(empty.sporadic);
    EXPECT_EQ(empty.massIndex, 2.0);
    EXPECT_EQ(empty.strength, 0.0);
    EXPECT_EQ(empty.strengthHigh, 0.0);
}

// The table's ANT row is the sporadic antihelion source: once, as sporadic.
TEST(SporadicSources, AntihelionCountedOnce) {
    const Instant t = instantFromUtc(2026, 3, 15, 0);  // inside ANT's window, no Taurids
    SourceSelection all;
    int ant = 0, sporadic = 0;
    double antStrength = 0;
    for (const Source& s : activeSources(t, all)) {
        ant += s.code == "ANT";
        if (s.code == "ANT") {
            EXPECT_TRUE(s.sporadic);
            antStrength = s.strength;
        }
        if (!s.sporadic) continue;
        ++sporadic;
        double shares = 0;
        for (const RadiantSample& p : s.samples) {
            shares += p.share;
            EXPECT_NEAR(norm(p.directionJ2000), 1.0, 1e-12);
        }
        EXPECT_NEAR(shares, 1.0, 1e-12) << s.code;
        EXPECT_GE(s.samples.size(), 10u);
        EXPECT_LE(s.samples.size(), 20u);
    }
    EXPECT_EQ(ant, 1);
    EXPECT_EQ(sporadic, 6);
    EXPECT_NEAR(antStrength, 4.0, 1e-9);  // the stated anchor: the IMO's ANT ZHR
    SourceSelection showers;
    showers.sporadic = false;
    EXPECT_EQ(find(activeSources(t, showers), "ANT"), nullptr);
}

// The sporadic background as a visual observer would count it, each
// source's zenithal rate times the sine of its elevation: before dawn at
// 50 N, in every season, no more than the 16 an hour published for the
// corrected sporadic rate at 4 a.m. (anchored on the IMO's ANT area, the
// model is the low end) and not below a third of it.
TEST(SporadicSources, BeforeDawnAVisualObserverCountsNearThePublishedRate) {
    constexpr double kPublishedPreDawnPerHour = 16;  // Gale Encyclopedia of Science, "Sporadic meteors"
    const double lat = 50 * ERFA_DD2R, lon = 10 * ERFA_DD2R;
    const Vec3 up{std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
    SourceSelection sporadic;
    sporadic.allShowers = false;
    for (const int month : {1, 3, 7, 9}) {
        double best = 0;
        for (int hour = 0; hour < 24; ++hour) {
            const Instant t = instantFromUtc(2026, month, 20, hour);
            const Mat3 toEarth = celestialToTerrestrial(t);
            double rate = 0;
            for (const Source& s : activeSources(t, sporadic))
                for (const RadiantSample& p : s.samples)
                    rate += s.strength * p.share * std::max(0.0, dot(toEarth * p.directionJ2000, up));
            best = std::max(best, rate);
        }
        EXPECT_LE(best, kPublishedPreDawnPerHour) << month;
        EXPECT_GE(best, kPublishedPreDawnPerHour / 3) << month;
    }
}

// The apex of the Earth's way lies on the ecliptic 90 deg west of the Sun,
// the apex sources 15 deg north and south of it (Jones & Brown 1993). The
// Earth's heliocentric velocity (ERFA eraEpv00) points at the apex within
// the orbit's eccentricity, 0.0167 rad (0.96 deg).
TEST(SporadicSources, ApexNinetyDegreesWestOfTheSun) {
    double ecm[3][3];
    eraEcm06(ERFA_DJ00, 0.0, ecm);
    auto ecliptic = [&](const Vec3& v, double& lonDeg, double& latDeg) {
        double in[3] = {v.x, v.y, v.z};
        double e[3];
        eraRxp(ecm, in, e);
        lonDeg = std::atan2(e[1], e[0]) * 180.0 / M_PI;
        latDeg = std::asin(e[2]) * 180.0 / M_PI;
    };
    for (const Instant t : {instantFromUtc(2026, 1, 4, 7), instantFromUtc(2026, 7, 4, 19)}) {
        const auto got = activeSources(t, SourceSelection{});
        const Vec3 n = find(got, "NAP")->samples.at(0).directionJ2000;
        const Vec3 s = find(got, "SAP")->samples.at(0).directionJ2000;
        double nLon, nLat, mLon, mLat;
        ecliptic(n, nLon, nLat);
        ecliptic(unit(n + s), mLon, mLat);
        EXPECT_NEAR(nLat, 15.0, 1e-6);
        EXPECT_NEAR(mLat, 0.0, 1e-6);
        EXPECT_NEAR(std::remainder(mLon - (solarLongitudeJ2000Deg(t) - 90.0), 360.0), 0.0, 1e-6);
        double pvh[2][3], pvb[2][3];
        eraEpv00(t.jd1, t.jd2, pvh, pvb);  // UTC for TDB: 69 s, nothing here
        const Vec3 velocity{pvh[1][0], pvh[1][1], pvh[1][2]};
        EXPECT_LT(std::acos(dot(unit(velocity), unit(n + s))) * 180.0 / M_PI, 1.0);
    }
}

}  // namespace
}  // namespace zorb::forecast
