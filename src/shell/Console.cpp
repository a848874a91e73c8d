/*
 * Keeps a text page in memory and prints to it at a cursor; the platform sees the page only
 * through present, which beep, pollKey, waitKey and pause call first. All printing ends in
 * writeCharacter. Filling column 80 of row 24 with the last character of a print leaves a scroll
 * pending: the next character or newLine carries it out, while locate and clear drop it.
 */
#include "shell/Console.hpp"

#include "shell/Failure.hpp"
#include "shell/Numbers.hpp"

namespace zorb {

namespace {
constexpr int kLastScrollRow = 24;
}

Console::Console(Platform& platform) : platform_(platform) {
    for (Cell& c : page_.cells) c = Cell{' ', currentAttribute()};
}

std::uint8_t Console::currentAttribute() const {
    return makeAttribute(foreground_ % 16, background_, foreground_ >= 16);
}

void Console::clear() {
    const Cell blank{' ', currentAttribute()};
    for (Cell& c : page_.cells) c = blank;
    row_ = 1;
    column_ = 1;
    scrollPending_ = false;
}

void Console::locate(int row, int column) {
    if (row < 1 || row > kRows || column < 1 || column > kColumns) fail(FailureKind::IllegalFunctionCall);
    row_ = row;
    column_ = column;
    scrollPending_ = false;
}

// Backgrounds 8 to 15 are accepted but folded onto 0 to 7, so 9 becomes 1.
void Console::setColor(int foreground, int background) {
    if (foreground < 0 || foreground > 31 || background < 0 || background > 15)
        fail(FailureKind::IllegalFunctionCall);
    foreground_ = foreground;
    background_ = background % 8;
}

// Row 25 stays where it is; row 24 is blanked in the current colours.
void Console::scroll() {
    for (int r = 1; r < kLastScrollRow; ++r)
        for (int c = 1; c <= kColumns; ++c) page_.at(r, c) = page_.at(r + 1, c);
    const Cell blank{' ', currentAttribute()};
    for (int c = 1; c <= kColumns; ++c) page_.at(kLastScrollRow, c) = blank;
}

void Console::writeCharacter(unsigned char ch, bool moreFollow) {
    if (scrollPending_) {
        scroll();
        scrollPending_ = false;
    }
    page_.at(row_, column_) = Cell{ch, currentAttribute()};
    if (++column_ <= kColumns) return;
    column_ = 1;
    if (row_ < kLastScrollRow) {
        ++row_;
        return;
    }
    // Past column 80 of the last scrolling row (the fixed row 25 behaves the same).
    row_ = kLastScrollRow;
    // Only the end of a print can wait; with more text to come, row 24 has to be free at once.
    if (moreFollow) scroll();
    else scrollPending_ = true;
}

void Console::print(std::string_view text) {
    const int length = static_cast<int>(text.size());
    // Ten characters at column 72 would end in column 81, so they move to a new line whole. Texts
    // longer than a row wrap where they stand.
    if (!scrollPending_ && length <= kColumns && column_ + length - 1 > kColumns) newLine();
    for (size_t i = 0; i < text.size(); ++i)
        writeCharacter(static_cast<unsigned char>(text[i]), i + 1 < text.size());
}

// With a scroll pending the page moves up twice, once for the wrapped row and once for the new
// line.
void Console::newLine() {
    if (scrollPending_) {
        scroll();
        scrollPending_ = false;
    }
    column_ = 1;
    if (row_ < kLastScrollRow) ++row_;
    else {
        row_ = kLastScrollRow;
        scroll();
    }
}

// Targets past column 80 wrap, so 85 means column 5; values outside 1 to 256 mean column 1. A
// cursor already past the target goes to the next line first.
void Console::tabTo(int n) {
    const int target = (n >= 1 && n <= 256) ? ((n - 1) % kColumns) + 1 : 1;
    if (column_ > target) newLine();
    while (column_ < target) writeCharacter(' ', column_ + 1 < target);
}

// Unlike print, a run that does not fit is not moved to a new line but wraps cell by cell.
void Console::printSpaces(int count) {
    if (count < 0 || count > 79) fail(FailureKind::IllegalFunctionCall);
    for (int i = 0; i < count; ++i) writeCharacter(' ', i + 1 < count);
}

void Console::printNumber(float value) { print(numberText(value) + " "); }

void Console::printNumber(double value) { print(numberText(value) + " "); }

void Console::present(bool cursorVisible) {
    platform_.present(Frame{page_, row_, column_, cursorVisible});
}

void Console::beep() {
    present();
    platform_.beep();
}

Key Console::pollKey() {
    present();
    return platform_.pollKey();
}

Key Console::waitKey() {
    present();
    return platform_.waitKey();
}

void Console::pause(int steps) {
    present();
    platform_.pause(steps);
}

}  // namespace zorb
