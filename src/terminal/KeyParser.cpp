#include "terminal/KeyParser.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "shell/Cp437.hpp"

namespace zorb {

namespace {

constexpr char kEsc = 0x1B;
// A sequence that runs on this long without a final byte is not one a key
// sends; it is taken as one unknown key so the wait cannot grow forever.
constexpr size_t kLongestSequence = 32;

enum class Named { F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete };

// Scan codes of each key plain and with Shift, Ctrl and Alt, as the PC's
// enhanced keyboard BIOS gives them.
struct ScanCodes {
    unsigned char plain, shift, ctrl, alt;
};

constexpr std::array<ScanCodes, 22> kScanCodes = {{
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A}, {0x3E, 0x57, 0x61, 0x6B},
    {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D}, {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F},
    {0x43, 0x5C, 0x66, 0x70}, {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C},
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x49, 0x49, 0x84, 0x99},  // PgUp
    {0x51, 0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x53, 0x93, 0xA3},  // Del
}};

Key twoCharacter(char code) { return Key{'\0', code}; }
Key unknownKey() { return twoCharacter(scan::kUnknown); }

// xterm's modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl, 8 meta).
Key namedKey(Named which, int modifier) {
    const ScanCodes& codes = kScanCodes[static_cast<size_t>(which)];
    const int bits = modifier > 1 ? modifier - 1 : 0;
    unsigned char code = codes.plain;
    if (bits & 4) code = codes.ctrl;
    else if (bits & 10) code = codes.alt;
    else if (bits & 1) code = codes.shift;
    return twoCharacter(static_cast<char>(code));
}

// The numbers of a parameter string such as "1;5" (sub-parameters after
// ":" are ignored); an empty parameter counts as 0.
std::vector<int> numbersOf(std::string_view parameters) {
    std::vector<int> numbers{0};
    bool inSub = false;
    for (char c : parameters) {
        if (c == ';') {
            numbers.push_back(0);
            inSub = false;
        } else if (c == ':') {
            inSub = true;
        } else if (c >= '0' && c <= '9' && !inSub) {
            numbers.back() = std::min(numbers.back() * 10 + (c - '0'), 100000);
        }
    }
    return numbers;
}

std::optional<Named> letterKey(char final) {
    switch (final) {
        case 'A': return Named::Up;
        case 'B': return Named::Down;
        case 'C': return Named::Right;
        case 'D': return Named::Left;
        case 'H': return Named::Home;
        case 'F': return Named::End;
        case 'P': return Named::F1;
        case 'Q': return Named::F2;
        case 'R': return Named::F3;
        case 'S': return Named::F4;
        default: return std::nullopt;
    }
}

// The number before "~" in xterm, the Linux console and rxvt.
std::optional<Named> tildeKey(int number) {
    switch (number) {
        case 1: case 7: return Named::Home;
        case 2: return Named::Insert;
        case 3: return Named::Delete;
        case 4: case 8: return Named::End;
        case 5: return Named::PageUp;
        case 6: return Named::PageDown;
        case 11: return Named::F1;
        case 12: return Named::F2;
        case 13: return Named::F3;
        case 14: return Named::F4;
        case 15: return Named::F5;
        case 17: return Named::F6;
        case 18: return Named::F7;
        case 19: return Named::F8;
        case 20: return Named::F9;
        case 21: return Named::F10;
        case 23: return Named::F11;
        case 24: return Named::F12;
        default: return std::nullopt;
    }
}

Key csiKey(std::string_view parameters, char final) {
    const std::vector<int> numbers = numbersOf(parameters);
    const int modifier = numbers.size() > 1 ? numbers[1] : 0;
    if (final == '~' || final == '$' || final == '^' || final == '@') {
        const auto which = tildeKey(numbers[0]);
        if (!which) return unknownKey();
        // rxvt marks Shift, Ctrl and both by the final byte instead.
        const int rxvt = final == '$' ? 2 : final == '^' ? 5 : final == '@' ? 6 : 0;
        return namedKey(*which, rxvt ? rxvt : modifier);
    }
    if (final == 'Z') return twoCharacter(scan::kShiftTab);
    if (parameters.empty() && final >= 'a' && final <= 'd') {
        // rxvt's Shift with the cursor keys.
        static constexpr Named arrows[] = {Named::Up, Named::Down, Named::Right, Named::Left};
        return namedKey(arrows[final - 'a'], 2);
    }
    if (const auto which = letterKey(final)) return namedKey(*which, modifier);
    return unknownKey();
}

