// The response table against a direct enumeration of trail lines (the
// counting identity of the physics notes 1.4 computed the other way
// round), its independence of the thread count and its size.
#include "forecast/ResponseTable.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace zorb::forecast {
namespace {

Vec3 frameToEcef(const Path& p, const Vec3& f) { return p.axisX * f.x + p.axisY * f.y + p.axisZ * f.z; }

struct Direction {
    double azimuthDeg, elevationDeg;
};

// Directions across, along and oblique to the path, low and high; mass
// indices on and between the table's nodes; a low and a high band.
TEST(ResponseTable, AgreesWithDirectLineEnumeration) {
    const Path path = makePath(stationFromLatLon(50, 5), stationFromLatLon(50, 19));
    const Direction directions[] = {{90, 30}, {270, 45}, {0, 30}, {45, 10}, {100, 60}, {250, 5}};
    for (const double mhz : {50.0, 432.0}) {
        const Radio radio = radioForFrequency(mhz);
        const Layer layer = layerForFrequency(mhz);
        const ResponseTable table = ResponseTable::build(path, layer, radio);
        for (const Direction& d : directions) {
            const Vec3 f = fromAzimuthElevation(d.azimuthDeg, d.elevationDeg);
            for (const double s : {1.86, 2.1, 2.3}) {
                const auto direct = directResponseM2(path, layer, radio, frameToEcef(path, f), s, 10);
                const Response r = table.at(f, s);
                const double total = direct[0] + direct[1];
                ASSERT_GT(total, 0);
                EXPECT_NEAR(r.totalM2() / total, 1.0, 0.05)
                    << mhz << " MHz, az " << d.azimuthDeg << " el " << d.elevationDeg << " s " << s;
                // The side that reflects is the same.
                if (direct[0] > 0.9 * total) {
                    EXPECT_GT(r.side[kSideA].weightM2, 0.85 * r.totalM2());
                }
                if (direct[1] > 0.9 * total) {
                    EXPECT_GT(r.side[kSideB].weightM2, 0.85 * r.totalM2());
                }
            }
        }
    }
}

// Below every reflection point's horizon and straight above the midpoint
// nothing reflects (the zenith hole of the physics notes 1.1).
TEST(ResponseTable, HolesAtTheZenithAndBelowTheHorizon) {
    const Path path = makePath(stationFromLatLon(50, 5), stationFromLatLon(50, 19));
    const ResponseTable table = ResponseTable::build(path, layerForFrequency(144), radioForFrequency(144));
    const double best = table.bestTotalM2(2.1);
    ASSERT_GT(best, 0);
    EXPECT_LT(table.at({0, 0, 1}, 2.1).totalM2(), 1e-3 * best);
    EXPECT_EQ(table.at(fromAzimuthElevation(90, -20), 2.1).totalM2(), 0);
    EXPECT_LT(table.at(fromAzimuthElevation(120, -12), 2.1).totalM2(), 1e-3 * best);
    const auto direct = directResponseM2(path, layerForFrequency(144), radioForFrequency(144),
                                         frameToEcef(path, {0, 0, 1}), 2.1, 10);
    EXPECT_EQ(direct[0] + direct[1], 0);
}

TEST(ResponseTable, BeyondBothHorizonsIsEmpty) {
    const Path path = makePath(stationFromLatLon(45, 0), stationFromLatLon(45, 2900 / 78.8));
    ASSERT_NEAR(path.distanceKm, 2900, 30);
    const ResponseTable table = ResponseTable::build(path, layerForFrequency(50), radioForFrequency(50));
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.at(fromAzimuthElevation(90, 20), 2.0).totalM2(), 0);
    EXPECT_EQ(table.commonVolumePoints(), 0u);
}

// Fixed chunks combined in a fixed order: bit for bit the same table.
TEST(ResponseTable, SameForAnyThreadCount) {
    const Path path = makePath(stationFromLocator("JO53IM"), stationFromLatLon(41.4, 2.2));
    const Layer layer = layerForFrequency(144);
    const Radio radio = radioForFrequency(144);
    const ResponseTable one = ResponseTable::build(path, layer, radio, defaultResolution(), 1);
    const ResponseTable four = ResponseTable::build(path, layer, radio, defaultResolution(), 4);
    int compared = 0;
    for (double az = 0; az < 360; az += 7.3) {
        for (double el = -14; el < 90; el += 3.1) {
            const Vec3 f = fromAzimuthElevation(az, el);
            const Response a = one.at(f, 1.95), b = four.at(f, 1.95);
            for (int side = 0; side < 2; ++side) {
                EXPECT_EQ(a.side[side].weightM2, b.side[side].weightM2);
                EXPECT_EQ(a.side[side].fromOwn.azimuthDeg, b.side[side].fromOwn.azimuthDeg);
                EXPECT_EQ(a.side[side].pingLengthS, b.side[side].pingLengthS);
            }
            compared += a.totalM2() > 0;
        }
    }
    EXPECT_GT(compared, 500);
    EXPECT_LE(one.bytes(), 4u << 20);
}

}  // namespace
}  // namespace zorb::forecast
