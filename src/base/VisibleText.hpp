#pragma once
// Bytes from outside the program (a file, the command line) as a message
// may show them: a planted escape sequence must not retitle the window,
// clear the screen or reach the clipboard.

#include <string>
#include <string_view>

namespace zorb {

// Every control character (C0, DEL and C1, also C1 encoded in UTF-8) and
// every byte that is not part of valid UTF-8 becomes a visible \xHH; a
// backslash becomes \\, so the escapes stay unambiguous. Valid printable
// UTF-8 passes unchanged.
std::string visibleText(std::string_view bytes);

}  // namespace zorb
