/*
 * Runs the program from launch with no settings file or a damaged one, and follows the
 * registration to the page, the written file and the exit status. Every test makes its own
 * ScreenRig, puts the old file in place and queues the keys before run(). An empty status means
 * the program was still waiting for a key when the script ended.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "../support/Golden.hpp"
#include "support/ScreenRig.hpp"
#include "shell/Headless.hpp"
#include "station/Settings.hpp"

namespace zorb {
namespace {

using test::ScreenRig;

bool showsRegistration(const ScreenRig& run) {
    return run.text().find("Hit any key to continue") != std::string::npos ||
           run.text().find("Please enter your") != std::string::npos;
}

// A function key at the prompt continues; the page then asks for the callsign.
TEST(Registration, PageAfterTheFirstKey) {
    ScreenRig run;
    run.keys({extendedKey(';')});
    EXPECT_EQ(run.run(), std::nullopt);
    // Row 15 held the prompt, which the key has to clear away.
    EXPECT_EQ(run.row(15), std::string(80, ' '));
    EXPECT_EQ(run.row(13, 6, 34), "Please enter your callsign: █");
    EXPECT_EQ(run.page().at(13, 34).attr, makeAttribute(0, 1, true));
    test::expectGoldenPage(run.page(), "registration");
}

TEST(Registration, PromptWaitsForAKey) {
    ScreenRig run;
    EXPECT_EQ(run.run(), std::nullopt);
    EXPECT_EQ(run.row(15, 1, 30), "     Hit any key to continue  ");
    EXPECT_EQ(run.platform.cursorRow(), 15);
    EXPECT_EQ(run.platform.cursorColumn(), 30);
    // The callsign question must not appear before the key.
    EXPECT_EQ(run.row(13), std::string(80, ' '));
}

// First start, and a start on a damaged file: the registration writes the
// file and the program restarts on it.
TEST(Registration, WritesTheFileAndRestarts) {
    struct Case {
        const char* name;
        std::optional<std::string> oldFile;
        // Includes the ENTER that ends the callsign; ENTER alone stands for an empty entry and
        // gives NOCALL, not the old file's callsign.
        const char* callsignKeys;
        std::string expected;
    };
    const Case cases[] = {
        {"no file", std::nullopt, "dl1abc\r", "DL1ABC\r\nFN31PR\r\n01-01-1996\r\n"},
        {"two lines", "DL1ABC\r\nJO40AB\r\n", "\r", "NOCALL\r\nFN31PR\r\n01-01-1996\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenRig run;
        if (c.oldFile) run.writeSettings(*c.oldFile);
        // The blank answers the prompt. The locator needs no ENTER because its sixth character
        // ends the field.
        run.keys({" "}).type(c.callsignKeys).type("fn31pr");
        const std::optional<int> status = run.run();
        // Status 1 belongs to the Error line; an empty status passes here too.
        EXPECT_NE(status, 1);
        EXPECT_EQ(run.settingsBytes(), c.expected);
        EXPECT_EQ(run.platform.keysLeft(), 0u);
        EXPECT_FALSE(showsRegistration(run)) << run.text();
    }
}

// The registration's own save fails: the program ends on the Error line
// and the file stays as it was.
TEST(Registration, FailedSaveEndsTheProgramWithTheErrorLine) {
    const std::string damaged = "DL1ABC\r\nJO40AB\r\n";
    {
        ScreenRig run;
        run.writeSettings(damaged);
        ::chmod(run.settingsFile().c_str(), 0444);
        run.keys({"x"}).type("\rfn31pr");
        EXPECT_EQ(run.run(), 1);
        EXPECT_EQ(run.row(16, 1, 21), "Error 75 at pgm-ctr: ");
        EXPECT_EQ(run.page().at(16, 1).attr, makeAttribute(7, 0, false));
        EXPECT_EQ(run.settingsBytes(), damaged);
    }
    {
        ScreenRig run;
        run.writeSettings(damaged);
        // The comma expression sets errno and then returns -1, the way a failing system call does.
        settingsFileCalls().write = [](int, const void*, size_t) -> ssize_t { return errno = ENOSPC, -1; };
        run.keys({"x"}).type("\rfn31pr");
        const std::optional<int> status = run.run();
        // The call table outlives the rig and no fixture resets it here, so it is restored before
        // the checks.
        settingsFileCalls() = defaultSettingsFileCalls();
        EXPECT_EQ(status, 1);
        EXPECT_EQ(run.row(16, 1, 21), "Error 61 at pgm-ctr: ");
        EXPECT_EQ(run.settingsBytes(), damaged);
    }
}

}  // namespace
}  // namespace zorb
