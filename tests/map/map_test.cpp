// The map against the single-path forecast, the grid, and the map's
// independence of the thread count.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>
#include <set>

#include "cli/ForecastModel.hpp"
#include "forecast/LinkBudget.hpp"
#include "map/Grid.hpp"
#include "map/Map.hpp"

namespace zorb::map {
namespace {

using namespace forecast;
using namespace std::chrono;

struct Case {
    const char* name;
    const char* own;
    double mhz;
    sys_seconds at;
    bool sporadicOnly;
};

cli::Place placeOf(const Station& station, const std::string& text) {
    cli::Place p;
    p.station = station;
    p.text = p.label = text;
    p.square = station.locator.size() == 4;
    return p;
}

// Each single-path forecast builds a full table (the larger part of a
// second on one core): 5 points of each map here, 2 under the sanitizers,
// whose run checks the memory of the same code. At 20 points of each map
// (bench/map_bench.cpp) the worst difference is 0.5 dB.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kPoints = 2;
#else
constexpr int kPoints = 5;
#endif

// Each map's value at grid points drawn with a fixed seed lies within
// 1.5 dB of the forecast `zorb forecast --partner LAT,LON` makes for that
// point and instant, with the same hot side where one side holds 70 %.
TEST(MapTest, AgreesWithTheSinglePathForecast) {
    const Case cases[] = {
        {"Geminids' maximum, 144 MHz", "JO53IM", 144.0, sys_days{year{2026} / 12 / 14} + hours{2}, false},
        {"sporadic night hour, 50 MHz", "IO91WM", 50.0, sys_days{year{2026} / 7 / 15} + hours{2}, true},
        {"4-character own locator, 144 MHz", "JN58", 144.0, sys_days{year{2026} / 1 / 4} + hours{6}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Station own = stationFromLocator(c.own);
        const std::vector<GridPoint> grid = squareGrid(own);
        std::mt19937 rng(20);
        std::vector<GeoPoint> points;
        while (points.size() < kPoints) {
            const GridPoint& g = grid[rng() % grid.size()];
            if (g.distanceKm >= kSamePlaceKm) points.push_back(g.position);
        }
        MapSetup setup;
        setup.own = own;
        setup.frequencyMHz = c.mhz;
        if (c.sporadicOnly) setup.selection = {.sporadic = true, .allShowers = false, .codes = {}, .holdAtPeak = false};
        const std::vector<MapValue> map = computeMaps(setup, points, {cli::instantOf(c.at)}).front();

        int levels = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            cli::ForecastInputs in;
            in.own = placeOf(own, c.own);
            in.partner = placeOf(stationFromLatLon(points[i].latitudeDeg, points[i].longitudeDeg), "partner");
            in.bandsMHz = {c.mhz};
            in.selection = setup.selection;
            const ForecastStep single = cli::runForecast(in, c.at, 1, std::nullopt).bands.front().steps.front().step;
            SCOPED_TRACE(testing::Message() << points[i].latitudeDeg << "," << points[i].longitudeDeg);
            ASSERT_EQ(single.levelDb.has_value(), map[i].levelDb.has_value());
            EXPECT_EQ(single.poor, map[i].poor);
            if (!single.levelDb) {
                EXPECT_EQ(single.reason, map[i].reason);
                continue;
            }
            ++levels;
            EXPECT_NEAR(*map[i].levelDb, *single.levelDb, 1.5);
            if (single.hotShare >= 0.7) {
                EXPECT_EQ(map[i].hotSide, single.hotSide);
            }
        }
        // The points must test levels, not only paths beyond reach.
        EXPECT_GE(levels, kPoints / 2);
    }
}

// With a link budget each point carries the own station's rate, and it is
// the one `zorb forecast` gives that path with the same budget, within the
// level's 1.5 dB (a factor 10^0.15). The budget mixes a stronger partner
// with a weaker own receiver, so that a slip between the two sides or one
// flat offset for every source would show.
TEST(MapTest, RateAgreesWithTheSinglePathForecast) {
    const Station own = stationFromLocator("JO53IM");
    const sys_seconds at = sys_days{year{2026} / 12 / 14} + hours{2};
    LinkBudget link;
    link.ownPowerW = 100;
    link.ownGainDbi = 8;
    link.ownThresholdDbm = -135;
    link.partnerPowerW = 1000;
    link.partnerGainDbi = 20;
    const std::vector<GeoPoint> points = {{50.5, 13.0}, {48.5, 3.0}, {59.5, 17.0}, {45.5, 25.0}};
    MapSetup setup;
    setup.own = own;
    setup.linkBudgetDb = linkBudgetDb(link);
    const std::vector<MapValue> map = computeMaps(setup, points, {cli::instantOf(at)}).front();
    int checked = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        cli::ForecastInputs in;
        in.own = placeOf(own, "JO53IM");
        in.partner = placeOf(stationFromLatLon(points[i].latitudeDeg, points[i].longitudeDeg), "partner");
        in.link = link;
        const cli::StepRow single = cli::runForecast(in, at, 1, std::nullopt).bands.front().steps.front();
        SCOPED_TRACE(testing::Message() << points[i].latitudeDeg << "," << points[i].longitudeDeg);
        ASSERT_TRUE(map[i].stationEchoesPerHour.has_value());
        ASSERT_TRUE(single.stationEchoesPerHour.has_value());
        ASSERT_EQ(single.step.levelDb.has_value(), map[i].levelDb.has_value());
        if (!single.step.levelDb) continue;
        ++checked;
        EXPECT_NEAR(std::log10(*map[i].stationEchoesPerHour / *single.stationEchoesPerHour), 0.0, 0.15);
        // The budget moves the rate off the standard one.
        EXPECT_GT(*map[i].stationEchoesPerHour, 2 * map[i].echoesPerHour);
    }
    EXPECT_GE(checked, 3);
}

TEST(MapTest, TheSameForAnyNumberOfThreads) {
    const Station own = stationFromLocator("JO53IM");
    std::vector<GeoPoint> points;
    for (const GridPoint& g : squareGrid(own))
        if (g.locator.rfind("JO", 0) == 0 && g.locator[3] == '5') points.push_back(g.position);
    ASSERT_GE(points.size(), 6u);
    const std::vector<Instant> instants = {cli::instantOf(sys_days{year{2026} / 12 / 14} + hours{2}),
                                           cli::instantOf(sys_days{year{2026} / 12 / 14} + hours{5})};
    MapSetup setup;
    setup.own = own;
    setup.threads = 1;
    const auto one = computeMaps(setup, points, instants);
    setup.threads = 3;
    const auto three = computeMaps(setup, points, instants);
    for (std::size_t t = 0; t < instants.size(); ++t)
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(one[t][i].levelDb, three[t][i].levelDb);
            EXPECT_EQ(one[t][i].hotShare, three[t][i].hotShare);
            EXPECT_EQ(one[t][i].heading.azimuthDeg, three[t][i].heading.azimuthDeg);
        }
}

TEST(MapTest, GridHoldsEverySquareWithinReachOnce) {
    const Station own = stationFromLocator("JO53IM");
    const std::vector<GridPoint> grid = squareGrid(own);
    std::set<std::string> seen;
    for (const GridPoint& g : grid) {
        EXPECT_LE(g.distanceKm, reachKm());
        EXPECT_TRUE(seen.insert(g.locator).second) << g.locator;
        EXPECT_EQ(squareOf(g.position), g.locator);
    }
    // The own square, its neighbours, and squares near the reach's edge:
    // Barcelona's JN11 at about 1700 km, Moscow's KO85 at about 1650 km.
    for (const char* locator : {"JO53", "JO43", "JO63", "JN11", "KO85"}) EXPECT_TRUE(seen.count(locator)) << locator;
    // New York and Cairo's squares lie beyond it.
    for (const char* locator : {"FN30", "KL60"}) EXPECT_FALSE(seen.count(locator)) << locator;
    // The disc of 2300 km holds pi r^2 / (a square at 55 N, 2 x 1 deg, about
    // 127 x 111 km) squares, about 1180.
    EXPECT_GT(grid.size(), 1000u);
    EXPECT_LT(grid.size(), 1400u);
}

}  // namespace
}  // namespace zorb::map
