#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "EngineFixture.hpp"
#include "shell/Numbers.hpp"

namespace zorb {
namespace {

using test::degrees;
using test::engine;
using test::failureNumber;

SiderealDay siderealDayOf(float day, float month, float year) {
    return prepareSiderealDay(PredictionDate{day, month, year}, engine().table);
}

TEST(SiderealDay, DayNumbersAcrossLeapYears) {
    struct Case {
        float day, month, year, dayNumber;
    };
    const Case cases[] = {
        {1, 1, 1995, 1},    {3, 1, 1996, 3},    {31, 12, 1995, 365}, {31, 12, 1996, 366},
        {29, 2, 1996, 60},  {1, 3, 1996, 61},   {1, 3, 1995, 60},    {1, 3, 2000, 61},
        {1, 3, 1900, 60},   {1, 3, 2100, 60},   {12, 8, 1996, 225},  {28, 2, 2000, 59},
    };
    for (const Case& c : cases)
        EXPECT_EQ(siderealDayOf(c.day, c.month, c.year).dayNumber, c.dayNumber)
            << c.day << "." << c.month << "." << c.year;
}

TEST(SiderealDay, BaseFollowsTheFourYearCycle) {
    struct Case {
        float year;
        const char* base;  // seven significant digits
    };
    const Case cases[] = {
        {1982, " 6.622408"}, {1983, " 6.606493"}, {1984, " 6.590579"}, {1985, " 6.640374"},
        {1986, " 6.62446"},  {1995, " 6.612649"}, {1996, " 6.596735"}, {2000, " 6.598787"},
        {1981, " 6.638322"},  // before 1982 the floor keeps the slot in the cycle
    };
    for (const Case& c : cases) EXPECT_EQ(numberText(siderealDayOf(1, 1, c.year).siderealBase), c.base) << c.year;
}

TEST(LocalSiderealTime, HoursLongitudeAndReduction) {
    const SiderealDay firstOf1982 = siderealDayOf(1, 1, 1982);
    EXPECT_EQ(numberText(localSiderealTime(0, 0, firstOf1982)), " 6.688118");

    const SiderealDay day = siderealDayOf(3, 1, 1996);
    const float jo40Longitude = locatorToPosition("JO40AB").longitude;
    EXPECT_NEAR(localSiderealTime(0, jo40Longitude, day), 7.32998, 5e-6);
    EXPECT_NEAR(localSiderealTime(13, jo40Longitude, day), 20.36557, 5e-6);
    // Hour 24 is reduced by 24 and lands 24 x 0.0027379 h after hour 0.
    EXPECT_NEAR(localSiderealTime(24, jo40Longitude, day) - localSiderealTime(0, jo40Longitude, day), 0.0657, 1e-4);
    // Far west in the first hours the time stays negative.
    EXPECT_LT(localSiderealTime(0, -179.958333f, day), 0);
}

TEST(LocateRadiant, QuadrantidsSeenFromJO40AB) {
    const MathConstants& k = engine().k;
    const Radiant quadrantids = radiantOf(ShowerRecord("230  48 100  101  501  301 QUADRANTIDS"), k);
    const PathGeometry g = computePathGeometry(locatorToPosition("JO40AB"), locatorToPosition("KP20AA"), k);
    const SiderealDay day = siderealDayOf(3, 1, 1996);
    struct Case {
        float hour;
        double altitude, azimuth;  // degrees
    };
    for (const Case& c : {Case{0, 20.78, 38.28}, Case{13, 42.65, 298.28}}) {
        const RadiantPosition p = locateRadiant(c.hour, g.ownLongitude, g.ownLatitude, quadrantids, day, k);
        EXPECT_NEAR(degrees(p.altitude), c.altitude, 0.005) << c.hour;
        EXPECT_NEAR(degrees(p.azimuth), c.azimuth, 0.005) << c.hour;
    }
}

// A radiant on the celestial equator seen from the equator: X is exactly 0
// at every hour, and at hour angle 0 the radiant is in the zenith.
struct EquatorSky {
    const MathConstants& k = engine().k;
    SiderealDay day = siderealDayOf(3, 1, 1996);
    // Right ascension that puts the radiant at the given hour angle at hour 0, longitude 0.
    Radiant atHourAngle(double hourAngleDegrees) const {
        return Radiant{static_cast<float>(15.0L * localSiderealTime(0, 0, day) - hourAngleDegrees), 0};
    }
    RadiantPosition locate(const Radiant& r, float latitude = 0) const { return locateRadiant(0, 0, latitude, r, day, k); }
};

// Before: X = 0 was a division by zero (failure 11) in every hour of such a sky.
TEST(LocateRadiant, ZeroDivisorInTheAzimuthGivesTheQuadrantLimit) {
    const EquatorSky sky;
    RadiantPosition east, west;
    EXPECT_EQ(failureNumber([&] { east = sky.locate(sky.atHourAngle(-30)); }), 0);
    EXPECT_EQ(failureNumber([&] { west = sky.locate(sky.atHourAngle(30)); }), 0);
    EXPECT_NEAR(degrees(east.altitude), 60, 1e-3);
    EXPECT_EQ(east.azimuth, static_cast<float>(sky.k.pi / 2.0L));
    EXPECT_NEAR(degrees(west.altitude), 60, 1e-3);
    EXPECT_EQ(west.azimuth, static_cast<float>(sky.k.pi * 1.5L));
}

// Before: s = 1 or -1 left 1 - s^2 = 0 under the root, a division by zero.
TEST(LocateRadiant, ZenithAndNadirWithinSinglePrecision) {
    const EquatorSky sky;
    const float halfPi = static_cast<float>(sky.k.pi / 2.0L);
    // Straight overhead, and 0.01 degree off it, which single precision cannot tell apart.
    for (double hourAngle : {0.0, 0.01}) {
        RadiantPosition zenith;
        EXPECT_EQ(failureNumber([&] { zenith = sky.locate(sky.atHourAngle(hourAngle)); }), 0);
        EXPECT_EQ(zenith.altitude, halfPi) << hourAngle;
        EXPECT_EQ(zenith.azimuth, 0) << hourAngle;
    }
    const RadiantPosition nadir = sky.locate(sky.atHourAngle(180));
    EXPECT_EQ(nadir.altitude, -halfPi);
    EXPECT_EQ(nadir.azimuth, 0);
}

struct WorkedProfile {
    const char* record;
    PredictionDate date;
    int hour;
    std::array<float, 5> values;  // NE/SW, E/W, NW/SE, N/S, path
};

ReflectionProfile profileFrom(const char* own, const char* partner, const ShowerRecord& shower, PredictionDate date) {
    const MathConstants& k = engine().k;
    const PathGeometry g = computePathGeometry(locatorToPosition(own), locatorToPosition(partner), k);
    return computeReflectionProfile(g, radiantOf(shower, k), date, engine().table, k);
}

TEST(ReflectionProfile, WorkedProfilesFromJO40ABToKP20AA) {
    const WorkedProfile cases[] = {
        {"230  48 100  101  501  301 QUADRANTIDS", {3, 1, 1996}, 0, {8, 52, 66, 41, 9}},
        {"230  48 100  101  501  301 QUADRANTIDS", {3, 1, 1996}, 13, {95, 47, 29, 88, 99}},
        {" 45  59  80 2007 2308 1208 PERSEIDS", {12, 8, 1996}, 0, {5, 67, 100, 74, 32}},
    };
    for (const WorkedProfile& c : cases) {
        const ReflectionProfile p = profileFrom("JO40AB", "KP20AA", ShowerRecord(c.record), c.date);
        for (int k = 1; k <= 5; ++k)
            EXPECT_EQ(p.at(5 * c.hour + k), c.values[static_cast<size_t>(k - 1)]) << c.record << " hour " << c.hour << " k " << k;
    }
}

TEST(ReflectionProfile, RadiantThatNeverRisesGivesOnlyZeros) {
    const ReflectionProfile p =
        profileFrom("JO40AB", "KP20AA", ShowerRecord("207 -58   6 3101 2002  802 Alpha Centaurids"), {8, 2, 1996});
    for (int i = 1; i <= 125; ++i) EXPECT_EQ(p.at(i), 0) << i;
}

TEST(ReflectionProfile, IndexRunsHourByHourThenDirection) {
    const MathConstants& k = engine().k;
    const ShowerRecord quadrantids("230  48 100  101  501  301 QUADRANTIDS");
    const PredictionDate date{3, 1, 1996};
    const ReflectionProfile p = profileFrom("JO40AB", "KP20AA", quadrantids, date);
    const PathGeometry g = computePathGeometry(locatorToPosition("JO40AB"), locatorToPosition("KP20AA"), k);
    const Radiant r = radiantOf(quadrantids, k);
    const SiderealDay day = siderealDayOf(3, 1, 1996);

    // The rating of one hour and direction, worked out here from the radiant
    // positions, for the indices the layout names.
    auto expected = [&](int hour, int direction) {
        const RadiantPosition own = locateRadiant(static_cast<float>(hour), g.ownLongitude, g.ownLatitude, r, day, k);
        const PathMidpoint m = pathMidpoint(g);
        const double azimuth = direction == 5
                                   ? locateRadiant(static_cast<float>(hour), m.longitude, m.latitude, r, day, k).azimuth
                                   : own.azimuth;
        const double angle = direction == 5 ? g.bearing : (45.0 * direction) * M_PI / 180;
        const double f = std::sin(2.0 * own.altitude) / 2;
        const double raw = (f >= 0 ? std::fabs(std::sin(angle - azimuth)) : std::fabs(std::cos(angle - azimuth))) * f;
        return std::max(0.0, std::floor(200 * raw + 0.5));
    };
    EXPECT_EQ(p.at(1), 8);  // NE/SW, hour 0
    EXPECT_EQ(p.at(5), 9);  // path, hour 0
    EXPECT_EQ(p.at(6), expected(1, 1));
    EXPECT_EQ(p.at(125), expected(24, 5));
    EXPECT_EQ(p.at(6), p.at(1, ProfileDirection::NorthEastSouthWest));
    EXPECT_EQ(p.at(125), p.at(24, ProfileDirection::Path));
    for (int hour = 0; hour <= 24; ++hour)
        for (int direction = 1; direction <= 5; ++direction)
            EXPECT_EQ(p.at(5 * hour + direction), expected(hour, direction)) << hour << " " << direction;

    const ReflectionProfile again = profileFrom("JO40AB", "KP20AA", quadrantids, date);
    EXPECT_EQ(again.values, p.values);
}

// Before: the altitude's zero divisor in the zenith was failure 11; now the
// factor is 0 and so are that hour's values.
TEST(ReflectionProfile, RadiantInTheZenithRatesZero) {
    const EquatorSky sky;
    PathGeometry g;  // both ends at 0 N 0 E
    const Radiant overhead = sky.atHourAngle(0);
    ReflectionProfile p;
    EXPECT_EQ(failureNumber([&] { p = computeReflectionProfile(g, overhead, {3, 1, 1996}, engine().table, sky.k); }), 0);
    for (int direction = 1; direction <= 5; ++direction) EXPECT_EQ(p.at(direction), 0) << direction;
    // Later hours, with the radiant off the zenith, rate as usual.
    float later = 0;
    for (int i = 6; i <= 125; ++i) later += p.at(i);
    EXPECT_GT(later, 0);
}

// Before: X = 0 at the midpoint (0 N 0 E, between JJ00AA and II99XX) for a
// radiant on the celestial equator made every hour a division by zero.
TEST(ReflectionProfile, MidpointOnTheEquatorForAnEquatorialRadiant) {
    const ShowerRecord etaAquilaeids("294   0   0  205 2007    0 Eta Aquilaeids");
    const MathConstants& k = engine().k;
    const PathGeometry g = computePathGeometry(locatorToPosition("JJ00AA"), locatorToPosition("II99XX"), k);
    ASSERT_EQ(pathMidpoint(g).longitude, 0);
    ASSERT_EQ(pathMidpoint(g).latitude, 0);
    ReflectionProfile p;
    EXPECT_EQ(failureNumber([&] { p = computeReflectionProfile(g, radiantOf(etaAquilaeids, k), {20, 7, 1996}, engine().table, k); }), 0);
    const Radiant r = radiantOf(etaAquilaeids, k);
    const SiderealDay day = siderealDayOf(20, 7, 1996);
    for (int hour = 0; hour <= 24; ++hour) {
        const float azimuth = locateRadiant(static_cast<float>(hour), 0, 0, r, day, k).azimuth;
        EXPECT_TRUE(azimuth == static_cast<float>(k.pi / 2.0L) || azimuth == static_cast<float>(k.pi * 1.5L) || azimuth == 0)
            << hour;
        EXPECT_GE(p.at(hour, ProfileDirection::Path), 0);
        EXPECT_LE(p.at(hour, ProfileDirection::Path), 100);
    }
}

TEST(ReflectionProfile, MidpointAcrossTheDateLineTakesTheShorterWay) {
    const MathConstants& k = engine().k;
    struct Case {
        const char* own;
        const char* partner;
        float longitude;
    };
    // The plain means would be -9.958333, -9.958333 and 0: on the far side of the Earth.
    for (const Case& c : {Case{"RR00AA", "AR00AA", 170.041672f}, Case{"AR00AA", "RR00AA", 170.041672f},
                          Case{"AR00AX", "RR99XX", -180}}) {
        const PathGeometry g = computePathGeometry(locatorToPosition(c.own), locatorToPosition(c.partner), k);
        EXPECT_FLOAT_EQ(pathMidpoint(g).longitude, c.longitude) << c.own;
    }
    // Paths that stay on one side keep the plain mean exactly.
    const PathGeometry plain = computePathGeometry(locatorToPosition("JO40AB"), locatorToPosition("KP20AA"), k);
    EXPECT_EQ(pathMidpoint(plain).longitude,
              static_cast<float>((static_cast<long double>(plain.partnerLongitude) - plain.ownLongitude) / 2 + plain.ownLongitude));

    // The profile rates from that midpoint: the same path with the partner's
    // longitude written 360 degrees on (no crossing) gives the same values.
    const ShowerRecord perseids(" 45  59  80 2007 2308 1208 PERSEIDS");
    const PathGeometry crossing = computePathGeometry(locatorToPosition("RR00AA"), locatorToPosition("AR00AA"), k);
    PathGeometry unwrapped = crossing;
    unwrapped.partnerLongitude = static_cast<float>(crossing.partnerLongitude + 360.0L);
    ASSERT_EQ(pathMidpoint(unwrapped).longitude, pathMidpoint(crossing).longitude);
    const Radiant r = radiantOf(perseids, k);
    const ReflectionProfile a = computeReflectionProfile(crossing, r, {12, 8, 1996}, engine().table, k);
    const ReflectionProfile b = computeReflectionProfile(unwrapped, r, {12, 8, 1996}, engine().table, k);
    EXPECT_EQ(a.values, b.values);
}

}  // namespace
}  // namespace zorb
