/*
 * Translates between PC codes and UTF-8, with one 256-entry table as the source for both
 * directions. Two lookup tables are derived from it, each built on first use and kept until the
 * program ends: the UTF-8 text of a code, and the code of a Unicode character. Source texts are
 * decoded character by character and looked up in the second; PC codes are shown through the
 * first. Input that cannot be mapped yields "?" instead of an error.
 */
#include "shell/Cp437.hpp"

#include <array>
#include <unordered_map>

namespace zorb {

// The position is the code: row 8_, column 2 is 0x82, "é". Moving an entry changes both directions
// alike.
const char32_t kCp437ToUnicode[256] = {
    U' ', U'\x263A', U'\x263B', U'\x2665', U'\x2666', U'\x2663', U'\x2660', U'\x2022', U'\x25D8', U'\x25CB', U'\x25D9', U'\x2642', U'\x2640', U'\x266A', U'\x266B', U'\x263C',  // 0_:  ☺☻♥♦♣♠•◘○◙♂♀♪♫☼
    U'\x25BA', U'\x25C4', U'\x2195', U'\x203C', U'\x00B6', U'\x00A7', U'\x25AC', U'\x21A8', U'\x2191', U'\x2193', U'\x2192', U'\x2190', U'\x221F', U'\x2194', U'\x25B2', U'\x25BC',  // 1_: ►◄↕‼¶§▬↨↑↓→←∟↔▲▼
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\x0027', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',  // 2_:  !"#$%&'()*+,-./
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',  // 3_: 0123456789:;<=>?
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',  // 4_: @ABCDEFGHIJKLMNO
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\x005C', U']', U'^', U'_',  // 5_: PQRSTUVWXYZ[\]^_
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',  // 6_: `abcdefghijklmno
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'\x2302',  // 7_: pqrstuvwxyz{|}~⌂
    U'\x00C7', U'\x00FC', U'\x00E9', U'\x00E2', U'\x00E4', U'\x00E0', U'\x00E5', U'\x00E7', U'\x00EA', U'\x00EB', U'\x00E8', U'\x00EF', U'\x00EE', U'\x00EC', U'\x00C4', U'\x00C5',  // 8_: ÇüéâäàåçêëèïîìÄÅ
    U'\x00C9', U'\x00E6', U'\x00C6', U'\x00F4', U'\x00F6', U'\x00F2', U'\x00FB', U'\x00F9', U'\x00FF', U'\x00D6', U'\x00DC', U'\x00A2', U'\x00A3', U'\x00A5', U'\x20A7', U'\x0192',  // 9_: ÉæÆôöòûùÿÖÜ¢£¥₧ƒ
    U'\x00E1', U'\x00ED', U'\x00F3', U'\x00FA', U'\x00F1', U'\x00D1', U'\x00AA', U'\x00BA', U'\x00BF', U'\x2310', U'\x00AC', U'\x00BD', U'\x00BC', U'\x00A1', U'\x00AB', U'\x00BB',  // A_: áíóúñÑªº¿⌐¬½¼¡«»
    U'\x2591', U'\x2592', U'\x2593', U'\x2502', U'\x2524', U'\x2561', U'\x2562', U'\x2556', U'\x2555', U'\x2563', U'\x2551', U'\x2557', U'\x255D', U'\x255C', U'\x255B', U'\x2510',  // B_: ░▒▓│┤╡╢╖╕╣║╗╝╜╛┐
    U'\x2514', U'\x2534', U'\x252C', U'\x251C', U'\x2500', U'\x253C', U'\x255E', U'\x255F', U'\x255A', U'\x2554', U'\x2569', U'\x2566', U'\x2560', U'\x2550', U'\x256C', U'\x2567',  // C_: └┴┬├─┼╞╟╚╔╩╦╠═╬╧
    U'\x2568', U'\x2564', U'\x2565', U'\x2559', U'\x2558', U'\x2552', U'\x2553', U'\x256B', U'\x256A', U'\x2518', U'\x250C', U'\x2588', U'\x2584', U'\x258C', U'\x2590', U'\x2580',  // D_: ╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀
    U'\x03B1', U'\x00DF', U'\x0393', U'\x03C0', U'\x03A3', U'\x03C3', U'\x00B5', U'\x03C4', U'\x03A6', U'\x0398', U'\x03A9', U'\x03B4', U'\x221E', U'\x03C6', U'\x03B5', U'\x2229',  // E_: αßΓπΣσµτΦΘΩδ∞φε∩
    U'\x2261', U'\x00B1', U'\x2265', U'\x2264', U'\x2320', U'\x2321', U'\x00F7', U'\x2248', U'\x00B0', U'\x2219', U'\x00B7', U'\x221A', U'\x207F', U'\x00B2', U'\x25A0', U'\x00A0',  // F_: ≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ 
};

namespace {

// Covers code points up to U+FFFF, enough for the table. U+2588 gives 0xE0|0x02, 0x80|0x16 and
// 0x80|0x08, the bytes E2 96 88.
std::string encodeUtf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// The strings are static, so the views cp437Glyph hands out stay valid after the call.
const std::array<std::string, 256>& glyphs() {
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> t;
        for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = encodeUtf8(kCp437ToUnicode[i]);
        return t;
    }();
    return table;
}

const std::unordered_map<char32_t, unsigned char>& reverse() {
    static const std::unordered_map<char32_t, unsigned char> table = [] {
        std::unordered_map<char32_t, unsigned char> t;
        // Code 0 shares the blank with code 32 and is left out, so a blank never maps to 0.
        // Running downwards lets the lowest code win should two entries hold the same character.
        for (int i = 255; i >= 1; --i) t[kCp437ToUnicode[i]] = static_cast<unsigned char>(i);
        for (int i = 32; i < 127; ++i) t[static_cast<char32_t>(i)] = static_cast<unsigned char>(i);
        return t;
    }();
    return table;
}

}  // namespace

std::string_view cp437Glyph(unsigned char code) { return glyphs()[code]; }

std::string cp437(std::string_view utf8) {
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        auto b = static_cast<unsigned char>(utf8[i]);
        char32_t c;
        size_t length;
        // The lead byte gives the length and the top bits. A byte that cannot lead costs one "?"
        // and decoding resumes at the next byte.
        if (b < 0x80) { c = b; length = 1; }
        else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; length = 2; }
        else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; length = 3; }
        else if ((b & 0xF8) == 0xF0) { c = b & 0x07; length = 4; }
        else { out += '?'; ++i; continue; }
        // A sequence cut off by the end of the text must stop here, before bytes past the end are
        // read.
        if (i + length > utf8.size()) { out += '?'; break; }
        // Each further byte adds six bits: C3 A9 starts as 3 and becomes 3 x 64 + 41 = 233,
        // U+00E9, which is code 0x82.
        for (size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        // ASCII keeps its value, control characters included: a line feed stays code 10.
        if (c < 0x80) { out += static_cast<char>(c); continue; }
        auto found = reverse().find(c);
        out += found == reverse().end() ? '?' : static_cast<char>(found->second);
    }
    return out;
}

// Not an exact way back: a code 10 that cp437 let through comes out as the picture U+25D9.
std::string cp437ToUtf8(std::string_view pcText) {
    std::string out;
    for (unsigned char c : pcText) out += cp437Glyph(c);
    return out;
}

}  // namespace zorb
