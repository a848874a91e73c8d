// The year calendar over the main screen: its keys, and the way back that
// reads the settings file again.
#include <gtest/gtest.h>

#include "main_fixture.hpp"
#include "../support/Golden.hpp"

namespace zorb::test {
namespace {

// Takes the calendar through two kinds of test. Whole-program tests write a settings file, queue
// keys and then call run(); they start on the main screen, where 3 opens the calendar.
// Single-screen tests hand runCalendar or runCalendarReturn to with() and look at the screen and
// month asked for next. In both, running out of keys while a screen still waits gives nullopt.
TEST(Calendar, PageOverTheMainScreen) {
    ScreenRig run("03-07-1996");
    run.writeSettings(userDat("NOCALL", "FN31PR", "01-01-1996"));
    run.keys({"3"});
    EXPECT_EQ(run.run(), std::nullopt);
    expectGoldenPage(run.page(), "calendar");
}

TEST(Calendar, MonthLetters) {
    // The letters A to L stand for months 1 to 12 in either case: F is the sixth letter, so it
    // gives 6.
    const std::pair<Key, int> cases[] = {{"A", 1}, {"a", 1}, {"F", 6}, {"f", 6}, {"K", 11}, {"L", 12}, {"l", 12}};
    for (const auto& [key, month] : cases) {
        ScreenBench bench("03-07-1996");
        const auto next = bench.with({key}, runCalendar);
        ASSERT_TRUE(next) << key;
        EXPECT_EQ(next->screen, Screen::ShowerList) << key;
        EXPECT_EQ(next->month, month) << key;
    }
}

TEST(Calendar, QuitKeysAndIgnoredKeys) {
    for (const Key& quit : {Key("Q"), Key("q"), kEscape}) {
        ScreenBench bench("03-07-1996");
        // M is the first letter past L, and @ and ` come just before A and a in ASCII, so a range
        // check that is off by one would show up here as month 13 or 0.
        const auto next = bench.with(
            {"M", "m", "@", "`", "0", "9", "3", kEnter, " ", extendedKey('P'), extendedKey(';'), quit}, runCalendar);
        ASSERT_TRUE(next);
        EXPECT_EQ(next->screen, Screen::CalendarReturn);
        // An empty queue proves that the calendar read all twelve keys; had an earlier one ended
        // it, the quit key would still be waiting.
        EXPECT_EQ(bench.platform.keysLeft(), 0u);
    }
}

TEST(Calendar, MonthLetterOpensThatMonthsList) {
    for (const char* key : {"F", "f"}) {
        ScreenRig run("03-07-1996");
        run.writeSettings(userDat("NOCALL", "FN31PR", "01-01-1996"));
        run.keys({"3", key});
        EXPECT_EQ(run.run(), std::nullopt);
        EXPECT_EQ(run.row(1, 3, 30), "Active Meteorshowers in June") << key;
    }
}

// The first drawing made the date in memory today's; the way back shows
// the file's date again, as a start-up would.
TEST(Calendar, ReturnShowsTheStoredDate) {
    for (const Key& quit : {Key("Q"), Key("q"), kEscape}) {
        ScreenRig run("03-07-1996");
        run.writeSettings(userDat("NOCALL", "FN31PR", "12-24-1995"));
        run.keys({"3", quit});
        EXPECT_EQ(run.run(), std::nullopt);
        EXPECT_EQ(run.row(7, 51, 76), "Last Quit:     24-Dec-1995");
        EXPECT_EQ(run.row(4, 50, 78), " Locator:            FN31PR  ");
        EXPECT_EQ(run.row(8, 48, 49), "├─");
        // Visiting the calendar must not write today's date to the file, so its bytes are compared
        // as a whole.
        EXPECT_EQ(run.settingsBytes(), userDat("NOCALL", "FN31PR", "12-24-1995"));
    }
}

TEST(Calendar, ReturnAfterAnOwnLocatorChangeShowsTheSavedValues) {
    ScreenRig run("03-07-1996");
    run.writeSettings(userDat("NOCALL", "FN31PR", "12-24-1995"));
    run.keys({"1"}).type("jo62qm").keys({"3", "Q"});
    EXPECT_EQ(run.run(), std::nullopt);
    EXPECT_EQ(run.row(4, 71, 76), "JO62QM");
    // The locator change saved today's date along with the locator, so reading the file again no
    // longer gives 24 December.
    EXPECT_EQ(run.row(7, 51, 76), "Last Quit:     07-Mar-1996");
}

TEST(Calendar, ReturnReadsMonthAndFileButKeepsTheTables) {
    ScreenBench bench("03-07-1996");
    // These two values are put in by hand; if the way back built the tables or constants anew,
    // they would be lost.
    bench.state.table.set(1, 99);
    bench.state.constants.pi = 3;
    bench.writeSettings(userDat("DL1ABC", "JO62QM", "02-29-1996"));
    // The bench was set up in March, so the name April can only come from asking for the date
    // again.
    bench.platform.setToday("04-01-1996");
    const auto next = bench.with({}, runCalendarReturn);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->screen, Screen::MainFull);
    EXPECT_EQ(bench.state.currentMonthName, "April");
    EXPECT_EQ(bench.state.settings.callsign, "DL1ABC");
    EXPECT_EQ(bench.state.settings.ownLocator, "JO62QM");
    EXPECT_EQ(bench.state.settings.lastQuit, "02-29-1996");
    EXPECT_EQ(bench.state.table.at(1), 99);
    EXPECT_EQ(bench.state.constants.pi, 3);
}

// A file that has gone away meanwhile fails as at start-up: registration.
TEST(Calendar, ReturnWithoutSettingsFileLeadsToRegistration) {
    ScreenBench bench("03-07-1996");
    EXPECT_THROW(bench.with({}, runCalendarReturn), RuntimeFailure);
}

}  // namespace
}  // namespace zorb::test
