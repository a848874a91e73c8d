/*
 * Places texts on the console and builds ruled lines as PC text, converting the UTF-8 pieces once
 * before they are repeated.
 */
#include "shell/Drawing.hpp"

#include <algorithm>

#include "shell/Cp437.hpp"

namespace zorb {

void printAt(Console& console, int row, int column, std::string_view text) {
    writeAt(console, row, column, text);
    console.newLine();
}

void writeAt(Console& console, int row, int column, std::string_view text) {
    console.locate(row, column);
    console.print(text);
}

std::string repeated(std::string_view utf8Piece, int count) {
    const std::string one = cp437(utf8Piece);
    std::string line;
    for (int i = 0; i < count; ++i) line += one;
    return line;
}

std::string ruledLine(int first, int last, std::string_view left, std::string_view fill, std::string_view right,
                      std::initializer_list<int> joints, std::string_view joint) {
    std::string line = cp437(left);
    const std::string between = cp437(fill);
    const std::string join = cp437(joint);
    // Only the columns strictly between the ends are looked up, so a joint at first or last has no
    // effect. Columns 1 to 5 with a joint at 3 give left, fill, joint, fill, right.
    for (int column = first + 1; column < last; ++column)
        line += std::find(joints.begin(), joints.end(), column) != joints.end() ? join : between;
    return line + cp437(right);
}

void drawTitleBar(Console& console, std::string_view left, std::string_view right) {
    console.setColor(0, 7);
    console.locate(1, 1);
    // 80 blanks wrap to row 2 by themselves.
    console.print(std::string(80, ' '));
    printAt(console, 1, kTitleColumn, left);
    printAt(console, 1, kNoticeColumn, right);
    // The colour is set last because both texts above must still print in black on grey.
    console.setColor(7, 1);
}

}  // namespace zorb
