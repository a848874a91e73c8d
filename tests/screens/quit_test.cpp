// Quit: the farewell page, the settings saved with today's date, the end.
#include <gtest/gtest.h>

#include "main_fixture.hpp"
#include "station/Settings.hpp"
#include "../support/Golden.hpp"

namespace zorb::test {
namespace {

TEST(Quit, FarewellPage) {
    ScreenRig run("12-21-1995");
    run.writeSettings(userDat("NOCALL", "FN31PR", "01-01-1996"));
    run.keys({"Q"});
    EXPECT_EQ(run.run(), 0);
    expectGoldenPage(run.page(), "farewell");
}

TEST(Quit, AllThreeKeysEndTheSameWay) {
    for (const Key& key : {Key("Q"), Key("q"), kEscape}) {
        ScreenRig run("12-21-1995");
        run.writeSettings(userDat("DL1ABC", "JO62QM", "07-04-1990"));
        // The "x" must still be queued at the end: the first key alone ends the program.
        run.keys({key, "x"});
        EXPECT_EQ(run.run(), 0);
        EXPECT_EQ(run.row(8), "73 es mni DX de KORVEN" + std::string(58, ' '));
        for (int row = 1; row <= 25; ++row) {
            if (row != 8) {
                EXPECT_EQ(run.row(row), std::string(80, ' ')) << row;
            }
            // ASSERT stops at the first wrong cell, where EXPECT could report up to 2000 of them.
            for (int column = 1; column <= 80; ++column) ASSERT_EQ(run.page().at(row, column).attr, 0x17);
        }
        EXPECT_TRUE(run.platform.cursorVisible());
        EXPECT_EQ(run.platform.cursorRow(), 9);
        EXPECT_EQ(run.platform.cursorColumn(), 1);
        EXPECT_EQ(run.platform.keysLeft(), 1u);
        // Call sign and locator come back unchanged; only the stored date gives way to today's.
        EXPECT_EQ(run.settingsBytes(), "DL1ABC\r\nJO62QM\r\n12-21-1995\r\n");
    }
}

TEST(Quit, ReplacesTheRegistrationDate) {
    ScreenRig run("02-14-2025");
    // Without a settings file the run starts with the registration: a key to go on, ENTER for no
    // call sign, stored as NOCALL, then the locator, stored in capitals.
    run.keys({" ", kEnter}).type("fn31pr").keys({"q"});
    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(run.settingsBytes(), "NOCALL\r\nFN31PR\r\n02-14-2025\r\n");
}

// A save that fails on the way out takes the failure path: registration.
TEST(Quit, FailedSaveLeadsToRegistration) {
    ScreenBench bench("03-07-1996");
    // Imitates a refused open: errno is set first, then the comma expression yields -1.
    settingsFileCalls().open = [](const char*, int, mode_t) { return errno = EACCES, -1; };
    EXPECT_THROW(bench.with({}, runQuit), RuntimeFailure);
    // The table outlives this test, so it must be put back or later saves would fail too.
    settingsFileCalls() = defaultSettingsFileCalls();
    EXPECT_EQ(rowText(bench.page(), 8, 1, 22), "73 es mni DX de KORVEN");
}

}  // namespace
}  // namespace zorb::test
