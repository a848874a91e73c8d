#pragma once
// Small drawing steps the screens share.

#include <string>

#include "shell/Console.hpp"

namespace zorb {

// One line of a page: the text at its place, ended like every print
// statement that does not continue on the same line.
inline void printAt(Console& console, int row, int column, const std::string& text) {
    console.locate(row, column);
    console.print(text);
    console.newLine();
}

}  // namespace zorb
