// The planner and the interactive prediction screen say the same things.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "support/ScreenRig.hpp"
#include "PlanRun.hpp"
#include "screens/road_rig.hpp"

namespace zorb::test {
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
        ScreenRig screen(c.today);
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

// Every month, every page: the rows the list screen offers are the rows
// zorb plan --month marks as pickable on that page, in the same order, and
// the ones it marks with "*" are exactly those past the screen's 16 rows.
TEST(PlanAndScreen, MonthPlanListsWhatTheListScreenShows) {
    for (int month = 1; month <= 12; ++month) {
        const PlanRun run = runZorb({"plan", "--own", "JO40AB", "--partner", "KP20AA", "--month",
                                     std::to_string(month), "--date", "1996-03-01"});
        ASSERT_EQ(run.status, 0) << run.err;
        const auto lines = run.outLines();
        const auto head =
            std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Page  No.", 0) == 0; });
        ASSERT_NE(head, lines.end()) << run.out;
        std::map<int, std::vector<int>> pickable, beyond;  // by page
        for (auto it = head + 1; it != lines.end() && !it->empty(); ++it) {
            const int page = std::stoi(it->substr(0, 4));
            const int position = std::stoi(it->substr(5, 4));
            ((*it)[4] == '*' ? beyond : pickable)[page].push_back(position);
        }
        for (int page = 1; page <= 3; ++page) {
            RoadRig rig;
            rig.keys(std::vector<Key>(static_cast<size_t>(page - 1), kEnter));
            ASSERT_EQ(rig.showList(month), Outcome::WaitingForKey);
            EXPECT_EQ(rig.listedPositions(), pickable[page]) << "month " << month << ", page " << page;
            if (!beyond[page].empty()) {
                EXPECT_EQ(pickable[page].size(), 16u) << "month " << month << ", page " << page;
            }
        }
    }
}

}  // namespace
}  // namespace zorb::test