Key ss3Key(std::string_view parameters, char final) {
    const std::vector<int> numbers = numbersOf(parameters);
    const int modifier = numbers.back();
    if (const auto which = letterKey(final)) return namedKey(*which, modifier);
    if (final >= 'a' && final <= 'd') {
        // rxvt's Ctrl with the cursor keys.
        static constexpr Named arrows[] = {Named::Up, Named::Down, Named::Right, Named::Left};
        return namedKey(arrows[final - 'a'], 5);
    }
    // The keypad in application mode sends its characters this way.
    if (final == 'M') return kEnter;
    if (final >= 'p' && final <= 'y') return Key(1, static_cast<char>('0' + (final - 'p')));
    static constexpr std::string_view keypad = "j*k+l,m-n.o/X=";
    for (size_t i = 0; i < keypad.size(); i += 2)
        if (keypad[i] == final) return Key(1, keypad[i + 1]);
    return unknownKey();
}

bool isParameterByte(unsigned char b) { return b >= 0x30 && b <= 0x3F; }
bool isFinalByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || b == '$'; }

enum class Outcome { Key, Nothing, Incomplete };

struct Decoded {
    Outcome outcome;
    size_t length = 0;
    Key key;
};

Decoded incomplete() { return {Outcome::Incomplete, 0, {}}; }
Decoded keyOf(size_t length, Key key) { return {Outcome::Key, length, std::move(key)}; }

// ESC [ or ESC O and what follows: parameter bytes, intermediates, a final.
Decoded decodeSequence(std::string_view bytes, bool csi) {
    size_t i = 2;
    while (i < bytes.size() && isParameterByte(static_cast<unsigned char>(bytes[i]))) ++i;
    const std::string_view parameters = bytes.substr(2, i - 2);
    // Intermediates do not occur in keys; they are skipped to find the end.
    while (i < bytes.size() && !isFinalByte(static_cast<unsigned char>(bytes[i])) &&
           static_cast<unsigned char>(bytes[i]) >= 0x20 && static_cast<unsigned char>(bytes[i]) <= 0x2F)
        ++i;
    if (i >= bytes.size()) return i >= kLongestSequence ? keyOf(i, unknownKey()) : incomplete();
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (!isFinalByte(b)) {
        // Broken off by a control byte or another ESC: what came so far is
        // one unknown key, and the byte that broke it is read afresh.
        return keyOf(i, unknownKey());
    }
    const char final = static_cast<char>(b);
    return keyOf(i + 1, csi ? csiKey(parameters, final) : ss3Key(parameters, final));
}

Decoded decodeEscape(std::string_view bytes) {
    if (bytes.size() < 2) return incomplete();
    if (bytes[1] == '[') {
        if (bytes.size() < 3) return incomplete();
        if (bytes[2] == '[') {
            // The Linux console's F1 to F5: ESC [ [ A to E.
            if (bytes.size() < 4) return incomplete();
            const char final = bytes[3];
            if (final >= 'A' && final <= 'E') return keyOf(4, namedKey(static_cast<Named>(final - 'A'), 0));
            return keyOf(4, unknownKey());
        }
        return decodeSequence(bytes, true);
    }
    if (bytes[1] == 'O') {
        if (bytes.size() < 3) return incomplete();
        return decodeSequence(bytes, false);
    }
    // No sequence starts this way: ESC, and the next byte is a key of its own.
    return keyOf(1, kEscape);
}

