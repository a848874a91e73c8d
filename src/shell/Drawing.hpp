#pragma once
// The drawing vocabulary of the pages: texts at their place, ruled lines
// and the title bar. Texts are in the PC character set; the box-drawing
// pieces are given in UTF-8 and converted here.

#include <initializer_list>
#include <string>
#include <string_view>

#include "shell/Console.hpp"

namespace zorb {

// One line of a page: the text at its place, ended like every print
// statement that does not continue on the same line.
void printAt(Console& console, int row, int column, std::string_view text);
// The text at its place; the cursor stays after it for what follows.
void writeAt(Console& console, int row, int column, std::string_view text);

// The piece `count` times over.
std::string repeated(std::string_view utf8Piece, int count);
// A ruled line over columns first to last: `left` in the first, `right` in
// the last, `joint` in each column of `joints` between them, `fill` in all
// others.
std::string ruledLine(int first, int last, std::string_view left, std::string_view fill, std::string_view right,
                      std::initializer_list<int> joints = {}, std::string_view joint = "");
// The same across the 80 columns of a page.
inline std::string fullRule(std::string_view left, std::string_view fill, std::string_view right) {
    return ruledLine(1, 80, left, fill, right);
}

inline constexpr int kTitleColumn = 3;   // the title at the left of row 1
inline constexpr int kNoticeColumn = 61;  // the date or the makers' notice at its right

// Row 1 in black on grey: `left` from column 3, `right` from column 61; the
// colour goes back to grey on blue.
void drawTitleBar(Console& console, std::string_view left, std::string_view right);

}  // namespace zorb
