#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "EngineFixture.hpp"
#include "base/CivilDate.hpp"
#include "shell/Numbers.hpp"

namespace zorb {
namespace {

using test::degrees;
using test::engine;
using test::failureNumber;

GeoPosition at(const char* locator) { return locatorToPosition(locator); }

TEST(LocatorToPosition, SubSquareCentres) {
    struct Case {
        const char* locator;
        const char* longitude;  // as the station panel's seven digits show it
        const char* latitude;
    };
    const Case cases[] = {
        {"AA00AA", "-179.9583", "-89.97916"}, {"II99XX", "-4.166667E-2", "-2.083333E-2"},
        {"JJ00AA", " 4.166667E-2", " 2.083333E-2"}, {"JJ99XX", " 19.95833", " 9.979167"},
        {"RR99XX", " 179.9583", " 89.97916"}, {"JO40AB", " 8.041667", " 50.0625"},
        // Nothing is validated: a lower-case letter counts 32 steps on, a
        // non-digit in a digit position counts 0.
        {"jo40ab", " 650.7083", " 371.3958"}, {"JOX0AB", " 4.166667E-2", " 50.0625"},
    };
    for (const Case& c : cases) {
        const GeoPosition p = at(c.locator);
        EXPECT_EQ(numberText(p.longitude), c.longitude) << c.locator;
        EXPECT_EQ(numberText(p.latitude), c.latitude) << c.locator;
    }
}

TEST(LocatorToPosition, WorkedValuesToSixDecimals) {
    EXPECT_NEAR(at("AA00AA").longitude, -179.958333, 5e-6);
    EXPECT_NEAR(at("AA00AA").latitude, -89.979167, 5e-6);
    EXPECT_NEAR(at("II99XX").longitude, -0.041667, 5e-7);
    EXPECT_NEAR(at("II99XX").latitude, -0.020833, 5e-7);
    EXPECT_NEAR(at("RR99XX").longitude, 179.958333, 5e-6);
    EXPECT_NEAR(at("RR99XX").latitude, 89.979167, 5e-6);
}

TEST(LocatorToPosition, OnlyTheFirstSixCharactersCount) {
    const GeoPosition six = at("JO40AB");
    const GeoPosition longer = at("JO40ABXX99");
    EXPECT_EQ(six.longitude, longer.longitude);
    EXPECT_EQ(six.latitude, longer.latitude);
}

TEST(LocatorToPosition, MissingLetterIsAnIllegalFunctionCall) {
    for (const char* shortLocator : {"", "J", "JO40", "JO40A"})
        EXPECT_EQ(failureNumber([&] { locatorToPosition(shortLocator); }), 5) << '"' << shortLocator << '"';
}

struct PathCase {
    const char* own;
    const char* partner;
    double unrounded;  // km
    float distance;
    float bearingDegrees;
    float elevationDegrees;
};

TEST(PathGeometry, WorkedPaths) {
    const PathCase cases[] = {
        {"JO40AB", "JO50AB", 142.76, 143, 89, 54},
        {"JO40AB", "KP20AA", 1497.0, 1497, 36, 5},
        {"JO40AB", "IO91WM", 596.0, 596, 289, 18},
        // The single-precision cosine limits short paths: 4.63 km on the sphere.
        {"JJ00AA", "JJ00AB", 4.40, 4, 0, 89},
    };
    const MathConstants& k = engine().k;
    for (const PathCase& c : cases) {
        const PathGeometry g = computePathGeometry(at(c.own), at(c.partner), k);
        EXPECT_NEAR(pathDistance(at(c.own), at(c.partner), k), c.unrounded, 0.5) << c.partner;
        EXPECT_EQ(g.distance, c.distance) << c.partner;
        EXPECT_EQ(g.bearingDegrees, c.bearingDegrees) << c.partner;
        EXPECT_EQ(g.elevationDegrees, c.elevationDegrees) << c.partner;
    }
    EXPECT_EQ(numberText(pathDistance(at("JO40AB"), at("JO50AB"), k)), " 142.7634");
    EXPECT_EQ(fixedText(pathDistance(at("JJ00AA"), at("JJ00AB"), k)), "   4.400");
}

TEST(PathGeometry, CarriesBothEndsInTheirUnits) {
    const MathConstants& k = engine().k;
    const PathGeometry g = computePathGeometry(at("JO40AB"), at("KP20AA"), k);
    EXPECT_EQ(g.ownLongitude, at("JO40AB").longitude);
    EXPECT_EQ(g.partnerLongitude, at("KP20AA").longitude);
    EXPECT_NEAR(degrees(g.ownLatitude), 50.0625, 1e-4);
    EXPECT_NEAR(degrees(g.partnerLatitude), 60.020833, 1e-4);
    EXPECT_NEAR(degrees(g.bearing), 36.26, 0.01);
    EXPECT_NEAR(g.elevation, 5.3657, 1e-3);
}

TEST(PathGeometry, BearingsAlongTheMeridianAndTheParallel) {
    const MathConstants& k = engine().k;
    // Same longitude: due south is exactly PI, due north exactly 0.
    const PathGeometry south = computePathGeometry(at("JO40AB"), at("JN40AB"), k);
    EXPECT_EQ(south.bearing, k.pi);
    EXPECT_EQ(south.bearingDegrees, 180);
    const PathGeometry north = computePathGeometry(at("JO40AB"), at("JP40AB"), k);
    EXPECT_EQ(north.bearing, 0);
    EXPECT_EQ(north.bearingDegrees, 0);
    // Same latitude further east: the great circle starts a little north of
    // east in the north, a little south of it in the south.
    const PathGeometry eastNorth = computePathGeometry(at("JO40AB"), at("JO60AB"), k);
    EXPECT_LT(degrees(eastNorth.bearing), 90);
    EXPECT_GT(degrees(eastNorth.bearing), 85);
    const PathGeometry eastSouth = computePathGeometry(at("JE40AB"), at("JE60AB"), k);
    EXPECT_GT(degrees(eastSouth.bearing), 90);
    EXPECT_LT(degrees(eastSouth.bearing), 95);
    // Within half a degree below a full circle the display shows 360.
    const PathGeometry nearlyNorth = computePathGeometry(at("JO40AB"), at("JP30XX"), k);
    EXPECT_GT(degrees(nearlyNorth.bearing), 359.5);
    EXPECT_EQ(nearlyNorth.bearingDegrees, 360);
}

TEST(PathGeometry, ElevationFallsBelowZeroNearTheUpperLimit) {
    const MathConstants& k = engine().k;
    struct Case {
        float distance;
        double elevation;
    };
    for (const Case& c : {Case{2300, -0.32}, Case{2400, -1.00}, Case{2500, -1.68}})
        EXPECT_NEAR(pathElevation(c.distance, k), c.elevation, 0.005) << c.distance;
}

// Before: the cosine -1 and 1 gave the square root 0 and a division by zero
// (failure 11), so the operator had to register again.
TEST(PathGeometry, AntipodeAndPolarNeighboursNeedNoFailure) {
    const MathConstants& k = engine().k;
    PathGeometry antipode;
    EXPECT_EQ(failureNumber([&] { antipode = computePathGeometry(at("JO40AB"), at("AD49AW"), k); }), 0);
    EXPECT_EQ(antipode.distance, 20015);  // 6371 x PI
    EXPECT_NEAR(antipode.elevation, -400.03, 0.01);

    // Neighbouring sub-squares of one row beyond 89 degrees north and south:
    // the cosine rounds to 1.
    for (auto [own, partner] : {std::pair{"JR00AX", "JR00BX"}, std::pair{"AA00AA", "AA00BA"}}) {
        PathGeometry g;
        EXPECT_EQ(failureNumber([&] { g = computePathGeometry(at(own), at(partner), k); }), 0) << own;
        EXPECT_EQ(g.distance, 0) << own;
        EXPECT_EQ(g.elevation, 90) << own;
        EXPECT_EQ(g.elevationDegrees, 90) << own;
    }
}

// Before: x = 0 in the bearing was a division by zero (failure 11).
TEST(PathGeometry, ZeroDivisorInTheBearingGivesTheQuadrantLimit) {
    const MathConstants& k = engine().k;
    // On the equator x = cos(0) tan(0) - cos(dlon) sin(0) is exactly 0.
    const GeoPosition origin{0, 0};
    struct Case {
        GeoPosition partner;
        float bearingDegrees;
    };
    for (const Case& c : {Case{{10, 0}, 90}, Case{{-10, 0}, 270}, Case{{0, 0}, 0}}) {
        PathGeometry g;
        EXPECT_EQ(failureNumber([&] { g = computePathGeometry(origin, c.partner, k); }), 0) << c.partner.longitude;
        EXPECT_EQ(g.bearingDegrees, c.bearingDegrees) << c.partner.longitude;
    }
    const PathGeometry same = computePathGeometry(origin, origin, k);
    EXPECT_EQ(same.bearing, 0);
    EXPECT_EQ(same.distance, 0);
    EXPECT_EQ(same.elevation, 90);
}

TEST(PredictionDate, PeakOrEndDateInThisYearOrTheNext) {
    const ShowerRecord quadrantids("230  48 100  101  501  301 QUADRANTIDS");  // ends 5 January
    const ShowerRecord pyxids("135 -34   4 2101 2701    0 Pyxids");           // no maximum
    struct Case {
        const ShowerRecord* shower;
        const char* today;
        float day, month, year;
    };
    const Case cases[] = {
        {&quadrantids, "12-28-1995", 3, 1, 1996},  // past the end: next year
        {&quadrantids, "01-03-1996", 3, 1, 1996},
        {&quadrantids, "01-05-1996", 3, 1, 1996},  // the end day itself still counts
        {&quadrantids, "01-06-1996", 3, 1, 1997},
        {&pyxids, "01-03-1996", 27, 1, 1996},
        {&pyxids, "02-01-1999", 27, 1, 2000},
    };
    for (const Case& c : cases) {
        const PredictionDate d = choosePredictionDate(*c.shower, c.today);
        EXPECT_EQ(d.day, c.day) << c.today;
        EXPECT_EQ(d.month, c.month) << c.today;
        EXPECT_EQ(d.year, c.year) << c.today;
    }
}

TEST(PredictionDate, AcrossTheNewYearWithAnOldYearMaximumTheNextMaximumCounts) {
    const ShowerCatalogue& catalogue = engine().tables.catalogue;
    std::vector<int> nextMaximum;
    for (int p = 1; p <= kShowerCount; ++p)
        if (peaksBeforeNewYear(catalogue.at(p))) nextMaximum.push_back(p);
    EXPECT_EQ(nextMaximum, (std::vector<int>{204, 225, 226, 230}));

    struct Case {
        int position;
        const char* today;
        float day, month, year;
    };
    const Case cases[] = {
        // 204: 24 November to 9 January, maximum 25 December.
        {204, "06-01-2024", 25, 12, 2024},  // before the activity: this year's
        {204, "12-01-2024", 25, 12, 2024},  // active, the maximum ahead
        {204, "12-25-2024", 25, 12, 2024},  // the day of the maximum
        {204, "12-26-2024", 25, 12, 2025},  // the maximum passed
        {204, "01-05-2025", 25, 12, 2025},  // still active, next maximum this year
        {226, "12-19-2024", 18, 12, 2025},
        {230, "02-01-2024", 27, 12, 2024},
        // The other rules stay: a maximum in the new year, and no maximum.
        {229, "12-28-2024", 13, 1, 2025},  // 27 December to 22 January
        {229, "01-22-2025", 13, 1, 2025},
        {229, "01-23-2025", 13, 1, 2026},
        {228, "12-27-2024", 4, 1, 2025},  // no maximum: the end, 4 January
        {228, "01-04-2025", 4, 1, 2025},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "record " << c.position << " on " << c.today);
        const PredictionDate d = choosePredictionDate(catalogue.at(c.position), c.today);
        EXPECT_EQ(d.day, c.day);
        EXPECT_EQ(d.month, c.month);
        EXPECT_EQ(d.year, c.year);
    }

