// The monthly shower list: which records a page lists and lets be chosen,
// the row layout, paging and the keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "road_rig.hpp"
#include "shell/Cp437.hpp"

namespace zorb::test {
namespace {

// Runs the shower list with queued keys and checks both the screen cells and the choice kept in
// state.work. Keys must be queued before showList(month); the list opens on page 1 and Enter turns
// the page. The outcome tells how the run ended: WaitingForKey when the keys ran out, Returned
// after a row was chosen, Restarted after Esc. Entries count from 1, so entry k stands on screen
// row 4 + k behind the k-th letter.
bool contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// Zero gives an empty queue, which leaves the list on page 1; n presses lead to page n + 1 as long
// as n is below 3.
std::vector<Key> enters(int n) { return std::vector<Key>(static_cast<size_t>(n), kEnter); }

// listed and notListed hold record numbers, not screen rows, and name just the records of
// interest, so other records may share the page.
struct PageCase {
    int month;
    int page;
    int rows;  // -1: any
    std::vector<int> listed;
    std::vector<int> notListed;
};

// GoogleTest finds this through the namespace of its argument, so it has to stay beside PageCase;
// without it a failing case is printed as raw bytes.
void PrintTo(const PageCase& c, std::ostream* os) { *os << "month " << c.month << " page " << c.page; }

class ListPageTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(ListPageTest, ListsAndLeavesOutTheRightRecords) {
    const PageCase& c = GetParam();
    RoadRig rig;
    rig.keys(enters(c.page - 1));
    ASSERT_EQ(rig.showList(c.month), Outcome::WaitingForKey);
    EXPECT_EQ(rig.row(22, 3, 13), "Page " + std::to_string(c.page) + " of 3");
    const std::vector<int> positions = rig.listedPositions();
    if (c.rows >= 0) {
        EXPECT_EQ(rig.state.work.selectionCount, c.rows);
    }
    // This check also covers the cases with rows = -1, where the expected number itself is left
    // open.
    EXPECT_EQ(static_cast<int>(positions.size()), rig.state.work.selectionCount);
    for (int p : c.listed) EXPECT_TRUE(contains(positions, p)) << "record " << p << " missing";
    for (int p : c.notListed) EXPECT_FALSE(contains(positions, p)) << "record " << p << " listed";
    // Each row on screen is the entry its letter chooses.
    for (int k = 1; k <= rig.state.work.selectionCount; ++k) {
        // 64 is the code just before A: k = 1 gives A on row 5, and k = 16 gives P on row 20.
        EXPECT_EQ(rig.row(4 + k, 3, 3), std::string(1, static_cast<char>(64 + k)));
        // Ten blanks are added before cutting, so that a name shorter than ten characters still
        // compares with the padded column.
        EXPECT_EQ(rig.row(4 + k, 9, 30).substr(0, 10),
                  (rig.state.work.selection[static_cast<size_t>(k)].name() + "          ").substr(0, 10));
    }
    // The rows below the last entry, down to row 20, must show the empty grid without a letter. A
    // full page skips this loop.
    for (int k = rig.state.work.selectionCount + 1; k <= 16; ++k)
        EXPECT_EQ(rig.row(4 + k, 1, 62), "│     │                       │               │        │     │");
}

// April page 3 has 20 matches; the last four are left to May's page 3,
// where they can be chosen, as can 86. July page 1 has 17 and leaves record
// 151 to August and November.
INSTANTIATE_TEST_SUITE_P(Months, ListPageTest,
                         ::testing::Values(PageCase{4, 3, 16, {}, {70, 75, 84, 87}},
                                           PageCase{5, 3, 16, {70, 75, 84, 86, 87}, {}},
                                           PageCase{7, 1, 16, {117}, {151}},
                                           PageCase{8, 1, -1, {151}, {}},
                                           PageCase{11, 1, -1, {151}, {}},
                                           PageCase{7, 3, -1, {86}, {}},
                                           PageCase{6, 3, -1, {}, {86}},
                                           PageCase{6, 1, -1, {117}, {}},
                                           PageCase{1, 1, -1, {1}, {}}));

TEST(ListPage, FullPageOffersAToP) {
    RoadRig rig;
    rig.keys(enters(2));
    ASSERT_EQ(rig.showList(4), Outcome::WaitingForKey);
    EXPECT_EQ(rig.row(9, 69, 75), "(A - P)");

    RoadRig pick;
    // P is the sixteenth letter and so must choose selection[16], the last entry. It takes a
    // second rig because the first has already run to its end.
    pick.keys(enters(2)).keys({"p"});
    ASSERT_EQ(pick.showList(4), Outcome::Returned);
    EXPECT_EQ(pick.state.work.selected.text(), pick.state.work.selection[16].text());
}

TEST(ListPage, RowsCopyTheRecordColumns) {
    RoadRig rig;
    ASSERT_EQ(rig.showList(1), Outcome::WaitingForKey);
    EXPECT_EQ(rig.row(5, 1, 62), "│ A > │ QUADRANTIDS           │  1.01.- 5.01. │  3.01. │ 100 │");

    // No maximum and a variable rate; a name cut to 22 characters.
    struct Case {
        int month;
        int record;
        const char* row;
    };
    for (const Case& c : {Case{7, 86, " > │ Eta Aquilaeids        │  2.05.-20.07. │    -   │ var │"},
                          Case{5, 84, " > │ Epsilon Corona Austral│ 22.04.-10.06. │ 22.05. │   4 │"}}) {
        RoadRig rig3;
        rig3.keys(enters(2));
        ASSERT_EQ(rig3.showList(c.month), Outcome::WaitingForKey);
        const std::vector<int> positions = rig3.listedPositions();
        // The positions are in screen order, so the distance from the start is the row offset from
        // row 5. The comparison starts at column 4, leaving out the letter, which depends on how
        // many records come before.
        const auto at = std::find(positions.begin(), positions.end(), c.record);
        ASSERT_NE(at, positions.end()) << c.record;
        EXPECT_EQ(rig3.row(5 + static_cast<int>(at - positions.begin()), 4, 62), c.row);
    }
}

TEST(ListPage, EnterCyclesThePagesOfTheSameMonth) {
    // The third press wraps from page 3 to page 1, and the month has to stay the same.
    const char* labels[] = {"Page 1 of 3", "Page 2 of 3", "Page 3 of 3", "Page 1 of 3"};
    for (int presses = 0; presses <= 3; ++presses) {
        RoadRig rig;
        rig.keys(enters(presses));
        ASSERT_EQ(rig.showList(3), Outcome::WaitingForKey);
        EXPECT_EQ(rig.row(1, 1, 32), "  Active Meteorshowers in March ") << presses;
        EXPECT_EQ(rig.row(22, 3, 13), labels[presses]) << presses;
        EXPECT_EQ(rig.state.work.month, 3);
    }
}

TEST(ListKeys, KeysThatMeanNothingChangeNothing) {
    RoadRig rig;
    rig.keys(enters(1));  // January page 2 is short
    ASSERT_EQ(rig.showList(1), Outcome::WaitingForKey);
    const int rows = rig.state.work.selectionCount;
    ASSERT_GT(rows, 0);
    // The page must be short for this test: with 16 rows, p would be a valid choice and end the
    // list.
    ASSERT_LT(rows, 16);
    const Page before = rig.console.page();

    RoadRig again;
    // The first letter without a row: with 10 rows, a to j are taken and this is k.
    const std::string beyond(1, static_cast<char>('a' + rows));
    again.keys({kEnter, "p", "P", beyond, "q", "Q", " ", "1", extendedKey(59), extendedKey(72), "@", "`"});
    ASSERT_EQ(again.showList(1), Outcome::WaitingForKey);
    EXPECT_EQ(again.console.page(), before);
    EXPECT_EQ(again.platform.keysLeft(), 0u);
}

TEST(ListKeys, EscRestarts) {
    RoadRig rig;
    rig.keys({kEnter, kEscape, "a"});
    EXPECT_EQ(rig.showList(2), Outcome::Restarted);
    // The a left in the queue shows that Esc ended the list at once; read by the list, it would
    // have chosen the first row.
    EXPECT_EQ(rig.platform.keysLeft(), 1u);
}

TEST(ListKeys, LetterPicksItsRowAndBlinksTheName) {
    for (const Key& key : {Key("c"), Key("C")}) {
        RoadRig rig;
        rig.keys({key});
        ASSERT_EQ(rig.showList(1), Outcome::Returned);
        EXPECT_EQ(rig.next.screen, Screen::PartnerFull);
        const ShowerRecord& third = rig.state.work.selection[3];
        EXPECT_EQ(rig.state.work.selected.text(), third.text());
        const std::string name = third.name().substr(0, 22);
        // The name starts in column 9, so its last character stands in column 8 + size, which is
        // column 30 for the full 22.
        EXPECT_EQ(rig.row(7, 9, 8 + static_cast<int>(name.size())), name);
        EXPECT_TRUE(cellsAre(rig.console, 7, 9, 8 + static_cast<int>(name.size()), makeAttribute(0, 1, true)));
        // The colours must be back to 7 on 1 after the highlight, or later output would blink too.
        EXPECT_EQ(rig.console.foreground(), 7);
        EXPECT_EQ(rig.console.background(), 1);
        EXPECT_EQ(rig.cell(6, 9).attr, makeAttribute(7, 1, false));
    }
}

TEST(ListKeys, HighlightOfALongNameKeepsTwentyTwoCharacters) {
    RoadRig rig;
    rig.keys(enters(2));
    ASSERT_EQ(rig.showList(5), Outcome::WaitingForKey);
    // The first run only finds out which row record 84 has, so the letter pressed in the second
    // run follows the table instead of being fixed here.
    const std::vector<int> positions = rig.listedPositions();
    const int k = 1 + static_cast<int>(std::find(positions.begin(), positions.end(), 84) - positions.begin());
    // If the record were not on the page, find would return the end and k would be one more than
    // the number of rows.
    ASSERT_LE(k, static_cast<int>(positions.size()));

    RoadRig pick;
    pick.keys(enters(2)).keys({std::string(1, static_cast<char>('a' + k - 1))});
    ASSERT_EQ(pick.showList(5), Outcome::Returned);
    // Column 31 holds the grid line, which a name written at full length would overwrite.
    EXPECT_EQ(pick.row(4 + k, 9, 31), "Epsilon Corona Austral│");
    EXPECT_TRUE(cellsAre(pick.console, 4 + k, 9, 30, makeAttribute(0, 1, true)));
    EXPECT_EQ(pick.cell(4 + k, 31).attr, makeAttribute(7, 1, false));
}

}  // namespace
}  // namespace zorb::test
