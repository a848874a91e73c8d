#pragma once
// How each code-page-437 glyph reaches the terminal: as UTF-8 where the
// locale says UTF-8; otherwise through the terminal's own line-drawing set
// where its description offers one, and as plain ASCII for the rest, so
// that no byte goes out that an 8-bit terminal would take as a control.

#include <array>
#include <bitset>
#include <string>
#include <string_view>

namespace zorb {

struct GlyphSet {
    std::array<std::string, 256> bytes;  // what each code sends
    std::bitset<256> alternate;          // sent inside the line-drawing set
    std::string enterAlternate;          // smacs, rmacs, enacs of terminfo
    std::string exitAlternate;
    std::string enableAlternate;

    // UTF-8, as every xterm-compatible terminal in a UTF-8 locale shows it.
    static GlyphSet utf8();
    // Printable ASCII only: the frame of "+", "-" and "|", the blocks as
    // "#" and ":", and the banner's half blocks as "_" (lower) and '"'
    // (upper); letters with accents without them; anything else "?".
    static GlyphSet ascii();
    // ASCII, with the lines, corners, tees, the solid block and the
    // checkerboard from the terminal's alternate set: acsc pairs each
    // VT100 line-drawing letter with what the terminal wants sent for it.
    // Without smacs and rmacs there is no such set and ASCII is all.
    static GlyphSet lineDrawing(std::string_view acsc, std::string enter, std::string exit, std::string enable);
};

// The ASCII stand-in of one code (printable, 0x20 to 0x7E).
char asciiStandIn(unsigned char code);

}  // namespace zorb
