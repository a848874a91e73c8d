// The program in a real terminal: a detached tmux pane runs it in a fresh
// folder; the test types with send-keys and reads the pane back.

#include <gtest/gtest.h>

#include <signal.h>

#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/Tmux.hpp"

namespace {

using namespace zorb::e2e;

const char* const kTitle = "THE ORBITRACE TIMING ORACLE";
const std::string kSettings = "DL1ABC\r\nJO31NK\r\n05-05-1995\r\n";

// utime + stime of a process, in clock ticks.
long cpuTicks(int pid) {
    std::istringstream in(readFile("/proc/" + std::to_string(pid) + "/stat"));
    std::string field;
    std::vector<std::string> fields;
    // The command name in parentheses has no blanks here.
    while (in >> field) fields.push_back(field);
    if (fields.size() < 15) return -1;
    return std::stol(fields[13]) + std::stol(fields[14]);
}

TEST(TerminalEndToEnd, FirstStartShowsTheRegistrationPageAndWaitsWithoutSpinning) {
    REQUIRE_TMUX();
    Pane pane;
    ASSERT_TRUE(pane.waitForRow(2, kTitle)) << pane.tmux("capture-pane -p");
    EXPECT_TRUE(pane.row(15).starts_with("     Hit any key to continue")) << pane.row(15);
    // Light grey on blue, drawn by the program itself.
    EXPECT_NE(pane.tmux("capture-pane -p -e -S 1 -E 1").find("44m"), std::string::npos);
    EXPECT_EQ(pane.cursorVisible(), "0\n") << "the cursor is hidden while the program runs";

    // Waiting for a key sleeps in the kernel: a second of waiting costs
    // next to no processor time (a spinning wait would use about 100 ticks).
    const int pid = pane.pid();
    const long before = cpuTicks(pid);
    std::this_thread::sleep_for(1s);
    const long after = cpuTicks(pid);
    ASSERT_GE(before, 0);
    EXPECT_LE(after - before, 5);
}

TEST(TerminalEndToEnd, RegistrationByKeysThenQuitLeavesTheFarewellAndTheShellBelowIt) {
    REQUIRE_TMUX();
    Pane pane;
    ASSERT_TRUE(pane.waitForRow(2, kTitle));
    pane.keys("F1");  // a function key continues like any other key
    ASSERT_TRUE(pane.waitForRow(13, "     Please enter your callsign:"));
    pane.text("dl1abc");
    pane.keys("Enter");
    ASSERT_TRUE(pane.waitForRow(15, "     Please enter your locator:"));
    pane.text("jo31nk");
    // The main screen follows the restart.
    ASSERT_TRUE(pane.waitFor([&] { return pane.tmux("capture-pane -p").find("DL1ABC") != std::string::npos; }));
    pane.keys("q");
    ASSERT_TRUE(pane.waitForExit());
    EXPECT_EQ(pane.status(), 0);
    EXPECT_TRUE(pane.modeRestored());
    EXPECT_EQ(pane.row(8), "73 es mni DX de KORVEN");
    EXPECT_EQ(pane.row(9), "exit=0") << "the shell goes on at the program's cursor";
    EXPECT_EQ(pane.cursorVisible(), "1\n");
    EXPECT_TRUE(readFile(pane.folder() / "USER.DAT").starts_with("DL1ABC\r\nJO31NK\r\n"));
}

TEST(TerminalEndToEnd, SignalsRestoreTheTerminalAndEndWithTheSignalsStatus) {
    REQUIRE_TMUX();
    struct Case {
        const char* name;
        std::function<void(const Pane&)> send;
        int status;
        bool orderly;  // through the wait loop, not the emergency restore
    };
    const std::vector<Case> cases = {
        {"SIGTERM", [](const Pane& p) { ::kill(p.pid(), SIGTERM); }, 128 + SIGTERM, true},
        {"SIGHUP", [](const Pane& p) { ::kill(p.pid(), SIGHUP); }, 128 + SIGHUP, true},
        {"Ctrl-C", [](const Pane& p) { p.keys("C-c"); }, 128 + SIGINT, true},
        {"a crash", [](const Pane& p) { ::kill(p.pid(), SIGSEGV); }, 128 + SIGSEGV, false},
    };
    for (const Case& c : cases) {
        Pane pane(kSettings);
        ASSERT_TRUE(pane.waitFor([&] { return pane.tmux("capture-pane -p").find("DL1ABC") != std::string::npos; }))
            << c.name << "\n" << pane.tmux("capture-pane -p");
        c.send(pane);
        ASSERT_TRUE(pane.waitForExit()) << c.name;
        EXPECT_EQ(pane.status(), c.status) << c.name;
        EXPECT_TRUE(pane.modeRestored()) << c.name << "\n"
                                         << capture("diff " + (pane.folder() / "before.txt").string() + " " +
                                                    (pane.folder() / "after.txt").string())
                                                .first;
        EXPECT_EQ(pane.cursorVisible(), "1\n") << c.name;
        EXPECT_EQ(readFile(pane.folder() / "USER.DAT"), kSettings) << c.name;
        // The page stays; the shell goes on in the blank row below it.
        EXPECT_NE(pane.tmux("capture-pane -p").find("DL1ABC"), std::string::npos) << c.name;
        // The orderly end puts the cursor there; the emergency one adds a
        // line end wherever the cursor was.
        if (c.orderly) {
            EXPECT_EQ(pane.row(25), "exit=" + std::to_string(c.status)) << c.name;
        }
    }
}

TEST(TerminalEndToEnd, CtrlZGivesTheShellItsModeAndFgDrawsThePageAgain) {
    REQUIRE_TMUX();
    // A shell with job control, as a person has it.
    Pane pane("", "env PS1='$ ' bash --norc --noprofile -i");
    ASSERT_TRUE(pane.waitForRow(1, "$"));
    pane.text("stty -a > before.txt; " + Pane::programCommand());
    pane.keys("Enter");
    ASSERT_TRUE(pane.waitForRow(2, kTitle));
    pane.keys("C-z");
    ASSERT_TRUE(pane.waitFor([&] { return pane.tmux("capture-pane -p").find("Stopped") != std::string::npos; }));
    EXPECT_EQ(pane.cursorVisible(), "1\n");
    pane.text("stty -a > during.txt; fg");
    pane.keys("Enter");
    ASSERT_TRUE(pane.waitFor([&] { return pane.tmux("capture-pane -p").find("Stopped") == std::string::npos; }))
        << "the page is drawn again in full";
    ASSERT_TRUE(pane.waitForRow(2, kTitle));
    EXPECT_EQ(readFile(pane.folder() / "before.txt"), readFile(pane.folder() / "during.txt"));
    // Raw mode is back: a single key with no ENTER reaches the program.
    pane.keys("x");
    EXPECT_TRUE(pane.waitForRow(13, "     Please enter your callsign:")) << pane.tmux("capture-pane -p");
    EXPECT_EQ(pane.cursorVisible(), "0\n");
}

TEST(TerminalEndToEnd, ResizeBelowTheMinimumShowsANoticeAndKeepsTheKeys) {
    REQUIRE_TMUX();
    Pane pane;
    ASSERT_TRUE(pane.waitForRow(2, kTitle));
    pane.tmux("resize-window -x 60 -y 20");
    ASSERT_TRUE(pane.waitForRow(1, "Please enlarge the terminal to at least 80 x 24")) << pane.row(1);
    pane.keys("x");  // taken once the page is back
    pane.tmux("resize-window -x 80 -y 24");
    ASSERT_TRUE(pane.waitForRow(13, "     Please enter your callsign:")) << pane.tmux("capture-pane -p");
    EXPECT_TRUE(pane.row(2).starts_with(kTitle));
}

TEST(TerminalEndToEnd, WithoutATerminalOrWithAnArgumentItEndsWithStatusTwo) {
    const zorb::test::TempFolder folder("zorb-e2e-err");
    const fs::path err = folder.file("err.txt");
    const std::string binary = quoted(ZORB_BINARY);
    struct Case {
        const char* name;
        std::string command;
        std::string message;
        size_t lines;
    };
    // An unknown option follows the GNU form: the complaint and a hint.
    const std::vector<Case> cases = {
        {"no terminal", binary + " </dev/null >/dev/null", "zorb: ", 1},
        {"unknown option", binary + " --bogus </dev/null >/dev/null", "zorb: unrecognized option '--bogus'", 2},
    };
    for (const Case& c : cases) {
        const auto [out, status] = capture(c.command + " 2>" + quoted(err.string()));
        EXPECT_EQ(status, 2) << c.name;
        const auto lines = linesOf(readFile(err));
        fs::remove(err);  // before an assertion can end the test
        ASSERT_EQ(lines.size(), c.lines) << c.name;
        EXPECT_TRUE(lines[0].starts_with(c.message)) << c.name << ": " << lines[0];
    }
}

}  // namespace
