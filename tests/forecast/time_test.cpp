// Time and the Sun against published vectors and an almanac's sidereal time.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <cmath>
#include <stdexcept>

#include "forecast/Time.hpp"

namespace zorb::forecast {
namespace {

constexpr double kPi = 3.14159265358979323846;

double wrappedDiffDeg(double a, double b) {
    double d = std::fmod(a - b, 360.0);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

// Steyaert-method vectors (UT taken as TT, which shifts lambda by under
// 0.001 deg); physics notes, section "Solar longitude for any year".
TEST(SolarLongitude, MatchesPublishedVectors) {
    struct Case {
        int y, mo, d, h, mi;
        double lambdaDeg;
    };
    const Case cases[] = {
        {2000, 1, 1, 12, 0, 280.3776}, {1996, 1, 3, 0, 0, 281.9370}, {2023, 8, 13, 0, 0, 139.6965},
        {2026, 1, 3, 0, 0, 282.2464},  {2026, 8, 12, 12, 0, 139.4384}, {2026, 12, 14, 0, 0, 261.6191},
    };
    for (const Case& c : cases) {
        const double got = solarLongitudeJ2000Deg(instantFromUtc(c.y, c.mo, c.d, c.h, c.mi));
        EXPECT_NEAR(wrappedDiffDeg(got, c.lambdaDeg), 0.0, 0.01) << c.y << "-" << c.mo << "-" << c.d;
    }
}

// The hourly longitude is the exact one on the whole hour and within
// 1e-6 deg between, whatever order the hours come in (forward across
// midnight, as a span takes them, backward, or jumping): each thread
// keeps its last hour's end for the next.
TEST(SolarLongitude, HourlyIsTheSameInAnyOrder) {
    std::vector<Instant> times;
    for (int m = 0; m < 6 * 60; m += 20) times.push_back(addMinutes(instantFromUtc(2026, 12, 31, 21), m));
    times.push_back(instantFromUtc(2026, 6, 1, 5, 40));
    times.push_back(instantFromUtc(2026, 6, 1, 4, 10));
    const auto run = [&](bool backward) {
        std::vector<double> out(times.size());
        std::thread([&] {
            for (std::size_t i = 0; i < times.size(); ++i) {
                const std::size_t k = backward ? times.size() - 1 - i : i;
                out[k] = solarLongitudeJ2000DegHourly(times[k]);
            }
        }).join();
        return out;
    };
    const std::vector<double> forward = run(false), backward = run(true);
    for (std::size_t i = 0; i < times.size(); ++i) {
        EXPECT_EQ(forward[i], backward[i]) << i;
        const double exact = solarLongitudeJ2000Deg(times[i]);
        EXPECT_NEAR(wrappedDiffDeg(forward[i], exact), 0.0, 1e-6) << i;
        if (utcFields(times[i]).minute == 0) {
            EXPECT_EQ(forward[i], exact) << i;
        }
    }
}

// Inverse vectors from the same notes, given to the minute with UT as TT.
// True UTC comes out about 1 min earlier (TT - UTC = 69 s); Steyaert's
// series and ERFA's differ by a few minutes at most.
TEST(SolarLongitude, InverseFindsPublishedMaxima) {
    struct Case {
        double lambdaDeg;
        int y, mo, d, h, mi;
        double toleranceMin;
    };
    const Case cases[] = {
        {283.15, 2026, 1, 3, 21, 17, 15.0},  // Quadrantids 2026, the stated bound
        {140.0, 2026, 8, 13, 2, 2, 5.0},     // Perseids
        {262.2, 2026, 12, 14, 13, 42, 5.0},  // Geminids
        {76.6, 2026, 6, 7, 17, 7, 5.0},      // Daytime Arietids
        {283.15, 1996, 1, 4, 4, 34, 5.0},    // Quadrantids 1996
    };
    for (const Case& c : cases) {
        const Instant want = instantFromUtc(c.y, c.mo, c.d, c.h, c.mi);
        // From a month before, and from four months away on either side.
        const Instant first = instantOfSolarLongitude(c.lambdaDeg, addMinutes(want, -30 * 1440.0));
        EXPECT_NEAR(minutesBetween(want, first), 0.0, c.toleranceMin) << c.lambdaDeg << " " << c.y;
        for (double offsetDays : {-120.0, 120.0}) {
            const Instant near = nearestInstantOfSolarLongitude(c.lambdaDeg, addMinutes(want, offsetDays * 1440.0));
            EXPECT_NEAR(minutesBetween(want, near), 0.0, c.toleranceMin) << c.lambdaDeg << " " << offsetDays;
        }
    }
}

TEST(SolarLongitude, InverseIsAtOrAfterItsStart) {
    const Instant t0 = instantFromUtc(2026, 1, 3, 21, 17);
    const double lambdaNow = solarLongitudeJ2000Deg(t0);
    // A target a hair behind the start lies a year ahead, not just before it.
    const Instant next = instantOfSolarLongitude(lambdaNow - 0.001, t0);
    EXPECT_NEAR(minutesBetween(t0, next) / 1440.0, 365.24, 0.1);
    EXPECT_NEAR(wrappedDiffDeg(solarLongitudeJ2000Deg(next), lambdaNow - 0.001), 0.0, 1e-5);
    // Across the 360/0 wrap (the March equinox of J2000 longitude).
    const Instant spring = instantOfSolarLongitude(0.0, t0);
    EXPECT_EQ(utcFields(spring).month, 3);
    EXPECT_NEAR(wrappedDiffDeg(solarLongitudeJ2000Deg(spring), 0.0), 0.0, 1e-5);
}

TEST(Instant, CalendarRoundTripAndRange) {
    const Instant t = instantFromUtc(2016, 12, 31, 23, 59, 60.0);  // a leap second
    const UtcFields f = utcFields(t);
    EXPECT_EQ(f.year, 2016);
    EXPECT_EQ(f.second, 60);
    const UtcFields g = utcFields(addMinutes(instantFromUtc(2026, 12, 31, 23, 30), 45));
    EXPECT_EQ(g.year, 2027);
    EXPECT_EQ(g.day, 1);
    EXPECT_EQ(g.hour, 0);
    EXPECT_EQ(g.minute, 15);
    EXPECT_NEAR(minutesBetween(instantFromUtc(1900, 1, 1), instantFromUtc(2100, 12, 31)),
                73413.0 * 1440.0, 1e-6);  // 201 years less one day: 73413 days
    EXPECT_THROW(instantFromUtc(1899, 12, 31), std::invalid_argument);
    EXPECT_THROW(instantFromUtc(2101, 1, 1), std::invalid_argument);
    EXPECT_THROW(instantFromUtc(2026, 2, 30), std::invalid_argument);
    EXPECT_THROW(instantFromUtc(2026, 1, 1, 24, 0), std::invalid_argument);
}

double raDeg(const Vec3& v) {
    double ra = std::atan2(v.y, v.x) * 180.0 / kPi;
    return ra < 0 ? ra + 360.0 : ra;
}

// The J2000 direction of the Greenwich meridian on the equator has the right
// ascension of mean sidereal time, moved to J2000 by the precession in right
// ascension on the equator, m = 3.07496 s of time per year (Meeus,
// Astronomical Algorithms, 2nd ed., eq. 21.1). Published sidereal times:
// J2000.0 (2000-01-01 12h UT1) 18h41m50.54841s, the constant of the IAU 1982
// GMST formula; 1987-04-10 19:21:00 UT 8h34m57.0896s (Meeus example 12.b).
TEST(CelestialToTerrestrial, GreenwichMeridianAtPublishedSiderealTime) {
    struct Case {
        Instant t;
        double gmstDeg;
        double yearsFromJ2000;
    };
    const Case cases[] = {
        {instantFromUtc(2000, 1, 1, 12, 0), (18 + 41 / 60.0 + 50.54841 / 3600.0) * 15.0, 0.0},
        {instantFromUtc(1987, 4, 10, 19, 21), (8 + 34 / 60.0 + 57.0896 / 3600.0) * 15.0, -12.73},
    };
    for (const Case& c : cases) {
        const Mat3 m = celestialToTerrestrial(c.t);
        // Earth-fixed x axis back to J2000: the transpose's first column.
        const Vec3 greenwich{m.m[0][0], m.m[0][1], m.m[0][2]};
        const double expectedRaDeg = c.gmstDeg - 3.07496 * 15.0 / 3600.0 * c.yearsFromJ2000;
        // 0.004 deg covers UT1 - UTC (under 0.9 s) and the rounding of m.
        EXPECT_NEAR(wrappedDiffDeg(raDeg(greenwich), expectedRaDeg), 0.0, 0.004) << c.yearsFromJ2000;
        EXPECT_NEAR(greenwich.z, 0.0, 0.003);  // on the equator up to precession and nutation
    }
}

// The north celestial pole stays within the precession of the pole
// (20.04 arcsec a year, Meeus eq. 21.1) of the Earth's axis: at most 0.56 deg
// in 1900 and 2100, and about 0.15 deg in 2026. A rotation matrix keeps
// lengths, and sidereal time turns the sky once a sidereal day.
TEST(CelestialToTerrestrial, PoleStaysNearTheAxisAndSkyTurnsOncePerSiderealDay) {
    struct Case {
        Instant t;
        double maxPoleDeg;
    };
    const Case cases[] = {{instantFromUtc(1900, 1, 1), 0.57},
                          {instantFromUtc(2026, 1, 4, 7, 0), 0.16},
                          {instantFromUtc(2100, 12, 31, 23, 0), 0.57}};
    for (const Case& c : cases) {
        const Mat3 m = celestialToTerrestrial(c.t);
        const Vec3 pole = m * Vec3{0, 0, 1};
        EXPECT_NEAR(norm(pole), 1.0, 1e-12);
        EXPECT_LT(std::acos(pole.z) * 180.0 / kPi, c.maxPoleDeg);
        EXPECT_GT(std::acos(pole.z) * 180.0 / kPi, c.maxPoleDeg - 0.2);
        // 23h 56m 4.0905s later (one sidereal day) a star is back in place.
        const Vec3 star = directionFromRaDec(101.287, -16.716);  // Sirius
        const Vec3 a = m * star;
        const Vec3 b = celestialToTerrestrial(addMinutes(c.t, 1436.068175)) * star;
        EXPECT_LT(norm(a - b), 1e-5);
    }
}

}  // namespace
}  // namespace zorb::forecast
