// zorb forecast and zorb sked in a real terminal of 80 x 24: every line of
// their output takes one row of the pane, so nothing wraps; and the output
// check at the end of both commands.
#include <gtest/gtest.h>

#include "e2e/Tmux.hpp"

namespace zorb::e2e {
namespace {

// The command with a fixed zone, as the shell in the pane runs it.
std::string commandLine(const std::string& arguments) {
    return "env TZ=Europe/Berlin " + quoted(ZORB_BINARY) + " " + arguments;
}

struct CommandRun {
    const char* what;
    const char* arguments;
};

const CommandRun kRuns[] = {
    {"one night", "forecast --own JO53IM --partner 41.40,2.20 --date 2026-01-04 --source QUA --height 102"},
    {"a month", "forecast --own JO53IM --partner JN11CJ --from 2026-12-01 --to 2026-12-31"},
    {"a month of squares", "forecast --own JO53 --partner JN11 --from 2026-12-01 --to 2026-12-31"},
    {"three bands", "forecast --own JO53 --partner JN11 --date 2026-12-14 --band 50,144,432 --step 30"},
    {"a sked sheet", "sked --own JO53IM --partner IO91 --date 2026-12-13 --hours 2 --partner-tz Europe/London"},
    {"a sked at 150 s", "sked --own JO53IM --partner JN11CJ --date 2026-12-13 --period 150 --region 2"},
    {"the help", "forecast --help"},
};

TEST(ForecastEndToEnd, NothingWrapsOnAnEightyByTwentyFourTerminal) {
    REQUIRE_TMUX();
    for (const CommandRun& run : kRuns) {
        const auto [expected, status] = capture(commandLine(run.arguments));
        ASSERT_EQ(status, 0) << run.what;
        const std::vector<std::string> lines = linesOf(expected);
        ASSERT_GT(lines.size(), 10u) << run.what;
        const std::string script = "sleep 0.3; " + commandLine(run.arguments) +
                                   "; echo $? > status.txt; sleep 600";
        Pane pane("", script, 24);
        pane.tmux("set -g history-limit 5000");
        // A sanitizer build takes far longer than the plain one.
        ASSERT_TRUE(pane.waitFor([&] { return !readFile(pane.folder() / "status.txt").empty(); }, 120s)) << run.what;
        EXPECT_EQ(pane.status(), 0) << run.what;
        EXPECT_EQ(pane.tmux("display -p '#{pane_width}x#{pane_height}'"), "80x24\n");
        // The whole history, row by row: each output line is exactly one row.
        std::vector<std::string> rows = linesOf(pane.tmux("capture-pane -p -S - -E -"));
        while (!rows.empty() && rows.back().empty()) rows.pop_back();
        std::vector<std::string> trimmed;
        for (std::string line : lines) {
            while (!line.empty() && line.back() == ' ') line.pop_back();
            trimmed.push_back(line);
        }
        ASSERT_GE(rows.size(), trimmed.size()) << run.what;
        const std::vector<std::string> tail(rows.end() - static_cast<long>(trimmed.size()), rows.end());
        EXPECT_EQ(tail, trimmed) << run.what;
    }
}

TEST(ForecastEndToEnd, AFullDiskFailsWithStatusOneAndAGoneReaderEndsQuietly) {
    for (const char* arguments : {"forecast --own JO53IM --partner JN11CJ --date 2026-01-04",
                                  "sked --own JO53IM --partner JN11CJ --date 2026-01-04"}) {
        if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
        const auto [full, fullStatus] = capture(commandLine(arguments) + " 2>&1 >/dev/full");
        EXPECT_EQ(fullStatus, 1) << arguments;
        EXPECT_EQ(full, "zorb: write error: No space left on device\n") << arguments;
        // The default SIGPIPE: the command ends at once without a word.
        const auto [piped, pipedStatus] =
            capture("sh -c '" + commandLine(arguments) + " 2>err.txt | head -c 1 >/dev/null; cat err.txt; rm -f err.txt'");
        EXPECT_EQ(pipedStatus, 0);
        EXPECT_EQ(piped, "") << arguments;
    }
}

// The JSON of every kind of run is well formed, as a JSON reader takes it.
TEST(ForecastEndToEnd, EveryJsonReadsBack) {
    if (capture("command -v python3 >/dev/null 2>&1").second != 0) GTEST_SKIP() << "python3 is not installed";
    for (const char* arguments :
         {"forecast --own JO53IM --partner 41.40,2.20 --date 2026-01-04 --source QUA --height 102",
          "forecast --own JO53 --partner JN11 --date 2026-01-04 --band 50,144 --step 30",
          "forecast --own JO53 --partner JN11 --from 2026-01-01 --to 2026-01-03 --steps",
          "forecast --own JO53IM --partner FN20 --step 60", "sked --own JO53IM --partner JN11 --partner-tz CET",
          "sked --own JO53IM --partner FN20"}) {
        const auto [out, status] =
            capture(commandLine(std::string(arguments) + " --format json") + " | python3 -c 'import json,sys; json.load(sys.stdin)'");
        EXPECT_EQ(status, 0) << arguments << "\n" << out;
    }
}

}  // namespace
}  // namespace zorb::e2e
