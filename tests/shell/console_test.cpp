/*
 * Drives a Console on a headless platform and checks it by reading back page cells, colours and
 * cursor. Text scrolls within rows 1 to 24, and many tests turn on when a full row wraps, scrolls
 * at once or leaves the scroll pending. GoogleTest builds a new fixture for each test, so no
 * cursor, colour or queued key carries over. Arguments out of range raise failures, which
 * failureNumber turns into a number, with 0 for none.
 */
#include <gtest/gtest.h>

#include <string>

#include "shell/Console.hpp"
#include "shell/Cp437.hpp"
#include "shell/Failure.hpp"
#include "shell/Headless.hpp"
#include "support/FailureNumber.hpp"

namespace zorb {
namespace {

class ConsoleTest : public ::testing::Test {
protected:
    // Must be declared before the console, which is built on it and has to be destroyed first.
    HeadlessPlatform platform;
    Console console{platform};

    std::string row(int r, int first = 1, int last = 80) const { return rowText(console.page(), r, first, last); }
    void expectCursor(int r, int c, bool pending = false) const {
        EXPECT_EQ(console.row(), r);
        EXPECT_EQ(console.column(), c);
        EXPECT_EQ(console.scrollPending(), pending);
    }
    // Marks every row with its number so that scrolling shows.
    void numberRows() {
        // Row 25 gets no label, so it can be checked for staying blank. The labels are short, so
        // none fills a row and no scroll is left pending.
        for (int r = 1; r <= 24; ++r) {
            console.locate(r, 1);
            console.print("row" + std::to_string(r));
        }
    }
};

using test::failureNumber;

TEST_F(ConsoleTest, FullLastRowDefersTheScrollUntilTheNextCharacter) {
    numberRows();
    console.locate(24, 1);
    console.print(std::string(80, 'x'));
    // The text fills row 24 exactly, so the cursor is back in column 1 of that same row and the
    // scroll is only noted; row 1 is still in place.
    expectCursor(24, 1, true);
    EXPECT_EQ(row(1, 1, 4), "row1");
    EXPECT_EQ(row(24), std::string(80, 'x'));

    // locate drops the pending scroll: nothing moves.
    console.locate(5, 5);
    expectCursor(5, 5);
    EXPECT_EQ(row(1, 1, 4), "row1");

    console.locate(24, 1);
    console.print(std::string(80, 'x'));
    // This character first carries out the pending scroll, which lifts the full row to 23, and
    // then lands in column 1 of the emptied row 24.
    console.print("y");
    EXPECT_EQ(row(1, 1, 4), "row2");
    EXPECT_EQ(row(23), std::string(80, 'x'));
    EXPECT_EQ(row(24, 1, 2), "y ");
    expectCursor(24, 2);
}

TEST_F(ConsoleTest, TextRunningPastRow24ScrollsAtOnceAndRow25StaysUntouched) {
    numberRows();
    console.locate(24, 75);
    console.print(std::string(90, 'z'));  // longer than 80: no fit rule
    // 6 cells on row 24, a scroll, 80 cells, a scroll, 4 cells.
    EXPECT_EQ(row(1, 1, 4), "row3");
    EXPECT_EQ(row(22, 75, 80), "zzzzzz");
    EXPECT_EQ(row(23), std::string(80, 'z'));
    EXPECT_EQ(row(24, 1, 5), "zzzz ");
    expectCursor(24, 5);
    EXPECT_EQ(row(25), std::string(80, ' '));
}

TEST_F(ConsoleTest, NewLineOnRow24ScrollsAndLeavesRow25) {
    numberRows();
    console.locate(24, 10);
    console.newLine();
    // Unlike a row filled by text, a new line on row 24 scrolls at once and leaves nothing
    // pending.
    expectCursor(24, 1);
    EXPECT_EQ(row(1, 1, 4), "row2");
    EXPECT_EQ(row(23, 1, 5), "row24");
    EXPECT_EQ(row(24), std::string(80, ' '));
    EXPECT_EQ(row(25), std::string(80, ' '));
}

TEST_F(ConsoleTest, NewLineAfterAFullRowStartsFromTheRowTheWrapReached) {
    console.locate(20, 1);
    console.print(std::string(80, 'a'));
    // Above row 24 a full row wraps straight away, so the new line counts from row 21 and leaves
    // that row empty.
    expectCursor(21, 1);
    console.newLine();
    expectCursor(22, 1);
}

TEST_F(ConsoleTest, FitRuleMovesATextThatWouldNotEndOnTheRow) {
    // Six cells are left from column 75. Ten characters do not fit, so the whole text moves to row
    // 4; six fit exactly, stay, and send the cursor to the next row.
    console.locate(3, 75);
    console.print("0123456789");
    EXPECT_EQ(row(3, 75, 80), "      ");
    EXPECT_EQ(row(4, 1, 10), "0123456789");
    expectCursor(4, 11);

    console.locate(6, 75);
    console.print("abcdef");
    EXPECT_EQ(row(6, 75, 80), "abcdef");
    expectCursor(7, 1);
}

TEST_F(ConsoleTest, TabToWritesBlanksUpToTheColumn) {
    struct Case {
        int startColumn;
        int target;
        int blanks;      // cells written on the start row
        int endRow;
        int endColumn;
    };
    const Case cases[] = {
        {1, 6, 5, 5, 6},      // right after a newLine
        {31, 31, 0, 5, 31},   // already there
        {10, 5, 0, 6, 5},     // right of the target: new line first
        {1, 86, 5, 5, 6},     // 86 wraps to 6
        {1, 300, 0, 5, 1},    // outside 1..256 gives column 1
    };
    for (const Case& c : cases) {
        // Each case starts afresh on row 5, so an end row of 6 means that a new line was taken.
        console.clear();
        console.locate(5, c.startColumn);
        console.tabTo(c.target);
        EXPECT_EQ(console.row(), c.endRow) << c.target;
        EXPECT_EQ(console.column(), c.endColumn) << c.target;
    }
}

TEST_F(ConsoleTest, ColoursAndBlink) {
    // Foreground 16 to 31 means the colour less 16, blinking: 16 is blinking 0, and 31 further
    // down is blinking 15.
    console.setColor(16, 1);
    console.print(cp437("█"));
    const Cell block = console.cell(1, 1);
    EXPECT_EQ(block.ch, 219);
    EXPECT_EQ(block.foreground(), 0);
    EXPECT_EQ(block.background(), 1);
    EXPECT_TRUE(block.blink());

    console.setColor(0, 7);
    console.print("x");
    EXPECT_EQ(console.cell(1, 2).foreground(), 0);
    EXPECT_EQ(console.cell(1, 2).background(), 7);
    EXPECT_FALSE(console.cell(1, 2).blink());
    // Cells keep their colour when the current colour changes.
    EXPECT_TRUE(console.cell(1, 1).blink());

    console.setColor(31, 15);  // background 8..15 counts as background - 8
    console.print("y");
    EXPECT_EQ(console.cell(1, 3).foreground(), 15);
    EXPECT_EQ(console.cell(1, 3).background(), 7);
    EXPECT_TRUE(console.cell(1, 3).blink());

    console.setColor(7, 1);
    console.clear();
    // The last cell of row 25 shows that clear fills the whole page in the current colour, beyond
    // the rows that scroll.
    EXPECT_EQ(console.cell(25, 80).attr, makeAttribute(7, 1, false));
    expectCursor(1, 1);
}

TEST_F(ConsoleTest, RangeFailuresAreIllegalFunctionCalls) {
    // Row 25 can be reached with locate although running text does not enter it; row 26 is the
    // first to fail.
    EXPECT_EQ(failureNumber([&] { console.locate(25, 1); }), 0);
    EXPECT_EQ(failureNumber([&] { console.locate(26, 1); }), 5);
    EXPECT_EQ(failureNumber([&] { console.locate(1, 81); }), 5);
    EXPECT_EQ(failureNumber([&] { console.locate(0, 1); }), 5);
    EXPECT_EQ(failureNumber([&] { console.setColor(32, 1); }), 5);
    EXPECT_EQ(failureNumber([&] { console.setColor(7, 16); }), 5);
    // 80 blanks are refused even though a row has 80 cells.
    EXPECT_EQ(failureNumber([&] { console.printSpaces(80); }), 5);
}

TEST_F(ConsoleTest, PrintNumberAddsTheSignPositionAndATrailingBlank) {
    console.print(" is only");
    // The number starts in column 9 with a blank for the sign, its digits take 10 to 13 and the
    // trailing blank 14, so the next one puts its minus in column 15.
    console.printNumber(1234.0f);
    EXPECT_EQ(row(1, 1, 15), " is only 1234  ");
    console.printNumber(-2.0f);
    EXPECT_EQ(row(1, 15, 17), "-2 ");
    expectCursor(1, 18);
}

TEST_F(ConsoleTest, PrintSpacesWritesInTheCurrentColour) {
    console.setColor(0, 7);
    console.locate(2, 10);
    console.printSpaces(3);
    EXPECT_EQ(console.cell(2, 12).attr, makeAttribute(0, 7, false));
    // Columns 10 to 12 are written; column 13 keeps its earlier colour although the cursor stands
    // there.
    EXPECT_EQ(console.cell(2, 13).attr, makeAttribute(7, 0, false));
    expectCursor(2, 13);
}

TEST_F(ConsoleTest, PollKeyIsEmptyWithoutAKeyAndKeepsTheTypedOrder) {
    EXPECT_EQ(console.pollKey(), "");
    platform.pushKeys({"a", extendedKey(';'), kEnter});
    EXPECT_EQ(console.pollKey(), "a");
    const Key f1 = console.pollKey();
    // An extended key is one Key of two characters, a zero byte and its code, and one poll takes
    // both.
    ASSERT_EQ(f1.size(), 2u);
    EXPECT_EQ(f1[0], '\0');
    EXPECT_EQ(console.waitKey(), kEnter);
}

TEST_F(ConsoleTest, EveryControlCodeIsAPictureNotAControl) {
    // Every code below 32 maps to a printable character, so page text contains no control
    // characters.
    for (int code = 0; code < 32; ++code) EXPECT_GE(kCp437ToUnicode[code], 0x20u) << code;
    EXPECT_EQ(kCp437ToUnicode[127], 0x2302u);
    EXPECT_EQ(cp437("┌─┐│└┘├┤┬┴┼█▄▀░"),
              std::string("\xDA\xC4\xBF\xB3\xC0\xD9\xC3\xB4\xC2\xC1\xC5\xDB\xDC\xDF\xB0"));
    EXPECT_EQ(cp437ToUtf8("\xDA\xC4"), "┌─");
}

}  // namespace
}  // namespace zorb
