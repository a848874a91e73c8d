#pragma once
// Code page 437: the one table from PC codes to Unicode, laid out like the
// code-page chart, and the conversion of UTF-8 source texts into PC codes.

#include <string>
#include <string_view>

namespace zorb {

// Unicode code point of each of the 256 glyphs, as the PC shows them
// (code 0 as a blank, 1 to 31 and 127 as their pictures, never as controls).
extern const char32_t kCp437ToUnicode[256];

// UTF-8 text of one PC code.
std::string_view cp437Glyph(unsigned char code);

// PC codes of a UTF-8 text; characters without a glyph in the code page
// become "?".
std::string cp437(std::string_view utf8);

// A PC text shown as UTF-8 (for golden pictures and messages).
std::string cp437ToUtf8(std::string_view pcText);

}  // namespace zorb
