// The planner and the interactive prediction screen say the same things.

#include <gtest/gtest.h>

#include "../support/HeadlessRun.hpp"
#include "PlanRun.hpp"

namespace zorb::testing {
namespace {

std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

TEST(PlanAndScreen, SentencesMatchThePredictionScreen) {
    struct Case {
        std::string today;    // mm-dd-yyyy, as the clock gives it
        std::string letters;  // from the main menu to the chosen row
        std::string partner;
        std::string shower;
    };
    const Case cases[] = {
        {"01-01-1996", "2A", "KP20AA", "1"},   // the worked prediction
        {"07-01-1996", "2", "IO91WM", ""},     // first row of July's list
    };
    for (const Case& c : cases) {
        HeadlessRun screen(c.today);
        screen.writeSettings("DL1ABC\r\nJO40AB\r\n12-24-1995\r\n");
        std::string keys = c.letters;
        if (c.shower.empty()) keys += "A";
        screen.type(keys + c.partner);
        ASSERT_FALSE(screen.run().has_value());
        ASSERT_EQ(screen.row(21, 34, 45), "Times in UTC") << screen.text();

        std::string shower = c.shower;
        if (shower.empty()) {
            // The name of row A of the list, which the screen shows at row 3.
            const std::string row3 = screen.row(3, 3, 79);
            shower = row3.substr(5, row3.find("  meteor shower") - 5);
        }
        const std::string date = c.today.substr(6, 4) + "-" + c.today.substr(0, 2) + "-" + c.today.substr(3, 2);
        const PlanRun plan = runZorb({"plan", "--own", "JO40AB", "--partner", c.partner, "--shower", shower,
                                      "--date", date});
        ASSERT_EQ(plan.status, 0) << plan.err;
        const auto lines = plan.outLines();
        ASSERT_GE(lines.size(), 6u);
        for (int r = 3; r <= 6; ++r)
            EXPECT_EQ(lines[static_cast<size_t>(r - 1)], trimmed(screen.row(r, 3, 79))) << "row " << r;

        // The path chart on display: each bar is the plan's path value in tens.
        const PlanRun csv = runZorb({"plan", "--own", "JO40AB", "--partner", c.partner, "--shower", shower,
                                     "--date", date, "--format", "csv"});
        const auto rows = csv.outLines();
        ASSERT_EQ(rows.size(), 26u);
        for (int hour = 0; hour <= 24; ++hour) {
            const std::string& row = rows[static_cast<size_t>(hour + 1)];
            const std::string tail = row.substr(0, row.rfind(','));
            const int path = std::stoi(tail.substr(tail.rfind(',') + 1));
            int height = 0;
            for (int r = 18; r >= 9 && screen.row(r, 3 * hour + 4, 3 * hour + 4) == "█"; --r) ++height;
            EXPECT_EQ(height, (path + 5) / 10) << "hour " << hour << ", path value " << path;
        }
    }
}

}  // namespace
}  // namespace zorb::testing
