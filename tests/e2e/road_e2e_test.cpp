// The whole program in a real terminal at fixed dates: registration, the
// main screen, the shower list, the path boxes, the charts, the calendar,
// the own-locator change and the farewell, read back from the tmux pane
// cell by cell; and how the terminal's keys, restarts, resizes and signals
// meet the pages.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/Tmux.hpp"

namespace {

using namespace zorb::e2e;
using testing::AssertionFailure;
using testing::AssertionResult;
using testing::AssertionSuccess;

const char* const kNewYear = "1996-01-01";
const char* const kMarch = "1996-03-07";

const std::string kJo40ab = "DL1ABC\r\nJO40AB\r\n01-01-1996\r\n";
// The station of the golden main screen and calendar (7 March 1996).
const std::string kFn31pr = "NOCALL\r\nFN31PR\r\n01-01-1996\r\n";

struct Text {
    int row;
    int column;
    std::string text;
};

std::string describe(const Pane& pane) {
    std::string text = "\n";
    text += pane.tmux("capture-pane -p -N");
    return text;
}

// Waits until every text stands at its place, then names those that do not.
AssertionResult showsTexts(const Pane& pane, const std::vector<Text>& texts) {
    auto matches = [&](const std::vector<std::string>& lines, const Text& t) {
        return t.row >= 1 && static_cast<size_t>(t.row) <= lines.size() &&
               Pane::cellsOf(lines[static_cast<size_t>(t.row - 1)], t.column, glyphsOf(t.text).size()) == t.text;
    };
    std::vector<std::string> lines;
    pane.waitFor([&] {
        lines = pane.fullScreen();
        for (const Text& t : texts)
            if (!matches(lines, t)) return false;
        return true;
    });
    std::string wrong;
    for (const Text& t : texts)
        if (!matches(lines, t))
            wrong += "row " + std::to_string(t.row) + " column " + std::to_string(t.column) + ": expected \"" + t.text +
                     "\"\n";
    if (wrong.empty()) return AssertionSuccess();
    return AssertionFailure() << wrong << describe(pane);
}

// Waits until the first rows of the pane show the golden picture's text,
// then compares every cell's colours and blink with its attribute letter.
AssertionResult showsGolden(const Pane& pane, const std::string& name, size_t rows = 25) {
    const GoldenPage golden = GoldenPage::load(name);
    if (golden.text.size() != 25) return AssertionFailure() << "no golden picture " << name;
    const std::vector<std::string> expected(golden.text.begin(), golden.text.begin() + static_cast<long>(rows));
    auto textMatches = [&] {
        auto lines = pane.fullScreen();
        if (lines.size() < rows) return false;
        lines.resize(rows);
        return lines == expected;
    };
    if (!pane.waitFor(textMatches)) return AssertionFailure() << "the text of " << name << " is not shown" << describe(pane);
    const PaneScreen cells = pane.cells();
    std::string wrong;
    int wrongCount = 0;
    for (size_t r = 0; r < rows; ++r) {
        for (size_t c = 0; c < 80; ++c) {
            const std::string want = golden.legend.at(golden.letters[r][c]);
            const std::string got = r < cells.size() && c < cells[r].size() ? cells[r][c].attribute() : "missing";
            if (want != got && wrongCount++ < 10)
                wrong += "row " + std::to_string(r + 1) + " column " + std::to_string(c + 1) + ": " + got +
                         " instead of " + want + "\n";
        }
    }
    if (wrongCount == 0) return AssertionSuccess();
    return AssertionFailure() << name << ": " << wrongCount << " cells in the wrong colours\n" << wrong;
}

// Waits until the pane shows exactly these cells again.
AssertionResult showsScreen(const Pane& pane, const PaneScreen& expected, const std::string& what) {
    if (pane.waitFor([&] { return pane.cells() == expected; })) return AssertionSuccess();
    return AssertionFailure() << what << " is not shown" << describe(pane);
}

// A key that means nothing has no effect: the pane stays as it is for a
// while (long enough for the program to read and drop the keys).
AssertionResult staysAsItIs(const Pane& pane, const PaneScreen& expected) {
    if (pane.waitFor([&] { return pane.cells() != expected; }, 300ms))
        return AssertionFailure() << "the page changed" << describe(pane);
    return AssertionSuccess();
}

// Whether cells first to last of row r blink in black on blue, or (blinking
// false) stand steady in light grey on blue.
AssertionResult blinks(const Pane& pane, int r, int first, int last, bool blinking = true) {
    const PaneScreen cells = pane.cells();
    for (int c = first; c <= last; ++c) {
        if (static_cast<size_t>(r) > cells.size() || static_cast<size_t>(c) > cells[static_cast<size_t>(r - 1)].size())
            return AssertionFailure() << "row " << r << " column " << c << " is not on the pane";
        const PaneCell& cell = cells[static_cast<size_t>(r - 1)][static_cast<size_t>(c - 1)];
        const std::string want = blinking ? "0 on 1 blink" : "7 on 1";
        if (cell.attribute() != want)
            return AssertionFailure() << "row " << r << " column " << c << " is " << cell.attribute() << ", not " << want;
    }
    return AssertionSuccess();
}

// The main screen of a first start, once it is drawn to its end: the page
// reaches the terminal row by row, and the last row is the blank one.
PaneScreen mainScreenOf(const Pane& pane) {
    EXPECT_TRUE(showsTexts(pane, {{18, 51, "[Q]  Quit"}, {24, 80, "┘"}}));
    EXPECT_TRUE(pane.waitFor([&] { return pane.cellAt(25, 80).attribute() == "7 on 1"; })) << describe(pane);
    return pane.cells();
}

std::vector<Text> stationJo40ab(const std::string& callsign, const std::string& lastQuit) {
    return {{3, 51, "Call:"},
            {3, 77 - static_cast<int>(callsign.size()), callsign + "   │"},
            {4, 51, "Locator:            JO40AB   │"},
            {5, 51, "Longitude:         8.042 E   │"},
            {6, 51, "Latitude:         50.063 N   │"},
            {7, 51, "Last Quit:     " + lastQuit + "   │"}};
}

TEST(RoadEndToEnd, FromTheFirstStartThroughAPredictionToTheFarewell) {
    REQUIRE_TMUX_AND_FAKETIME();
    Pane pane("", Pane::standardScript(kNewYear));
    ASSERT_TRUE(showsTexts(pane, {{2, 1, "THE ORBITRACE TIMING ORACLE"}, {15, 6, "Hit any key to continue "}}));
    pane.keys("Down");  // a cursor key continues like any other key
    ASSERT_TRUE(showsGolden(pane, "registration"));

    // A function key, a cursor key, a blank and "/" are refused; the
    // letters are echoed in upper case.
    pane.keys("F1 Up");
    pane.text(" /dl1abc");
    pane.keys("Enter");
    ASSERT_TRUE(showsTexts(pane, {{13, 6, "Please enter your callsign: DL1ABC   "},
                                  {15, 6, "Please enter your locator:  █     "}}));
    EXPECT_TRUE(blinks(pane, 15, 34, 34));
    pane.text("jo40ab");

    // The restart reads the new file: the main screen of the new station.
    std::vector<Text> main = stationJo40ab("DL1ABC", "01-Jan-1996");
    for (const Text& t : std::vector<Text>{{1, 1, "  THE ORBITRACE TIMING ORACLE "},
                                           {1, 61, "01-January-1996     "},
                                           {9, 51, "Your selection ?"},
                                           {13, 51, "[2]  What's on in January?"},
                                           {21, 10, "This is the very first edition of THE ORBITRACE TIMING ORACLE."},
                                           {18, 51, "[Q]  Quit"},
                                           {24, 80, "┘"}})
        main.push_back(t);
    ASSERT_TRUE(showsTexts(pane, main));
    const PaneScreen mainScreen = pane.cells();
    EXPECT_EQ(pane.settings(), "DL1ABC\r\nJO40AB\r\n01-01-1996\r\n");

    // January's list by rate, ENTER round the three pages.
    pane.keys("2");
    ASSERT_TRUE(showsGolden(pane, "list_january_page1"));
    pane.keys("Enter");
    ASSERT_TRUE(showsGolden(pane, "list_january_page2"));
    pane.keys("Enter");
    ASSERT_TRUE(showsGolden(pane, "list_january_page3"));
    pane.keys("Enter");
    ASSERT_TRUE(showsGolden(pane, "list_january_page1"));

    // The chosen shower's name blinks while the partner's locator is asked.
    pane.keys("a");
    ASSERT_TRUE(showsTexts(pane, {{12, 66, "Now enter the"},
                                  {13, 65, "grid locator of"},
                                  {14, 64, "the other station"},
                                  {16, 69, "█     "}}));
    EXPECT_TRUE(blinks(pane, 5, 9, 19)) << "QUADRANTIDS";
    EXPECT_TRUE(blinks(pane, 5, 20, 30, false));
    EXPECT_TRUE(blinks(pane, 16, 69, 69)) << "the field's cursor";
    pane.text("kp20aa");
    ASSERT_TRUE(showsGolden(pane, "prediction_path"));

    // Keys 1 to 5 switch the chart.
    const std::vector<std::pair<std::string, Text>> charts = {
        {"2", {8, 18, " Best times in direction Northeast/Southwest "}},
        {"3", {8, 22, " Best times in direction East/West "}},
        {"4", {8, 18, " Best times in direction Northwest/Southeast "}},
        {"5", {8, 22, " Best times in direction North/South "}},
        {"1", {8, 24, " Best times in direction KP20AA "}},
    };
    for (const auto& [key, title] : charts) {
        pane.keys(key);
        EXPECT_TRUE(showsTexts(pane, {title, {8, 1, "├"}, {8, 80, "┤"}})) << "key " << key;
        if (key == "5") {
            EXPECT_TRUE(showsGolden(pane, "prediction_north_south"));
        }
    }
    ASSERT_TRUE(showsGolden(pane, "prediction_path"));
    const PaneScreen charts1 = pane.cells();
    pane.keys("F1 Up Down Left Right Enter");
    EXPECT_TRUE(staysAsItIs(pane, charts1));

    // "q" restarts: the main screen again, from the file.
    pane.keys("q");
    ASSERT_TRUE(showsScreen(pane, mainScreen, "the main screen"));
    pane.keys("q");
    ASSERT_TRUE(pane.waitForExit());
    EXPECT_EQ(pane.status(), 0);
    EXPECT_EQ(pane.row(8), "73 es mni DX de KORVEN");
    EXPECT_EQ(pane.settings(), "DL1ABC\r\nJO40AB\r\n01-01-1996\r\n");
}

TEST(RoadEndToEnd, AShortPathAsksAndALongPathIsRefused) {
    REQUIRE_TMUX_AND_FAKETIME();
    Pane pane(kJo40ab, Pane::standardScript(kNewYear));
    const PaneScreen mainScreen = mainScreenOf(pane);

    pane.keys("2 a");
    pane.text("jo50ab");
    ASSERT_TRUE(showsGolden(pane, "box_short"));
    pane.keys("n");
    ASSERT_TRUE(showsScreen(pane, mainScreen, "the main screen after \"n\""));

    // Keys other than the answers are dropped; "y" goes on to the charts.
    pane.keys("2 a");
    pane.text("jo50ab");
    ASSERT_TRUE(showsGolden(pane, "box_short"));
    pane.keys("F1 Up Down x y");
    ASSERT_TRUE(showsTexts(pane, {{5, 3, "Distance between JO40AB and JO50AB is 143 kms and the QTF is 89 degrees."},
                                  {6, 3, "You need an antenna elevation of 54 degrees."},
                                  {8, 24, " Best times in direction JO50AB "},
                                  {23, 4, "1 < JO50AB"}}));
    pane.keys("q");
    ASSERT_TRUE(showsScreen(pane, mainScreen, "the main screen after the charts"));

    // Beyond 2500 km: the box, and any key restarts.
    pane.keys("2 a");
    pane.text("hn74xa");
    ASSERT_TRUE(showsGolden(pane, "box_long"));
    pane.keys("Right");
    ASSERT_TRUE(showsScreen(pane, mainScreen, "the main screen after the long-path box"));
    EXPECT_EQ(pane.settings(), kJo40ab);
}

TEST(RoadEndToEnd, TheOwnLocatorAsPartnerEmptiesTheFieldAndEscapeRestarts) {
    REQUIRE_TMUX_AND_FAKETIME();
    Pane pane(kJo40ab, Pane::standardScript(kNewYear));
    const PaneScreen mainScreen = mainScreenOf(pane);
    pane.keys("2 a");
    ASSERT_TRUE(showsTexts(pane, {{16, 69, "█     "}}));
    // Refused keys first; then the own locator, which empties the field, and
    // five characters of another one, which stand in the emptied field.
    pane.keys("F1 Up Enter");
    pane.text("jo40abkp20a");
    ASSERT_TRUE(showsTexts(pane, {{12, 66, "Now enter the"},
                                  {13, 65, "grid locator of"},
                                  {14, 64, "the other station"},
                                  {16, 69, "KP20A█"}}));
    EXPECT_TRUE(blinks(pane, 5, 9, 19)) << "the shower stays highlighted";
    pane.escape();
    ASSERT_TRUE(showsScreen(pane, mainScreen, "the main screen after ESC"));
}

TEST(RoadEndToEnd, TheCalendarOpensAnyMonthAndItsQuitReadsTheFileAgain) {
    REQUIRE_TMUX_AND_FAKETIME();
    Pane pane(kFn31pr, Pane::standardScript(kMarch));
    ASSERT_TRUE(showsGolden(pane, "main_1996"));
    // Function and cursor keys are dropped on the main screen; "3" is not.
    pane.keys("F1 Up Down Left Right 3");
    ASSERT_TRUE(showsGolden(pane, "calendar"));

    pane.keys("f");
    ASSERT_TRUE(showsTexts(pane, {{1, 3, "Active Meteorshowers in June "}, {22, 1, "│ Page 1 of 3 "}}));
    pane.keys("F1 Down Enter");
    ASSERT_TRUE(showsTexts(pane, {{1, 3, "Active Meteorshowers in June "}, {22, 1, "│ Page 2 of 3 "}}));
    pane.escape();
    ASSERT_TRUE(showsGolden(pane, "main_1996"));

    // The calendar's quit reads USER.DAT as it is now.
    pane.keys("3");
    ASSERT_TRUE(showsGolden(pane, "calendar"));
    pane.writeSettings("DL1ABC\r\nJO40AB\r\n12-24-1997\r\n");
    pane.keys("q");
    std::vector<Text> main = stationJo40ab("DL1ABC", "24-Dec-1997");
    main.push_back({8, 48, "├───────────────────────────────┤"});
    main.push_back({13, 51, "[2]  What's on in March?     │"});
    ASSERT_TRUE(showsTexts(pane, main));
}

TEST(RoadEndToEnd, ChangingTheOwnLocatorSavesItWithTodaysDate) {
    REQUIRE_TMUX_AND_FAKETIME();
    Pane pane(kJo40ab, Pane::standardScript(kMarch));
    ASSERT_TRUE(showsTexts(pane, stationJo40ab("DL1ABC", "01-Jan-1996")));
    const PaneScreen before = mainScreenOf(pane);
    pane.keys("1");
    ASSERT_TRUE(showsTexts(pane, {{4, 49, "  Locator:            █     "}}));
    EXPECT_TRUE(blinks(pane, 4, 51, 58)) << "the label blinks during the entry";
    pane.keys("F1 Up Enter");
    pane.text("fn31pr");
    ASSERT_TRUE(showsTexts(pane, {{3, 51, "Call:               DL1ABC   │"},
                                  {4, 51, "Locator:            FN31PR   │"},
                                  {5, 51, "Longitude:        72.708 W   │"},
                                  {6, 51, "Latitude:         41.729 N   │"},
                                  {7, 51, "Last Quit:     07-Mar-1996   │"}}));
    EXPECT_TRUE(blinks(pane, 4, 51, 58, false));
    EXPECT_EQ(pane.settings(), "DL1ABC\r\nFN31PR\r\n03-07-1996\r\n");
    // Only the station panel changed: title bar, frame, banner, menu and
    // notice are as they were.
    const PaneScreen after = pane.cells();
    ASSERT_EQ(after.size(), before.size());
    for (size_t r = 0; r < after.size(); ++r)
        if (r < 2 || r > 6) {
            EXPECT_TRUE(after[r] == before[r]) << "row " << r + 1 << describe(pane);
        }
}

TEST(RoadEndToEnd, QuitLeavesTheFarewellAndSavesTodaysDate) {
    REQUIRE_TMUX_AND_FAKETIME();
    for (const char* key : {"q", "Q", "Escape"}) {
        Pane pane(kJo40ab, Pane::standardScript(kMarch));
        mainScreenOf(pane);
        pane.keys(key);
        ASSERT_TRUE(pane.waitForExit()) << key;
        EXPECT_EQ(pane.status(), 0) << key;
        EXPECT_TRUE(pane.modeRestored()) << key;
        EXPECT_EQ(pane.settings(), "DL1ABC\r\nJO40AB\r\n03-07-1996\r\n") << key;
        // The farewell stays on a blank page; the shell goes on below it.
        const auto lines = pane.screen();
        ASSERT_GE(lines.size(), 9u) << key;
        for (size_t r = 0; r < lines.size(); ++r) {
            const std::string want = r == 7 ? "73 es mni DX de KORVEN" : r == 8 ? "exit=0" : "";
            EXPECT_EQ(lines[r], want) << key << ", row " << r + 1;
        }
        EXPECT_EQ(pane.cellAt(8, 1).attribute(), "7 on 1") << key;
        EXPECT_EQ(pane.cellAt(25, 80).attribute(), "7 on 1") << key << ": the page was cleared in light grey on blue";
    }
}

TEST(TerminalRoadEndToEnd, KeysTypedAheadThroughARestartReachTheNextScreen) {
    REQUIRE_TMUX_AND_FAKETIME();
    Pane pane(kFn31pr, Pane::standardScript(kMarch));
    ASSERT_TRUE(showsGolden(pane, "main_1996"));
    // One burst: the list, ESC (a restart), the calendar.
    pane.keys("2 Escape 3");
    ASSERT_TRUE(showsGolden(pane, "calendar"));
    // And through two screens: June's list, ESC, the list of this month.
    pane.keys("f Escape 2");
    ASSERT_TRUE(showsTexts(pane, {{1, 3, "Active Meteorshowers in March "}, {22, 1, "│ Page 1 of 3 "}}));
}

TEST(TerminalRoadEndToEnd, AResizeBelowTheMinimumAndBackRedrawsThePageInFull) {
    REQUIRE_TMUX_AND_FAKETIME();
    Pane pane(kFn31pr, Pane::standardScript(kMarch));
    ASSERT_TRUE(showsGolden(pane, "main_1996"));
    pane.tmux("resize-window -x 70 -y 20");
    ASSERT_TRUE(showsTexts(pane, {{1, 1, "Please enlarge the terminal to at least 80 x 24 (now 70 x 20)"}}));
    pane.tmux("resize-window -x 80 -y 25");
    ASSERT_TRUE(showsGolden(pane, "main_1996"));

    // A page with a blinking name and a field cursor comes back with them.
    pane.keys("2 a");
    ASSERT_TRUE(showsTexts(pane, {{16, 69, "█     "}}));
    const PaneScreen list = pane.cells();
    pane.tmux("resize-window -x 70 -y 20");
    ASSERT_TRUE(showsTexts(pane, {{1, 1, "Please enlarge the terminal"}}));
    pane.tmux("resize-window -x 80 -y 25");
    ASSERT_TRUE(showsScreen(pane, list, "the list with its highlight"));
    EXPECT_TRUE(blinks(pane, 5, 9, 19));
}

TEST(TerminalRoadEndToEnd, SignalsWhileTheProgramWaitsLeaveTheSettingsFileAsItWas) {
    REQUIRE_TMUX_AND_FAKETIME();
    // Waits where the day held in memory is already today's, so that any save
    // would show in the file.
    struct Place {
        const char* name;
        std::function<void(const Pane&)> reach;
        Text shown;
    };
    const std::vector<Place> places = {
        {"the own-locator editor", [](const Pane& p) { p.keys("1"); p.text("fn3"); }, {4, 71, "FN3█  "}},
        {"the calendar", [](const Pane& p) { p.keys("3"); }, {4, 50, "The MS-calender of the year"}},
        {"the charts", [](const Pane& p) { p.keys("2 a"); p.text("kp20aa"); }, {8, 24, " Best times in direction KP20AA "}},
    };
    for (int number : {SIGTERM, SIGHUP}) {
        for (const Place& place : places) {
            const std::string what = std::string(strsignal(number)) + " in " + place.name;
            Pane pane(kJo40ab, Pane::standardScript(kMarch));
            mainScreenOf(pane);
            place.reach(pane);
            ASSERT_TRUE(showsTexts(pane, {place.shown})) << what;
            ::kill(pane.pid(), number);
            ASSERT_TRUE(pane.waitForExit()) << what;
            EXPECT_EQ(pane.status(), 128 + number) << what;
            EXPECT_TRUE(pane.modeRestored()) << what;
            EXPECT_EQ(pane.settings(), kJo40ab) << what;
        }
    }
}

TEST(TerminalRoadEndToEnd, An80By24TerminalShowsTheWholeMainScreen) {
    REQUIRE_TMUX_AND_FAKETIME();
    Pane pane(kFn31pr, Pane::standardScript(kMarch), 24);
    ASSERT_TRUE(showsGolden(pane, "main_1996", 24));
    EXPECT_EQ(pane.fullScreen().size(), 24u);
    EXPECT_EQ(pane.tmux("display -p '#{history_size}'"), "0\n") << "nothing scrolled off the top";
}

}  // namespace
