// The path check: the same-locator test, what it hands on to the
// prediction, the blanking of the right-hand area, the range edges and the
// keys of the two warning boxes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "road_rig.hpp"

namespace zorb::test {
namespace {

// Runs the path check alone, from a station in JO40AB. choose() has to come first, because it sets
// up the shower and the partner that runPathCheck works with, and any keys must be queued before
// that run. Returned goes with a next screen in rig.next: the partner field when both locators are
// the same, the prediction when the path is accepted. Restarted and WaitingForKey come from the
// two warning boxes.
Outcome checkPath(RoadRig& rig, const std::string& partner) {
    rig.choose(1, partner);
    return rig.run(runPathCheck);
}

TEST(PathCheck, SameLocatorGoesBackToTheFieldAndShowsNothing) {
    RoadRig rig;
    // The list is drawn first so that there is a page the check could disturb.
    ASSERT_EQ(rig.showList(1), Outcome::WaitingForKey);
    const Page list = rig.console.page();
    ASSERT_EQ(checkPath(rig, "JO40AB"), Outcome::Returned);
    EXPECT_EQ(rig.next.screen, Screen::PartnerField);
    EXPECT_EQ(rig.console.page(), list);
    EXPECT_EQ(rig.platform.beeps(), 0);
    // The pause is the only effect on the platform that this case expects: no beep and no change
    // to the page.
    EXPECT_EQ(rig.platform.pausedSteps(), 500);
}

TEST(PathCheck, AcceptedPathIsHandedOnAndTheRightAreaBlanked) {
    RoadRig rig;
    ASSERT_EQ(rig.showList(1), Outcome::WaitingForKey);
    // Makes sure that something stands in the right-hand area beforehand; otherwise the blank rows
    // below would prove nothing.
    ASSERT_NE(rig.row(5, 64, 80), std::string(17, ' '));
    ASSERT_EQ(checkPath(rig, "KP20AA"), Outcome::Returned);
    EXPECT_EQ(rig.next.screen, Screen::Prediction);
    for (int row = 2; row <= 22; ++row) {
        EXPECT_EQ(rig.row(row, 64, 80), std::string(17, ' ')) << row;
        EXPECT_TRUE(cellsAre(rig.console, row, 64, 80, makeAttribute(7, 1, false))) << row;
    }
    // The blanking must stop at column 64, so the list's part of its bottom row is still complete.
    EXPECT_EQ(rig.row(22, 1, 63), "│ Page 1 of 3                                      ESC = End │ ");
    const ScreenWork& w = rig.state.work;
    EXPECT_EQ(w.path.distance, 1497);
    EXPECT_EQ(w.path.bearingDegrees, 36);
    EXPECT_EQ(w.path.elevationDegrees, 5);
    EXPECT_EQ(w.radiant.rightAscension, 230);
    // 3 January is the maximum that the list gives for this shower as 3.01.
    EXPECT_EQ(w.date.day, 3);
    EXPECT_EQ(w.date.month, 1);
    EXPECT_EQ(w.date.year, 1996);
    EXPECT_EQ(rig.platform.beeps(), 0);
}

TEST(PathCheck, DateComesFromTheSystemDate) {
    RoadRig rig("01-06-1996");  // past the shower's end on 5 January
    ASSERT_EQ(checkPath(rig, "KP20AA"), Outcome::Returned);
    // On 6 January the shower is over for 1996, so the date moves on to the next year.
    EXPECT_EQ(rig.state.work.date.year, 1997);
}

// afterY is the outcome with a y in the queue. Where box is false no question is asked, and the y
// stays unread.
struct EdgeCase {
    const char* partner;
    float distance;
    bool box;
    Outcome afterY;
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.partner << " " << c.distance << " km"; }

class RangeEdgeTest : public ::testing::TestWithParam<EdgeCase> {};

// Partners at rounded distances 499, 500, 2500 and 2501 km from JO40AB.
TEST_P(RangeEdgeTest, InclusiveLimits) {
    const EdgeCase& c = GetParam();
    RoadRig rig;
    rig.keys({"y"});
    EXPECT_EQ(checkPath(rig, c.partner), c.afterY);
    // The distance is already rounded, and whole numbers of this size are exact in a float, so
    // comparing for equality works.
    EXPECT_EQ(rig.state.work.path.distance, c.distance);
    EXPECT_EQ(rig.platform.beeps(), c.box ? 2 : 0);
    EXPECT_EQ(rig.row(12, 54, 68), c.box ? "W A R N I N G !" : std::string(15, ' '));
    // Shows whether a box asked for a key: with a box the y is used up, without one it is still
    // there.
    EXPECT_EQ(rig.platform.keysLeft(), c.box ? 0u : 1u);
}

// 500 and 2500 themselves pass without a box. At 499 the y means go on, but at 2501 the box takes
// any key as a restart, so the same y gives Restarted.
INSTANTIATE_TEST_SUITE_P(Edges, RangeEdgeTest,
                         ::testing::Values(EdgeCase{"JN26NA", 499, true, Outcome::Returned},
                                           EdgeCase{"JN09PA", 500, false, Outcome::Returned},
                                           EdgeCase{"HN75PA", 2500, false, Outcome::Returned},
                                           EdgeCase{"HN74XA", 2501, true, Outcome::Restarted}));

TEST(WarningBox, ShortPathTexts) {
    RoadRig rig;
    // With no keys queued the run stops while the box is still up, so its text can be read from
    // the screen.
    ASSERT_EQ(checkPath(rig, "JO50AB"), Outcome::WaitingForKey);
    EXPECT_EQ(rig.row(13, 44, 78), "  The distance between JO40AB and  ");
    EXPECT_EQ(rig.row(14, 44, 78), "  JO50AB is only 143 kms and you   ");
    EXPECT_EQ(rig.row(15, 44, 78), "  need an elevation of 54 degrees. ");
    EXPECT_EQ(rig.row(16, 44, 78), "  You better try a tropo sked, hi. ");
    EXPECT_EQ(rig.row(18, 44, 78), "  Continue ? (Y/N)                 ");
    // The panel is written in other colours, and these must be back to 7 on 1 once the box stands.
    EXPECT_EQ(rig.console.foreground(), 7);
    EXPECT_EQ(rig.console.background(), 1);
}

TEST(WarningBox, LongPathTexts) {
    RoadRig rig;
    ASSERT_EQ(checkPath(rig, "HN74XA"), Outcome::WaitingForKey);
    EXPECT_EQ(rig.row(13, 44, 78), "  The distance between JO40AB and  ");
    EXPECT_EQ(rig.row(14, 44, 78), "  HN74XA is 2501 kms. This is too  ");
    EXPECT_EQ(rig.row(15, 44, 78), "  far for a meteorscatter test.    ");
    EXPECT_EQ(rig.row(16, 44, 78), "  Wait for Es or try via the moon. ");
    EXPECT_EQ(rig.row(18, 44, 78), "  OK ?                             ");
    EXPECT_EQ(rig.platform.beeps(), 2);
}

TEST(WarningBox, FrameInTheListColoursPanelInGrey) {
    RoadRig rig;
    ASSERT_EQ(checkPath(rig, "JO50AB"), Outcome::WaitingForKey);
    // The junctions stand in columns 47, 56 and 62, where the list has its grid lines, so the
    // frame joins them above and below. They belong to the box itself, as no list is drawn in this
    // test.
    EXPECT_EQ(rig.row(10, 41, 80), " ┌────┴────────┴─────┴─────────────────┐");
    EXPECT_EQ(rig.row(20, 41, 80), " └────┬────────┬─────┬─────────────────┘");
    const std::uint8_t normal = makeAttribute(7, 1, false), grey = makeAttribute(0, 7, false);
    for (int row = 11; row <= 19; ++row) {
        EXPECT_EQ(rig.row(row, 41, 43), " │ ") << row;
        EXPECT_EQ(rig.row(row, 79, 80), " │") << row;
        EXPECT_TRUE(cellsAre(rig.console, row, 41, 43, normal)) << row;
        EXPECT_TRUE(cellsAre(rig.console, row, 44, 78, grey)) << row;
        EXPECT_TRUE(cellsAre(rig.console, row, 79, 80, normal)) << row;
    }
    // The list writes its ESC = End in these columns; the box must not put it there.
    EXPECT_EQ(rig.row(22, 52, 60), std::string(9, ' '));
}

// keysLeft tells where reading stopped, which the outcome alone would not show.
struct BoxKeys {
    const char* partner;
    std::vector<Key> keys;
    Outcome outcome;
    size_t keysLeft;
};

// The first key is printed as a number because Enter, Esc and the like have no visible character;
// an empty list prints -1.
void PrintTo(const BoxKeys& c, std::ostream* os) {
    *os << c.partner << ", " << c.keys.size() << " keys, first code " << (c.keys.empty() ? -1 : int(c.keys[0][0]));
}

class BoxKeyTest : public ::testing::TestWithParam<BoxKeys> {};

TEST_P(BoxKeyTest, Answers) {
    const BoxKeys& c = GetParam();
    RoadRig rig;
    rig.keys(c.keys);
    EXPECT_EQ(checkPath(rig, c.partner), c.outcome);
    // The z behind some answers must still be in the queue, which proves that the box took one key
    // and no more.
    EXPECT_EQ(rig.platform.keysLeft(), c.keysLeft);
    if (c.outcome == Outcome::Returned) {
        EXPECT_EQ(rig.next.screen, Screen::Prediction);
    }
}

// None of these answers the short box. Queued without an answer behind them, all seven are read
// and the box goes on waiting.
const std::vector<Key> kMeaningless = {"x", "q", " ", "1", extendedKey(59), extendedKey(72), "\t"};

// Works on a copy, so the same list of keys can serve several cases.
std::vector<Key> after(const std::vector<Key>& first, const Key& last) {
    std::vector<Key> keys = first;
    keys.push_back(last);
    return keys;
}

// Short box: y, Y, ENTER go on; n, N, ESC restart; the rest is ignored.
// Long box: the next key of any kind restarts.
INSTANTIATE_TEST_SUITE_P(
    Keys, BoxKeyTest,
    ::testing::Values(BoxKeys{"JO50AB", {"y", "z"}, Outcome::Returned, 1},
                      BoxKeys{"JO50AB", {"Y"}, Outcome::Returned, 0},
                      BoxKeys{"JO50AB", {kEnter}, Outcome::Returned, 0},
                      BoxKeys{"JO50AB", {"n", "z"}, Outcome::Restarted, 1},
                      BoxKeys{"JO50AB", {"N"}, Outcome::Restarted, 0},
                      BoxKeys{"JO50AB", {kEscape}, Outcome::Restarted, 0},
                      BoxKeys{"JO50AB", after(kMeaningless, "Y"), Outcome::Returned, 0},
                      BoxKeys{"JO50AB", kMeaningless, Outcome::WaitingForKey, 0},
                      BoxKeys{"HN74XA", {"y", "z"}, Outcome::Restarted, 1},
                      BoxKeys{"HN74XA", {extendedKey(59), "z"}, Outcome::Restarted, 1},
                      BoxKeys{"HN74XA", {kEnter}, Outcome::Restarted, 0}));

}  // namespace
}  // namespace zorb::test
