// The response table against a direct enumeration of trail lines (the
// counting identity of the physics notes 1.4 computed the other way
// round), its independence of the thread count and its size.
#include "forecast/ResponseTable.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace zorb::forecast {
namespace {

Vec3 frameToEcef(const Path& p, const Vec3& f) { return p.axisX * f.x + p.axisY * f.y + p.axisZ * f.z; }

struct Direction {
    double azimuthDeg, elevationDeg;
};

// Directions across, along and oblique to the path, low and high; mass
// indices on and between the table's nodes; a low and a high band: on
// 1000 km within 5 per cent of lines 10 km apart.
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

// Near the single-hop limit both stations see only the top of the layer:
// a sharp lower edge of the height integral that fixed height nodes missed
// by up to +50 per cent. Lines 2 km apart (the enumeration itself settles
// to a few per cent there); within 6 per cent.
TEST(ResponseTable, AgreesWithDirectLineEnumerationNearTheSingleHopLimit) {
    const Path path = makePath(stationFromLatLon(45, 0), stationFromLatLon(45, 27.3));
    ASSERT_NEAR(path.distanceKm, 2150, 20);
    const Radio radio = radioForFrequency(144);
    const Layer layer = layerForFrequency(144);
    const ResponseTable table = ResponseTable::build(path, layer, radio);
    const Direction directions[] = {{90, 10}, {90, 30}, {270, 20}, {120, 40}};
    for (const Direction& d : directions) {
        const Vec3 f = fromAzimuthElevation(d.azimuthDeg, d.elevationDeg);
        const auto direct = directResponseM2(path, layer, radio, frameToEcef(path, f), 2.1, 2);
        const double total = direct[0] + direct[1];
        ASSERT_GT(total, 0);
        EXPECT_NEAR(table.at(f, 2.1).totalM2() / total, 1.0, 0.06) << "az " << d.azimuthDeg << " el " << d.elevationDeg;
    }
}

// The best over the nodes is the hot spot, low on the path's axis for
// forward scatter, not a node squeezed into a sliver of sky where a side's
// column closes (such nodes once read up to 4e13 m^2 against 5e9 and put
// every step of the map's coarse table 40 dB under its best). Both the
// assumed resolution and the map's coarse one; within 10 per cent of lines
// 3 km apart.
TEST(ResponseTable, BestIsTheHotSpotNotANodeInASliver) {
    const Path path = makePath(stationFromLocator("JO53IM"), stationFromLatLon(41.40, 2.20));
    const Radio radio = radioForFrequency(144);
    const Layer layer = layerForFrequency(144);
    const Vec3 hotSpot = fromAzimuthElevation(180, 1.7);
    const auto direct = directResponseM2(path, layer, radio, frameToEcef(path, hotSpot), 2.1, 3);
    const double expected = direct[0] + direct[1];
    ASSERT_GT(expected, 0);
    const TableResolution coarse{3, 3, 40, 6, 2, 3};
    for (const TableResolution& res : {defaultResolution(), coarse}) {
        const ResponseTable table = ResponseTable::build(path, layer, radio, res);
        EXPECT_NEAR(table.bestTotalM2(2.1) / expected, 1.0, 0.10) << "azimuth step " << res.azimuthStepDeg;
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

// A resolution out of range is refused before anything is allocated or
// indexed: steps too coarse once divided by zero, too fine ran out of
// memory.
TEST(ResponseTable, RefusesABadResolution) {
    const Path path = makePath(stationFromLatLon(50, 5), stationFromLatLon(50, 19));
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        void (*spoil)(TableResolution&, double);
        double value;
    };
    const auto az = [](TableResolution& r, double v) { r.azimuthStepDeg = v; };
    const auto el = [](TableResolution& r, double v) { r.elevationStepDeg = v; };
    const auto grid = [](TableResolution& r, double v) { r.gridStepKm = v; };
    const auto circle = [](TableResolution& r, double v) { r.circleStepDeg = v; };
    const auto normal = [](TableResolution& r, double v) { r.normalStepDeg = v; };
    const auto nodes = [](TableResolution& r, double v) { r.heightNodes = static_cast<int>(v); };
    const Case cases[] = {
        {"azimuth 0", az, 0},          {"azimuth -1", az, -1},       {"azimuth 1000", az, 1000},
        {"azimuth inf", az, inf},      {"azimuth nan", az, nan},     {"azimuth 0.11", az, 0.11},
        {"elevation 0", el, 0},        {"elevation 211", el, 211},   {"elevation inf", el, inf},
        {"elevation nan", el, nan},    {"grid 0", grid, 0},          {"grid -15", grid, -15},
        {"grid 1e9", grid, 1e9},       {"grid nan", grid, nan},      {"circle 0", circle, 0},
        {"circle 720", circle, 720},   {"circle inf", circle, inf},  {"normal 0", normal, 0},
        {"normal nan", normal, nan},   {"normal 90", normal, 90},    {"height nodes 0", nodes, 0},
        {"height nodes -3", nodes, -3}, {"height nodes 1000", nodes, 1000},
    };
    for (const Case& c : cases) {
        TableResolution r = defaultResolution();
        c.spoil(r, c.value);
        EXPECT_THROW(ResponseTable::build(path, layerForFrequency(144), radioForFrequency(144), r),
                     std::invalid_argument)
            << c.what;
    }
    // Each step allowed on its own, both radiant steps at their finest
    // together: more memory than the build may take.
    TableResolution finest = defaultResolution();
    finest.azimuthStepDeg = finest.elevationStepDeg = 0.5;
    EXPECT_THROW(ResponseTable::build(path, layerForFrequency(144), radioForFrequency(144), finest),
                 std::invalid_argument);
}

// Fixed chunks combined in a fixed order: bit for bit the same table, on
// a path of 1450 km and near the single-hop limit (split cells, a longer
// tail), there at the fades' low elevations as well.
TEST(ResponseTable, SameForAnyThreadCount) {
    struct Case {
        Station own, partner;
        int threads;
        double azimuthStepDeg;
        std::vector<double> elevationsDeg;
        double massIndex;
        int leastCompared;
    };
    std::vector<double> everyThird;
    for (double el = -14; el < 90; el += 3.1) everyThird.push_back(el);
    const Case cases[] = {
        {stationFromLocator("JO53IM"), stationFromLatLon(41.4, 2.2), 4, 7.3, everyThird, 1.95, 500},
        {stationFromLatLon(36.0, 15.0), stationFromLatLon(55.5, 15.0), 3, 3.7,
         {-0.4, -0.2, -0.05, 0.1, 0.5, 2.0, 10.0, 35.0, 70.0}, 1.86, 200},
    };
    for (const Case& c : cases) {
        const Path path = makePath(c.own, c.partner);
        const Layer layer = layerForFrequency(144);
        const Radio radio = radioForFrequency(144);
        const ResponseTable one = ResponseTable::build(path, layer, radio, defaultResolution(), 1);
        const ResponseTable more = ResponseTable::build(path, layer, radio, defaultResolution(), c.threads);
        int compared = 0;
        for (double az = 0; az < 360; az += c.azimuthStepDeg) {
            for (const double el : c.elevationsDeg) {
                const Vec3 f = fromAzimuthElevation(az, el);
                const Response a = one.at(f, c.massIndex), b = more.at(f, c.massIndex);
                for (int side = 0; side < 2; ++side) {
                    EXPECT_EQ(a.side[side].weightM2, b.side[side].weightM2);
                    EXPECT_EQ(a.side[side].fromOwn.azimuthDeg, b.side[side].fromOwn.azimuthDeg);
                    EXPECT_EQ(a.side[side].pingLengthS, b.side[side].pingLengthS);
                }
                compared += a.totalM2() > 0;
            }
        }
        EXPECT_GT(compared, c.leastCompared) << path.distanceKm;
        EXPECT_LE(one.bytes(), 4u << 20);
    }
}

// A table of levels alone sums the same weights in the same order: the
// same levels bit for bit, no pointing, and under half the memory.
TEST(ResponseTable, LevelsAloneAreTheFullTablesLevels) {
    const Path path = makePath(stationFromLocator("JO53IM"), stationFromLatLon(41.4, 2.2));
    const Layer layer = layerForFrequency(50);
    const Radio radio = radioForFrequency(50);
    const ResponseTable full = ResponseTable::build(path, layer, radio, defaultResolution(), 3);
    const ResponseTable levels =
        ResponseTable::build(path, layer, radio, defaultResolution(), 3, TableContent::kLevelsOnly);
    int compared = 0;
    for (double az = 0; az < 360; az += 11.3) {
        for (double el = -14; el < 90; el += 4.1) {
            const Vec3 f = fromAzimuthElevation(az, el);
            for (const double s : {1.7, 2.1, 2.3}) {
                const Response a = full.at(f, s), b = levels.at(f, s);
                for (int side = 0; side < 2; ++side) {
                    EXPECT_EQ(a.side[side].weightM2, b.side[side].weightM2);
                    EXPECT_EQ(b.side[side].fromOwn.elevationDeg, 0.0);
                    EXPECT_EQ(b.side[side].pingLengthS, 0.0);
                }
                compared += a.totalM2() > 0;
            }
        }
    }
    EXPECT_GT(compared, 300);
    EXPECT_EQ(full.bestTotalM2(2.0), levels.bestTotalM2(2.0));
    EXPECT_LT(2 * levels.bytes(), full.bytes());
}

// Many directions at once read what one at a time reads, bit for bit: in
// packs of four with a short last one, the same angles near north (an
// azimuth just under 360), outside the edges, below the table and not
// finite; and for a mass index on a node and one between.
TEST(ResponseTable, ManyDirectionsAtOnceReadAsOneAtATime) {
    const Path path = makePath(stationFromLocator("JO53IM"), stationFromLatLon(41.4, 2.2));
    const ResponseTable table =
        ResponseTable::build(path, layerForFrequency(144), radioForFrequency(144), defaultResolution(), 4);
    std::vector<Vec3> directions;
    for (double az = 0; az < 360; az += 4.7)
        for (double el = -3; el < 90; el += 2.9) directions.push_back(fromAzimuthElevation(az, el));
    directions.push_back(fromAzimuthElevation(359.9999999, 20.0));
    directions.push_back({std::numeric_limits<double>::quiet_NaN(), 0.0, 1.0});
    directions.push_back({std::numeric_limits<double>::infinity(), 0.0, 0.0});
    directions.push_back({0.0, 0.0, -1.0});
    for (const double s : {2.4, 2.03}) {
        const ResponseTable::MassReading reading = table.readingFor(s);
        for (const std::size_t n : {directions.size(), std::size_t{3}, std::size_t{0}}) {
            std::vector<std::array<SideSums, 2>> many(n);
            table.sumsAtMany(directions.data(), n, reading, many.data());
            int read = 0;
            for (std::size_t k = 0; k < n; ++k) {
                const std::array<SideSums, 2> one = table.sumsAt(directions[k], reading);
                for (int side = 0; side < 2; ++side) {
                    EXPECT_EQ(one[side].weightM2, many[k][side].weightM2) << k;
                    for (int m = 0; m < 7; ++m) EXPECT_EQ(one[side].means[m], many[k][side].means[m]) << k;
                }
                read += one[0].weightM2 + one[1].weightM2 > 0;
            }
            if (n > 100) {
                EXPECT_GT(read, 200);
            }
        }
    }
}

}  // namespace
}  // namespace zorb::forecast