    // On every day of a common and a leap year: the maximum chosen is the
    // first on or after the day, so never passed and never a year too far.
    using std::chrono::days;
    for (int position : nextMaximum)
        for (auto day = daysOf({2023, 1, 1}); day < daysOf({2025, 1, 1}); day += days{1}) {
            const std::string today = dateText(civilOf(day));
            const PredictionDate d = choosePredictionDate(catalogue.at(position), today);
            const CivilDate chosen{static_cast<int>(d.year), static_cast<int>(d.month), static_cast<int>(d.day)};
            ASSERT_GE(daysOf(chosen), day) << position << " " << today;
            ASSERT_LT(daysOf({chosen.year - 1, chosen.month, chosen.day}), day) << position << " " << today;
        }
}

TEST(Radiant, RightAscensionInDegreesDeclinationInRadians) {
    const MathConstants& k = engine().k;
    const Radiant perseids = radiantOf(ShowerRecord(" 45  59  80 2007 2308 1208 PERSEIDS"), k);
    EXPECT_EQ(perseids.rightAscension, 45);
    EXPECT_NEAR(perseids.declination, 1.0297443, 1e-7);
    const Radiant octanids = radiantOf(ShowerRecord("148 -87   6 1510 1510    0 Octanids"), k);
    EXPECT_EQ(octanids.rightAscension, 148);
    EXPECT_NEAR(degrees(octanids.declination), -87, 1e-5);
}

}  // namespace
}  // namespace zorb
