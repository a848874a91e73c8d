/*
 * Checks the prediction engine on thousands of generated paths against bounds and rules instead of
 * worked values. Sub-square numbers become locators, and locators become pairs that mix random
 * partners with edge cases. One test takes the pairs through the path geometry alone; the other
 * joins them with catalogue showers and random dates and rates the full profile. The generators
 * start from fixed seeds, so a failing pair comes up again on a rerun of the same build.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "EngineFixture.hpp"

namespace zorb {
namespace {

using test::engine;
using test::failureNumber;

// A sub-square by its column (0 to 4319, twelfths of a degree from 180 W)
// and row (0 to 4319, 24ths of a degree from 90 S).
std::string locatorOf(int column, int row) {
    // Letters step by 240 sub-squares, digits by 24 and the last letters by 1. Column 2256 is 9 x
    // 240 + 4 x 24 + 0, hence J, 4, A; row 3361 gives O, 0, B, together JO40AB.
    std::string l(6, ' ');
    l[0] = static_cast<char>('A' + column / 240);
    l[2] = static_cast<char>('0' + column % 240 / 24);
    l[4] = static_cast<char>('A' + column % 24);
    l[1] = static_cast<char>('A' + row / 240);
    l[3] = static_cast<char>('0' + row % 240 / 24);
    l[5] = static_cast<char>('A' + row % 24);
    return l;
}

// Random pairs of distinct valid locators, and for each of its first ends
// the pairs that hit the formulas' edges: the exact antipode, the eastern
// neighbour (polar rows round the cosine to 1) and the partner straight
// across the 180 degree meridian.
std::vector<std::pair<std::string, std::string>> locatorPairs(std::mt19937& random, int count) {
    std::uniform_int_distribution<int> cell(0, 4319);
    std::vector<std::pair<std::string, std::string>> pairs;
    // The size is checked once per round of four partners, so the result holds at least count
    // pairs and up to three more.
    while (static_cast<int>(pairs.size()) < count) {
        const int column = cell(random), row = cell(random);
        const std::string own = locatorOf(column, row);
        // Adding 2160 columns turns half a circle, and 4319 - row mirrors the latitude about the
        // equator. Only the random partner can equal own, since 4319 is odd.
        for (const std::string& partner :
             {locatorOf(cell(random), cell(random)), locatorOf((column + 2160) % 4320, 4319 - row),
              locatorOf((column + 1) % 4320, row), locatorOf(4319 - column, row)})
            if (partner != own) pairs.emplace_back(own, partner);
    }
    return pairs;
}

TEST(EngineProperties, ValidLocatorPairsGiveSoundPaths) {
    std::mt19937 random(19960103);
    const MathConstants& k = engine().k;
    const float twoPi = static_cast<float>(2.0L * k.pi);
    for (const auto& [own, partner] : locatorPairs(random, 40000)) {
        PathGeometry g;
        ASSERT_EQ(failureNumber([&] { g = computePathGeometry(locatorToPosition(own), locatorToPosition(partner), k); }), 0)
            << own << " " << partner;
        // Half the circumference is 6371 x PI, about 20015 km, which leaves 1 km of slack.
        EXPECT_TRUE(g.distance >= 0 && g.distance <= 20016) << own << " " << partner << " " << g.distance;
        EXPECT_TRUE(g.bearing >= 0 && g.bearing <= twoPi) << own << " " << partner << " " << g.bearing;
        EXPECT_TRUE(g.bearingDegrees >= 0 && g.bearingDegrees <= 360) << own << " " << partner;
        // Elevation has no lower bound here because it falls to about -400 at the antipode.
        EXPECT_TRUE(std::isfinite(g.elevation) && g.elevation <= 90) << own << " " << partner << " " << g.elevation;
    }
}

TEST(EngineProperties, EveryShowerOnRandomDatesRatesWithinBounds) {
    std::mt19937 random(19950812);
    const test::Engine& e = engine();
    const MathConstants& k = e.k;
    std::uniform_int_distribution<int> year(1901, 2099), month(1, 12), day(1, 28);
    // One pair for each trial of up to 232 records; a larger kShowerCount needs a larger number,
    // as pairs[next++] is unchecked.
    const auto pairs = locatorPairs(random, 232 * 12);
    size_t next = 0;
    int hoursBelow = 0;
    for (int position = 1; position <= kShowerCount; ++position) {
        const ShowerRecord& shower = e.catalogue.at(position);
        const Radiant radiant = radiantOf(shower, k);
        for (int trial = 0; trial < 12; ++trial) {
            char today[11];
            std::snprintf(today, sizeof today, "%02d-%02d-%04d", month(random), day(random), year(random));
            const auto& [own, partner] = pairs[next++];
            const PredictionDate date = choosePredictionDate(shower, today);
            const PathGeometry g = computePathGeometry(locatorToPosition(own), locatorToPosition(partner), k);
            ReflectionProfile p;
            ASSERT_EQ(failureNumber([&] { p = computeReflectionProfile(g, radiant, date, e.table, k); }), 0)
                << position << " " << today << " " << own << " " << partner;
            const SiderealDay sidereal = prepareSiderealDay(date, e.table);
            for (int hour = 0; hour <= 24; ++hour) {
                // The altitude is taken at the own station, not the midpoint, yet it must zero the
                // path direction too.
                const bool below =
                    locateRadiant(static_cast<float>(hour), g.ownLongitude, g.ownLatitude, radiant, sidereal, k).altitude < 0;
                hoursBelow += below;
                for (int direction = 1; direction <= 5; ++direction) {
                    // Indices start at 1: hour 0 takes 1 to 5, hour 24 ends at 125.
                    const float v = p.at(5 * hour + direction);
                    ASSERT_TRUE(v >= 0 && v <= 100 && v == std::floor(v))
                        << position << " " << today << " " << own << " " << partner << " index " << 5 * hour + direction;
                    if (below) {
                        ASSERT_EQ(v, 0) << position << " " << today << " " << own << " " << partner << " hour " << hour;
                    }
                }
            }
        }
    }
    EXPECT_GT(hoursBelow, 0);  // the last check did run
}

}  // namespace
}  // namespace zorb
