// The whole program, headless, along the road of a prediction: the main
// menu, the shower list, the partner locator, the path check and the
// charts, and back to the main screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Golden.hpp"
#include "support/ScreenRig.hpp"

namespace zorb::test {
namespace {

const char* const kSettings = "NOCALL\r\nJO40AB\r\n01-01-1996\r\n";

// Launched on 3 January 1996 with the station of kSettings, the keys
// typed; the run stops where the keys run out.
struct Road {
    explicit Road(const std::vector<Key>& keys) {
        run.writeSettings(kSettings);
        run.keys(keys);
        status = run.run();
    }
    ScreenRig run{"01-03-1996"};
    std::optional<int> status;
};

std::vector<Key> typed(std::vector<Key> keys, const std::string& text) {
    for (char c : text) keys.push_back(Key(1, c));
    return keys;
}

const Page& mainScreen() {
    static const Road fresh({});
    return fresh.run.page();
}

TEST(Road, ListPagesOfJanuary) {
    const char* names[] = {"list_january_page1", "list_january_page2", "list_january_page3"};
    std::vector<Key> keys = {"2"};
    for (const char* name : names) {
        Road road(keys);
        ASSERT_FALSE(road.status);
        expectGoldenPage(road.run.page(), name);
        keys.push_back(kEnter);
    }
}

TEST(Road, PredictionAndBackToTheMainScreen) {
    const std::vector<Key> toCharts = typed({"2", "a"}, "kp20aa");
    Road path(toCharts);
    ASSERT_FALSE(path.status);
    EXPECT_EQ(path.run.platform.beeps(), 0);
    expectGoldenPage(path.run.page(), "prediction_path");

    std::vector<Key> keys = toCharts;
    keys.push_back("5");
    Road northSouth(keys);
    ASSERT_FALSE(northSouth.status);
    expectGoldenPage(northSouth.run.page(), "prediction_north_south");

    keys.push_back("Q");
    Road back(keys);
    ASSERT_FALSE(back.status);
    EXPECT_EQ(back.run.page(), mainScreen());
    EXPECT_EQ(back.run.settingsBytes(), kSettings);
}

TEST(Road, ShortPathBox) {
    const std::vector<Key> keys = typed({"2", "a"}, "jo50ab");
    Road box(keys);
    ASSERT_FALSE(box.status);
    EXPECT_EQ(box.run.platform.beeps(), 2);
    expectGoldenPage(box.run.page(), "box_short");

    std::vector<Key> yes = keys, no = keys;
    yes.push_back("y");
    no.push_back("n");
    Road goOn(yes), restart(no);
    EXPECT_EQ(goOn.run.row(5, 3, 47), "Distance between JO40AB and JO50AB is 143 kms");
    EXPECT_EQ(goOn.run.row(6, 3, 46), "You need an antenna elevation of 54 degrees.");
    EXPECT_EQ(restart.run.page(), mainScreen());
}

TEST(Road, LongPathBox) {
    std::vector<Key> keys = typed({"2", "a"}, "hn74xa");
    Road box(keys);
    ASSERT_FALSE(box.status);
    EXPECT_EQ(box.run.platform.beeps(), 2);
    expectGoldenPage(box.run.page(), "box_long");

    keys.push_back("y");
    Road restart(keys);
    EXPECT_EQ(restart.run.page(), mainScreen());
}

TEST(Road, OwnLocatorAsPartnerEmptiesTheFieldSilently) {
    const std::vector<Key> keys = typed({"2", "a"}, "jo40ab");
    Road again(keys);
    ASSERT_FALSE(again.status);
    EXPECT_EQ(again.run.row(12, 64, 80), "  Now enter the  ");
    EXPECT_EQ(again.run.row(13, 64, 80), " grid locator of ");
    EXPECT_EQ(again.run.row(14, 64, 80), "the other station");
    EXPECT_EQ(again.run.row(16, 69, 74), "█     ");
    EXPECT_TRUE(again.run.page().at(16, 69).blink());
    EXPECT_EQ(again.run.row(5, 64, 80), " Press ENTER for ");
    EXPECT_EQ(again.run.platform.beeps(), 0);

    Road then(typed(keys, "kp20aa"));
    EXPECT_EQ(then.run.row(8, 24, 55), " Best times in direction KP20AA ");
}

// The antipode is a path of half the globe, refused in the long-path box
// with its five-digit distance still inside the panel.
TEST(Road, AntipodeIsRefusedAsTooFar) {
    Road antipode(typed({"2", "a"}, "ad49aw"));
    ASSERT_FALSE(antipode.status);
    EXPECT_EQ(antipode.run.platform.beeps(), 2);
    EXPECT_EQ(antipode.run.row(14, 44, 80), "  AD49AW is 20015 kms. This is too  │");
}

}  // namespace
}  // namespace zorb::test
