// The prediction screen: the waiting notice, the shower and path lines,
// the bar heights, the five charts and the keys.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "road_rig.hpp"
#include "shell/Cp437.hpp"

namespace zorb::test {
namespace {

// Raw code page 437 bytes, as Cell::ch holds them: 219 is the full block and 176 the light shade.
constexpr unsigned char kBlock = 219, kShade = 176;

// Height of the bar of one hour, checking that both of its columns agree
// and that the cells above it show the empty chart.
int barHeight(const Console& console, int hour) {
    // Each hour takes three columns, two for the bar and one gap: hour 0 stands in columns 4 and
    // 5, hour 24 in 76 and 77.
    const int column = 3 * hour + 4;
    // Blocks are counted upwards from row 18 in the left column alone; the limit of 10 ends the
    // count at row 9, the top of the chart.
    int height = 0;
    while (height < 10 && console.cell(18 - height, column).ch == kBlock) ++height;
    // With a height of 3, rows 16 to 18 must be block in both columns, rows 12 to 15 blank and
    // rows 9 to 11 shaded.
    for (int row = 18; row >= 9; --row) {
        const bool inBar = row > 18 - height;
        const unsigned char empty = row <= 11 ? kShade : ' ';
        for (int c = column; c <= column + 1; ++c) {
            const unsigned char expected = inBar ? kBlock : empty;
            if (console.cell(row, c).ch != expected) {
                ADD_FAILURE() << "hour " << hour << " row " << row << " column " << c;
                // No expected height is -1, so the caller's comparison fails too; leaving at the
                // first wrong cell keeps it to one message here.
                return -1;
            }
        }
    }
    return height;
}

// Runs the prediction screen alone on the state the path check would leave. Keys must be queued on
// the rig before the call; once they run out, the outcome is WaitingForKey.
Outcome showPrediction(RoadRig& rig, int record = 1, const std::string& partner = "KP20AA") {
    rig.preparePrediction(record, partner);
    return rig.run(runPrediction);
}

TEST(PredictionChart, BarHeightsRoundHalfUpToTens) {
    RoadRig rig;
    ReflectionProfile profile;
    // Neighbours on both sides of a step: 4 gives 0 and 5 gives 1, 94 gives 9 and 95 gives 10. The
    // 5 tells half up from half to even, which would give 0.
    const float values[] = {0, 4, 5, 94, 95, 100, 14, 15, 75};
    const int heights[] = {0, 0, 1, 9, 10, 10, 1, 2, 8};
    // The profile holds five directions for each hour, the path last: hour 0 uses index 5, hour 8
    // index 45. Hours 9 to 24 are left as constructed and must draw no bar.
    for (int hour = 0; hour < 9; ++hour) profile.values[static_cast<size_t>(5 * hour + 5)] = values[hour];
    profile.values[1] = 100;  // NE/SW of hour 0: not on the path chart
    drawChart(rig.console, profile, "KP20AA", ProfileDirection::Path);
    int cells = 0;
    for (int hour = 0; hour <= 24; ++hour) {
        const int expected = hour < 9 ? heights[hour] : 0;
        EXPECT_EQ(barHeight(rig.console, hour), expected) << "hour " << hour;
        cells += expected;
    }
    // Drawing pauses 10 steps for each row of a bar, not for each of its two columns: the heights
    // add up to 41, so 410 steps.
    EXPECT_EQ(rig.platform.pausedSteps(), 10L * cells);
    // Between the bars the chart stays empty.
    for (int row = 9; row <= 18; ++row)
        EXPECT_EQ(rig.cell(row, 6).ch, row <= 11 ? kShade : ' ') << row;
    // The 32 characters of the title fill columns 24 to 55; with 22 line cells before it, 24
    // behind it and the two border pieces the row comes to 80.
    EXPECT_EQ(rig.row(8, 1, 80), "├" + cp437ToUtf8(std::string(22, '\xc4')) + " Best times in direction KP20AA " +
                                     cp437ToUtf8(std::string(24, '\xc4')) + "┤");
}

struct ChartCase {
    Key key;
    const char* title;
    // Column of the title's leading blank. It is given for each case because it does not follow
    // from plain centring: the titles of keys 3 and 5, 35 and 37 long, both start at 22.
    int column;
    int hour0;  // bar heights of the worked profile, JO40AB to KP20AA,
    int hour13; // QUADRANTIDS on 3 January 1996
};

// GoogleTest finds this overload through the argument's namespace, so it must stay beside
// ChartCase; without it a failing case is listed as raw bytes.
void PrintTo(const ChartCase& c, std::ostream* os) { *os << "key " << c.key; }

class ChartKeyTest : public ::testing::TestWithParam<ChartCase> {};

TEST_P(ChartKeyTest, KeyDrawsItsDirection) {
    const ChartCase& c = GetParam();
    RoadRig rig;
    rig.keys({"3", c.key});  // another chart first, so the key must redraw
    ASSERT_EQ(showPrediction(rig), Outcome::WaitingForKey);
    const std::string title = c.title;
    EXPECT_EQ(rig.row(8, c.column, c.column + static_cast<int>(title.size()) - 1), title);
    // The cell before the title must be line again. The title of key 3 starts at 22, so under the
    // title of key 1, which starts at 24, a leftover would show its B in column 23.
    EXPECT_EQ(rig.row(8, 1, 1) + rig.row(8, c.column - 1, c.column - 1), "├─");
    EXPECT_EQ(barHeight(rig.console, 0), c.hour0);
    EXPECT_EQ(barHeight(rig.console, 13), c.hour13);
}

// Keys 1 and 2 have the same heights in both sampled hours, 1 and 10, so only the title tells
// these two charts apart.
INSTANTIATE_TEST_SUITE_P(
    Keys, ChartKeyTest,
    ::testing::Values(ChartCase{"1", " Best times in direction KP20AA ", 24, 1, 10},
                      ChartCase{"2", " Best times in direction Northeast/Southwest ", 18, 1, 10},
                      ChartCase{"3", " Best times in direction East/West ", 22, 5, 5},
                      ChartCase{"4", " Best times in direction Northwest/Southeast ", 18, 7, 3},
                      ChartCase{"5", " Best times in direction North/South ", 22, 4, 9}));

TEST(PredictionScreen, OpensWithThePathChart) {
    RoadRig rig;
    ASSERT_EQ(showPrediction(rig), Outcome::WaitingForKey);
    EXPECT_EQ(rig.row(8, 24, 55), " Best times in direction KP20AA ");
    EXPECT_EQ(barHeight(rig.console, 0), 1);
    EXPECT_EQ(barHeight(rig.console, 13), 10);
}

// Whole rows are compared, borders included, so a text that changes its length and shifts the
// right border fails as well.
TEST(PredictionScreen, ShowerAndPathLines) {
    RoadRig rig;
    ASSERT_EQ(showPrediction(rig), Outcome::WaitingForKey);
    EXPECT_EQ(rig.row(3), "│ The  QUADRANTIDS  meteor shower is active from  1.01.- 5.01.                 │");
    EXPECT_EQ(rig.row(4), "│ The maximum will be around  3.01. and the visuable rate is 100 per hour.     │");
    EXPECT_EQ(rig.row(5), "│ Distance between JO40AB and KP20AA is 1497 kms and the QTF is 36 degrees.    │");
    EXPECT_EQ(rig.row(6), "│ You need an antenna elevation of 5 degrees.                                  │");
    EXPECT_EQ(rig.row(23), "│  1 < KP20AA    2 < NE/SW     3 < E/W     4 < NW/SE     5 < N/S     Q < Quit  │");
}

struct RecordLines {
    int record;
    const char* row3;
    const char* row4;
};

void PrintTo(const RecordLines& c, std::ostream* os) { *os << "record " << c.record; }

class RecordLinesTest : public ::testing::TestWithParam<RecordLines> {};

// The four forms of the maximum and rate line, and a name cut to 25.
TEST_P(RecordLinesTest, Texts) {
    const RecordLines& c = GetParam();
    RoadRig rig;
    ASSERT_EQ(showPrediction(rig, c.record), Outcome::WaitingForKey);
    const std::string row3 = c.row3, row4 = c.row4;
    EXPECT_EQ(rig.row(3, 3, 2 + static_cast<int>(row3.size())), row3);
    // Column 79 is the last inside the border, so the padding also catches remains behind the
    // text. An expected text over 77 characters would wrap the unsigned difference into a huge
    // count.
    EXPECT_EQ(rig.row(4, 3, 79), row4 + std::string(77 - row4.size(), ' '));
}

// Record 86 has neither maximum nor rate, 11 only the rate, 15 only the maximum and 49 both; 49
// also carries the name that ends after 25 characters.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordLinesTest,
    ::testing::Values(
        RecordLines{86, "The  Eta Aquilaeids  meteor shower is active from  2.05.-20.07. ",
                    "No infos about the maximum available. The visuable rate is variable."},
        RecordLines{11, "The  Pyxids  meteor shower is active from 21.01.-27.01. ",
                    "No infos about the maximum available. The visuable rate is   4 per hour."},
        RecordLines{15, "The  Iota Cancrids  meteor shower is active from 25.01.- 1.02. ",
                    "The maximum will be around 29.01. and the visuable rate is variable."},
        RecordLines{49, "The  Beta Triangulum Australid  meteor shower is active from  5.04.- 9.04. ",
                    "The maximum will be around  6.04. and the visuable rate is   4 per hour."}));

TEST(PredictionScreen, NegativeElevationAndFullCircleBearing) {
    RoadRig rig;
    rig.preparePrediction(1, "KP20AA");
    // Set after preparePrediction, which assigns the whole path; the distance stays the computed
    // one. The screen has to print these stored values as they are, so 360 does not become 0.
    rig.state.work.path.elevationDegrees = -2;
    rig.state.work.path.bearingDegrees = 360;
    ASSERT_EQ(rig.run(runPrediction), Outcome::WaitingForKey);
    EXPECT_EQ(rig.row(5, 40, 76), " 1497 kms and the QTF is 360 degrees.");
    // The minus takes the place of the blank that stands before a positive number, hence "of-2"
    // against "of 5".
    EXPECT_EQ(rig.row(6, 3, 46), "You need an antenna elevation of-2 degrees. ");
}

TEST(PredictionKeys, KeysThatMeanNothingChangeNothing) {
    RoadRig plain;
    ASSERT_EQ(showPrediction(plain), Outcome::WaitingForKey);
    RoadRig rig;
    rig.keys({kEnter, extendedKey(59), extendedKey(72), extendedKey(80), "0", "6", "x", " ", "\b"});
    ASSERT_EQ(showPrediction(rig), Outcome::WaitingForKey);
    EXPECT_EQ(rig.console.page(), plain.console.page());
    // An equal page proves nothing unless the keys were really read, so the queue must be empty.
    EXPECT_EQ(rig.platform.keysLeft(), 0u);
}

TEST(PredictionKeys, QuitKeysRestart) {
    for (const Key& key : {Key("q"), Key("Q"), kEscape}) {
        RoadRig rig;
        rig.keys({"2", key, "1"});
        EXPECT_EQ(showPrediction(rig), Outcome::Restarted);
        // The "1" typed behind the quit key has to stay queued for whatever runs after the
        // restart.
        EXPECT_EQ(rig.platform.keysLeft(), 1u);
    }
}

// Keeps every page shown, to see what stood there for a moment.
class RecordingPlatform : public HeadlessPlatform {
public:
    using HeadlessPlatform::HeadlessPlatform;
    void present(const Frame& frame) override {
        // The page is copied, so later drawing cannot change a kept one; the frame then goes on to
        // the base class for its usual handling.
        frames.push_back(frame.page);
        HeadlessPlatform::present(frame);
    }
    std::vector<Page> frames;
};

TEST(PredictionScreen, WaitingNoticeStandsOverTheListWhileTheProfileIsComputed) {
    // RoadRig is bound to the ordinary platform, so the steps of preparePrediction are repeated
    // here by hand. The shower is picked first because radiant and date are worked out from it.
    BasicScreenRig<RecordingPlatform> rig;
    rig.startedAt("JO40AB");
    RecordingPlatform& platform = rig.platform;
    Console& console = rig.console;
    ProgramState& state = rig.state;
    state.work.selected = state.catalogue.at(1);
    state.work.partnerLocator = "KP20AA";
    state.work.path = computePathGeometry(state.work.ownPosition, locatorToPosition("KP20AA"), state.constants);
    state.work.radiant = radiantOf(state.work.selected, state.constants);
    state.work.date = choosePredictionDate(state.work.selected, platform.today());
    const Page before = console.page();
    ASSERT_EQ(rig.run(runPrediction), Outcome::WaitingForKey);
    ASSERT_FALSE(platform.frames.empty());
    // The first frame is the notice only as long as the setup above presents no page itself.
    const Page& notice = platform.frames.front();
    EXPECT_EQ(rowText(notice, 22, 51, 60), "Please QRX");
    for (int c = 51; c <= 60; ++c) EXPECT_EQ(notice.at(22, c).attr, makeAttribute(0, 2, true)) << c;
    // Putting the ten old cells back must restore the earlier page exactly, which shows that the
    // notice changed nothing outside columns 51 to 60.
    Page rest = notice;
    for (int c = 51; c <= 60; ++c) rest.at(22, c) = before.at(22, c);
    EXPECT_EQ(rest, before);
    EXPECT_EQ(rowText(platform.page(), 22, 51, 60), cp437ToUtf8(cp437("──────────")));
}

}  // namespace
}  // namespace zorb::test
