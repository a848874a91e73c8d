#include <gtest/gtest.h>

#include <string>

#include "shell/Failure.hpp"
#include "shell/Headless.hpp"
#include "support/ScreenRig.hpp"

namespace zorb {
namespace {

using test::ScreenRig;

const std::string kSettings = "DL1ABC\r\nJO40AB\r\n12-24-1995\r\n";

bool onMainScreen(const ScreenRig& run) { return run.row(9, 51, 66) == "Your selection ?"; }

// Keys typed ahead wait through every restart and are taken by the screen
// that polls next: "2" opens the list, ESC restarts, "3" opens the calendar
// over the freshly drawn main screen.
TEST(Program, KeysTypedAheadSurviveRestarts) {
    ScreenRig run;
    run.writeSettings(kSettings);
    run.keys({"2", kEscape, "3"});
    EXPECT_EQ(run.run(), std::nullopt);
    EXPECT_EQ(run.platform.keysLeft(), 0u);
    EXPECT_EQ(run.row(4, 50, 76), "The MS-calender of the year");
}

// ESC in the list restarts: the main screen shows the date stored in the
// file again, not the date of today that the first drawing held in memory.
TEST(Program, RestartReadsTheStoredDateAgain) {
    ScreenRig run("03-07-1996");
    run.writeSettings(kSettings);
    run.keys({"2", kEscape});
    EXPECT_EQ(run.run(), std::nullopt);
    EXPECT_TRUE(onMainScreen(run));
    EXPECT_EQ(run.row(7, 66, 76), "24-Dec-1995");
}

// A restart starts from a fresh state: a prediction left with "q" and made
// again draws the same page.
TEST(Program, RestartGivesTheSamePredictionAgain) {
    auto road = [](int times) {
        ScreenRig run("01-03-1996");
        run.writeSettings(kSettings);
        for (int i = 0; i < times; ++i) {
            run.keys({"2", "a"}).type("kp20aa");
            if (i + 1 < times) run.keys({"q"});
        }
        EXPECT_EQ(run.run(), std::nullopt);
        return run.text();
    };
    const std::string once = road(1);
    EXPECT_NE(once.find("Best times in direction KP20AA"), std::string::npos);
    EXPECT_EQ(road(3), once);
}

// The registration runs from a failure, and the restart after it is a real
// start-up: the keys typed during it reach the main screen.
TEST(Program, RegistrationRestartsIntoTheMainScreen) {
    ScreenRig run;
    run.keys({extendedKey(';')}).type("\rjo40ab");
    EXPECT_EQ(run.run(), std::nullopt);
    EXPECT_TRUE(onMainScreen(run)) << run.text();
    EXPECT_EQ(run.row(3, 71, 76), "NOCALL");
    EXPECT_EQ(run.row(7, 66, 76), "01-Jan-1996");
    EXPECT_EQ(run.settingsBytes(), "NOCALL\r\nJO40AB\r\n01-01-1996\r\n");
}

// A normal end shows the cursor where the console left it.
TEST(Program, NormalEndShowsTheCursor) {
    ScreenRig run;
    run.writeSettings(kSettings);
    run.keys({"q"});
    EXPECT_EQ(run.run(), 0);
    EXPECT_TRUE(run.platform.cursorVisible());
    EXPECT_EQ(run.platform.cursorRow(), 9);
    EXPECT_EQ(run.platform.cursorColumn(), 1);
}

}  // namespace
}  // namespace zorb
