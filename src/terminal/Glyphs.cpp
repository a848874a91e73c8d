#include "terminal/Glyphs.hpp"

#include <utility>

#include "shell/Cp437.hpp"

namespace zorb {

namespace {

// The VT100 line-drawing letter that stands for each code, where there is
// one: single and double lines alike become the single ones.
char vt100LetterOf(unsigned char code) {
    // The result 0 means that there is no letter, and callers test for it; the solid block's '0'
    // is the character, code 48, and so counts as a letter.
    switch (code) {
        case 196: case 205: return 'q';                        // ─ ═
        case 179: case 186: return 'x';                        // │ ║
        case 218: case 201: case 213: case 214: return 'l';    // ┌ ╔ ╒ ╓
        case 191: case 187: case 183: case 184: return 'k';    // ┐ ╗ ╖ ╕
        case 192: case 200: case 211: case 212: return 'm';    // └ ╚ ╙ ╘
        case 217: case 188: case 189: case 190: return 'j';    // ┘ ╝ ╜ ╛
        case 195: case 204: case 198: case 199: return 't';    // ├ ╠ ╞ ╟
        case 180: case 185: case 181: case 182: return 'u';    // ┤ ╣ ╡ ╢
        case 194: case 203: case 209: case 210: return 'w';    // ┬ ╦ ╤ ╥
        case 193: case 202: case 207: case 208: return 'v';    // ┴ ╩ ╧ ╨
        case 197: case 206: case 215: case 216: return 'n';    // ┼ ╬ ╫ ╪
        case 219: return '0';                                  // █ solid block
        case 176: case 177: case 178: return 'a';              // ░ ▒ ▓ checkerboard
        case 248: return 'f';                                  // °
        case 241: return 'g';                                  // ±
        case 243: return 'y';                                  // ≤
        case 242: return 'z';                                  // ≥
        case 227: return '{';                                  // π
        case 156: return '}';                                  // £
        case 4: return '`';                                    // ♦
        default: return 0;
    }
}

bool printableAscii(unsigned char b) { return b >= 0x20 && b <= 0x7E; }

}  // namespace

char asciiStandIn(unsigned char code) {
    if (printableAscii(code)) return static_cast<char>(code);
    switch (vt100LetterOf(code)) {
        case 'q': return '-';
        case 'x': return '|';
        case 'l': case 'k': case 'm': case 'j': case 't': case 'u': case 'w': case 'v': case 'n': return '+';
        default: break;
    }
    // Codes whose letter is no frame piece arrive here as well: 178 has the letter 'a' but becomes
    // '#', while 176 with the same letter becomes ':'.
    switch (code) {
        case 0: case 255: return ' ';
        case 219: case 178: case 254: return '#';  // █ ▓ ■
        case 176: case 177: return ':';            // ░ ▒
        case 220: return '_';                      // ▄ the banner's lower half block
        case 223: return '"';                      // ▀ its upper half block
        case 221: case 222: return '|';            // ▌ ▐
        case 248: return 'o';                      // °
        case 7: case 249: case 250: return '.';    // • ∙ ·
        default: break;
    }
    // The letters with accents, without them.
    static constexpr std::string_view kLetters =
        "CueaaaaceeeiiiAAEaAooouuyOU"  // 128 to 154
        "?????aiounN";                 // 155 to 165: ¢ £ ¥ ₧ ƒ, then á í ó ú ñ Ñ
    // The table holds 27 + 11 = 38 characters and so covers 128 to 165: code 130 takes index 2,
    // 'e'. The order of its characters is the mapping, so one added or dropped shifts all those
    // after it.
    if (code >= 128 && code < 128 + kLetters.size()) return kLetters[code - 128];
    return '?';
}

GlyphSet GlyphSet::utf8() {
    GlyphSet set;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // never end.
    for (int code = 0; code < 256; ++code) set.bytes[static_cast<size_t>(code)] = cp437Glyph(static_cast<unsigned char>(code));
    return set;
}

GlyphSet GlyphSet::ascii() {
    GlyphSet set;
    for (int code = 0; code < 256; ++code)
        set.bytes[static_cast<size_t>(code)] = std::string(1, asciiStandIn(static_cast<unsigned char>(code)));
    return set;
}

GlyphSet GlyphSet::lineDrawing(std::string_view acsc, std::string enter, std::string exit, std::string enable) {
    GlyphSet set = ascii();
    // Both switches are needed, since without the exit sequence the text after a line would stay
    // in the alternate set. An empty enable string is accepted.
    if (enter.empty() || exit.empty()) return set;
    set.enterAlternate = std::move(enter);
    set.exitAlternate = std::move(exit);
    set.enableAlternate = std::move(enable);
    for (int code = 0; code < 256; ++code) {
        const char letter = vt100LetterOf(static_cast<unsigned char>(code));
        if (!letter) continue;
        // Steps through whole pairs, so an odd last character is ignored. The first usable pair
        // wins, and a rejected one does not end the search: with "qq", code 196 sends 'q' and gets
        // its alternate bit. Byte and bit are set together, because 'q' outside the alternate set
        // would show as a plain letter.
        for (size_t i = 0; i + 1 < acsc.size(); i += 2) {
            const auto sent = static_cast<unsigned char>(acsc[i + 1]);
            // Only a printable character is safe to send on every terminal.
            if (acsc[i] != letter || !printableAscii(sent) || sent == ' ') continue;
            set.bytes[static_cast<size_t>(code)] = std::string(1, static_cast<char>(sent));
            set.alternate.set(static_cast<size_t>(code));
            break;
        }
    }
    return set;
}

}  // namespace zorb
