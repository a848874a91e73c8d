// Stations, locators, the path frame and the radio factors of one trail,
// against the Maidenhead definition and published link-budget figures.
#include "forecast/Constants.hpp"
#include "forecast/Radio.hpp"
#include "forecast/Station.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace zorb::forecast {
namespace {

struct LocatorCase {
    const char* text;
    double latitudeDeg, longitudeDeg;
};

// Centres by the Maidenhead rule: field 20 x 10 deg, square 2 x 1, subsquare
// 5' x 2.5', extended 0.5' x 0.25', then 1/24 of that.
TEST(Locator, CentreOfEachLength) {
    const LocatorCase cases[] = {
        {"JO53", 53.5, 11.0},
        {"JO53IM", 53.0 + 30.0 / 60 + 1.25 / 60, 10.0 + 40.0 / 60 + 2.5 / 60},
        {"jo53im", 53.0 + 30.0 / 60 + 1.25 / 60, 10.0 + 40.0 / 60 + 2.5 / 60},
        {"JO53IM48", 53.0 + 30.0 / 60 + 8 * 0.25 / 60 + 0.125 / 60, 10.0 + 40.0 / 60 + 4 * 0.5 / 60 + 0.25 / 60},
        {"JO53IM48AX", 53.0 + 30.0 / 60 + 8 * 0.25 / 60 + (23 + 0.5) * 0.25 / 60 / 24,
         10.0 + 40.0 / 60 + 4 * 0.5 / 60 + 0.5 * 0.5 / 60 / 24},
        {"AA00", -89.5, -179.0},
        {"RR99XX", 90.0 - 1.25 / 60, 180.0 - 2.5 / 60},
    };
    for (const LocatorCase& c : cases) {
        const auto centre = locatorCentre(c.text);
        ASSERT_TRUE(centre) << c.text;
        EXPECT_NEAR(centre->latitudeDeg, c.latitudeDeg, 1e-9) << c.text;
        EXPECT_NEAR(centre->longitudeDeg, c.longitudeDeg, 1e-9) << c.text;
    }
}

TEST(Locator, RejectsWhatIsNotALocator) {
    for (const char* text : {"", "JO5", "JO53I", "JS53", "SA00", "JO53IY", "JO5AIM", "JO53IM4", "JO53IMA8",
                             "JO53IM48AY", "JO53IM48AB00", "JO53 M"}) {
        EXPECT_FALSE(locatorCentre(text)) << text;
        EXPECT_THROW(stationFromLocator(text), std::invalid_argument) << text;
    }
}

TEST(Locator, CornersOfAFourCharacterSquare) {
    const auto corners = locatorCorners("JO53");
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_DOUBLE_EQ(corners[0].latitudeDeg, 53.0);
    EXPECT_DOUBLE_EQ(corners[0].longitudeDeg, 10.0);
    EXPECT_DOUBLE_EQ(corners[2].latitudeDeg, 54.0);
    EXPECT_DOUBLE_EQ(corners[2].longitudeDeg, 12.0);
    EXPECT_TRUE(locatorCorners("JO5").empty());
}

TEST(Station, RejectsBadCoordinates) {
    EXPECT_THROW(stationFromLatLon(91, 0), std::invalid_argument);
    EXPECT_THROW(stationFromLatLon(0, 180.5), std::invalid_argument);
    EXPECT_THROW(stationFromLatLon(NAN, 0), std::invalid_argument);
    EXPECT_THROW(stationFromLatLon(0, 0, 0, -1), std::invalid_argument);
    EXPECT_THROW(makePath(stationFromLatLon(50, 10), stationFromLatLon(50, 10.001)), std::invalid_argument);
}

// The frame is right-handed with y to the left of the way to the partner.
TEST(Path, FrameAndSides) {
    const Path p = makePath(stationFromLatLon(45, 0), stationFromLatLon(45, 12.7));
    EXPECT_NEAR(p.distanceKm, 1000, 5);
    EXPECT_NEAR(dot(p.axisX, p.axisY), 0, 1e-12);
    EXPECT_NEAR(dot(cross(p.axisX, p.axisY), p.axisZ), 1, 1e-12);
    // Going east, the left is north.
    const Vec3 north = ecefOf(46, p.midpoint.longitudeDeg, 90e3);
    EXPECT_GT(dot(north - p.midpointEcefM, p.axisY), 0);
    EXPECT_GT(dot(north, p.greatCircleNormal), 0);
    EXPECT_NEAR(p.azimuthFromOwnDeg, 90 - 4.5, 0.5);   // the great circle leaves heading north of east
    EXPECT_NEAR(p.azimuthFromPartnerDeg, 270 + 4.5, 0.5);
    const Pointing up = pointingTo(p.own, ecefOf(45, 0, 100e3));
    EXPECT_NEAR(up.elevationDeg, 90, 1e-6);
}

// Published link budget (YA-MS, after McKinley 1961 and ITU-R P.843): at
// 144 MHz, q = 1e14 per m, a trail at 89.5 km over the midpoint in the plane
// of propagation (beta = 0) loses 182 dB at 600 km and 192 dB at 2100 km;
// beta = 90 deg adds 10 to 16 dB; the initial-radius loss at 1000 km is
// 0.2 / 0.6 / 1.4 dB at 50 / 144 / 432 MHz (the same geometry at 89.5 km,
// the trail radius of each band's height).
TEST(Radio, PublishedPathLossAndInitialRadiusLoss) {
    const double q = 1e14, re = constant::kElectronRadiusM;
    const double k = re * re * q * q / (16 * constant::kPi * constant::kPi);
    struct Case {
        double km, lossDb, toleranceDb;
    };
    for (const Case c : {Case{600, 182, 1.5}, Case{2100, 192, 1.5}}) {
        const Path p = makePath(stationFromLatLon(0, 0), stationFromLatLon(0, c.km / 111.32));
        const Vec3 mid = ecefOf(p.midpoint.latitudeDeg, p.midpoint.longitudeDeg, 89.5e3);
        const Radio r = radioForFrequency(144);
        const ScatterGeometry inPlane = scatterGeometry(p.own.ecefM, p.partner.ecefM, mid, p.axisX);
        const ScatterGeometry across = scatterGeometry(p.own.ecefM, p.partner.ecefM, mid, p.axisY);
        EXPECT_NEAR(inPlane.specularity, 0, 1e-3);
        EXPECT_NEAR(across.sinBeta, 1, 1e-6);
        const double loss = -10 * std::log10(k * powerFactor(r, inPlane, 89.5));
        const double lossAcross = -10 * std::log10(k * powerFactor(r, across, 89.5));
        EXPECT_NEAR(loss, c.lossDb, c.toleranceDb) << c.km;
        EXPECT_GE(lossAcross - loss, 10 - 0.5) << c.km;
        EXPECT_LE(lossAcross - loss, 16 + 0.5) << c.km;
    }
    const Path p = makePath(stationFromLatLon(0, 0), stationFromLatLon(0, 1000 / 111.32));
    struct Band {
        double mhz, a1Db;
    };
    for (const Band b : {Band{50, 0.2}, Band{144, 0.6}, Band{432, 1.4}}) {
        const Radio r = radioForFrequency(b.mhz);
        const double h = layerForFrequency(b.mhz).heightKm;
        const Vec3 mid = ecefOf(p.midpoint.latitudeDeg, p.midpoint.longitudeDeg, 89.5e3);
        const ScatterGeometry g = scatterGeometry(p.own.ecefM, p.partner.ecefM, mid, p.axisX);
        EXPECT_NEAR(-10 * std::log10(initialRadiusLoss(r, h, g.cosPhi)), b.a1Db, 0.1) << b.mhz;
    }
}

TEST(Radio, FrequencyAndLayerLimits) {
    EXPECT_NO_THROW(radioForFrequency(28));
    EXPECT_NO_THROW(radioForFrequency(500));
    EXPECT_THROW(radioForFrequency(27.9), std::invalid_argument);
    EXPECT_THROW(radioForFrequency(501), std::invalid_argument);
    EXPECT_THROW(radioForFrequency(NAN), std::invalid_argument);
    EXPECT_NEAR(layerForFrequency(144).heightKm, 124 - 17 * std::log10(144.0), 1e-12);
    EXPECT_EQ(layerAtHeight(102).heightKm, 102);
    EXPECT_THROW(layerAtHeight(69), std::invalid_argument);
    EXPECT_THROW(layerAtHeight(100, 0.1), std::invalid_argument);
}

// The minimum of R1 + R2 along a line is where the line is tangent to the
// spheroid: s . n = 0, and there s . e_T = -s . e_R (physics notes 1.1).
TEST(SpecularPoint, IsTheTangencyPoint) {
    const Path p = makePath(stationFromLatLon(50, 5), stationFromLatLon(50, 19));
    const Vec3 base = ecefOf(p.midpoint.latitudeDeg, p.midpoint.longitudeDeg, 95e3);
    const Vec3 directions[] = {unit(p.axisX * 0.3 + p.axisY * 0.8 + p.axisZ * 0.5), unit(p.axisZ),
                               unit(p.axisY * -1.0 + p.axisZ * 0.1), unit(p.axisX)};
    const Vec3 offsets[] = {{0, 0, 0}, p.axisY * 300e3, p.axisX * -400e3 + p.axisY * 150e3};
    for (const Vec3& s : directions) {
        for (const Vec3& o : offsets) {
            const auto x = specularPoint(p.own.ecefM, p.partner.ecefM, base + o, s);
            ASSERT_TRUE(x);
            const ScatterGeometry g = scatterGeometry(p.own.ecefM, p.partner.ecefM, *x, s);
            EXPECT_NEAR(g.specularity, 0, 1e-7);
            const double sT = dot(s, unit(p.own.ecefM - *x)), sR = dot(s, unit(p.partner.ecefM - *x));
            EXPECT_NEAR(sT, -sR, 1e-7);
            EXPECT_NEAR(std::abs(sT), g.sinPhi * std::sqrt(1 - g.sinBeta * g.sinBeta), 1e-7);
            // A step either way along the line lengthens R1 + R2.
            const auto sum = [&](const Vec3& y) { return norm(p.own.ecefM - y) + norm(p.partner.ecefM - y); };
            EXPECT_LT(sum(*x), sum(*x + s * 100.0));
            EXPECT_LT(sum(*x), sum(*x - s * 100.0));
        }
    }
}

}  // namespace
}  // namespace zorb::forecast