Decoded decodeUtf8(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    size_t length;
    char32_t c;
    // The range of the byte after the lead: narrower after E0, ED, F0 and
    // F4, so that no overlong form, no surrogate and nothing past U+10FFFF
    // can pass for a character (E0 81 B1 would otherwise read as "q").
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) { length = 2; c = lead & 0x1F; }
    else if (lead >= 0xE0 && lead <= 0xEF) { length = 3; c = lead & 0x0F; }
    else if (lead >= 0xF0 && lead <= 0xF4) { length = 4; c = lead & 0x07; }
    else return {Outcome::Nothing, 1, {}};
    if (lead == 0xE0) low = 0xA0;
    else if (lead == 0xED) high = 0x9F;
    else if (lead == 0xF0) low = 0x90;
    else if (lead == 0xF4) high = 0x8F;
    for (size_t k = 1; k < length; ++k) {
        if (k >= bytes.size()) return incomplete();
        const auto b = static_cast<unsigned char>(bytes[k]);
        const bool fits = k == 1 ? b >= low && b <= high : (b & 0xC0) == 0x80;
        if (!fits) return {Outcome::Nothing, 1, {}};  // the lead alone is dropped
        c = (c << 6) | (b & 0x3F);
    }
    if (const auto code = cp437CodeOf(c)) return keyOf(length, Key(1, static_cast<char>(*code)));
    return {Outcome::Nothing, length, {}};
}

Decoded decodeAt(std::string_view bytes) {
    const auto b = static_cast<unsigned char>(bytes[0]);
    if (b == kEsc) return decodeEscape(bytes);
    if (b == 13 || b == 10) return keyOf(1, kEnter);
    if (b == 127 || b == 8) return keyOf(1, Key(1, '\b'));
    // Code 0 alone would read as the start of a two-character key.
    if (b == 0) return keyOf(1, twoCharacter(scan::kCtrlAt));
    if (b < 0x80) return keyOf(1, Key(1, static_cast<char>(b)));
    return decodeUtf8(bytes);
}

}  // namespace

std::int64_t escapeDelayFrom(const std::optional<std::string>& value) {
    // As curses reads it: whole milliseconds; anything else keeps the default.
    if (!value || value->empty() || value->size() > 9) return KeyParser::kEscapeDelayMs;
    std::int64_t ms = 0;
    for (char c : *value) {
        if (c < '0' || c > '9') return KeyParser::kEscapeDelayMs;
        ms = ms * 10 + (c - '0');
    }
    return std::min(ms, KeyParser::kLongestEscapeDelayMs);
}

std::optional<unsigned char> cp437CodeOf(char32_t character) {
    if (character >= 0x20 && character < 0x7F) return static_cast<unsigned char>(character);
    static const std::unordered_map<char32_t, unsigned char> table = [] {
        std::unordered_map<char32_t, unsigned char> t;
        for (int code = 1; code < 256; ++code)
            if (code < 0x20 || code >= 0x7F) t.emplace(kCp437ToUnicode[code], static_cast<unsigned char>(code));
        return t;
    }();
    const auto found = table.find(character);
    if (found == table.end()) return std::nullopt;
    return found->second;
}

void KeyParser::parse(bool timedOut, std::vector<Key>& keys) {
    size_t position = 0;
    while (position < pending_.size()) {
        const std::string_view rest = std::string_view(pending_).substr(position);
        const Decoded decoded = decodeAt(rest);
        if (decoded.outcome == Outcome::Incomplete) {
            if (!timedOut) break;
            // Nothing more came: an ESC is the key ESC and the bytes after
            // it are read as keys of their own; a broken character is dropped.
            if (rest[0] == kEsc) keys.push_back(kEscape);
            ++position;
            continue;
        }
        if (decoded.outcome == Outcome::Key) keys.push_back(decoded.key);
        position += decoded.length;
    }
    pending_.erase(0, position);
}

std::vector<Key> KeyParser::feed(std::string_view bytes, std::int64_t nowMs) {
    std::vector<Key> keys = expire(nowMs);
    if (bytes.empty()) return keys;
    pending_ += bytes;
    lastByteMs_ = nowMs;
    parse(false, keys);
    return keys;
}

std::vector<Key> KeyParser::expire(std::int64_t nowMs) {
    std::vector<Key> keys;
    if (!pending_.empty() && nowMs - lastByteMs_ >= escapeDelayMs_) parse(true, keys);
    return keys;
}

std::optional<std::int64_t> KeyParser::deadline() const {
    if (pending_.empty()) return std::nullopt;
    return lastByteMs_ + escapeDelayMs_;
}

}  // namespace zorb
