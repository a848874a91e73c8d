/*
 * Walks the input once from left to right and copies or escapes one byte or one whole UTF-8
 * sequence at each step. The sequence check decides which bytes from 0x80 up may pass, and the C1
 * controls are then taken out of those that do.
 */
#include "base/VisibleText.hpp"

#include <cstdio>

namespace zorb {

namespace {

void escape(std::string& out, unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", byte);
    out += text;
}

// Length of the valid UTF-8 sequence at the start of rest, or 0: no
// overlong forms, no surrogates, nothing past U+10FFFF.
size_t sequenceLength(std::string_view rest) {
    const auto at = [&](size_t i) { return static_cast<unsigned char>(rest[i]); };
    const unsigned char lead = at(0);
    size_t length = 0;
    // Only the second byte needs special limits: after E0 it starts at A0 and after F0 at 90,
    // which shuts out overlong forms; after ED it stops at 9F, before the surrogates, and after F4
    // at 8F, the end of Unicode.
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The size test comes first, so a sequence cut off by the end of the input is never read past
    // it.
    if (rest.size() < length || at(1) < low || at(1) > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (at(i) < 0x80 || at(i) > 0xBF) return 0;
    return length;
}

}  // namespace

std::string visibleText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\\') {
            out += "\\\\";
            ++i;
        } else if (byte < 0x20 || byte == 0x7F) {
            escape(out, byte);
            ++i;
        } else if (byte < 0x80) {
            out += static_cast<char>(byte);
            ++i;
        } else if (const size_t length = sequenceLength(bytes.substr(i)); length == 0) {
            // Just this byte is consumed, so a broken sequence cannot swallow the text after it:
            // E2 41 gives \xE2 followed by A.
            escape(out, byte);
            ++i;
        } else if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) < 0xA0) {
            // U+0080 to U+009F: the C1 controls, which some terminals obey.
            escape(out, byte);
            escape(out, static_cast<unsigned char>(bytes[i + 1]));
            i += 2;
        } else {
            out.append(bytes.substr(i, length));
            i += length;
        }
    }
    return out;
}

}  // namespace zorb
