#pragma once
// Bytes from the terminal to keys in the PC's form: a pure function of the
// bytes and the time they arrived, so it can be tested as a table.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/Platform.hpp"

namespace zorb {

// Second characters of the two-character keys: the PC BIOS scan codes.
namespace scan {
inline constexpr char kF1 = 0x3B;  // F1 to F10 are 0x3B to 0x44
inline constexpr char kF11 = static_cast<char>(0x85);
inline constexpr char kF12 = static_cast<char>(0x86);
inline constexpr char kUp = 0x48;
inline constexpr char kDown = 0x50;
inline constexpr char kLeft = 0x4B;
inline constexpr char kRight = 0x4D;
inline constexpr char kHome = 0x47;
inline constexpr char kEnd = 0x4F;
inline constexpr char kPageUp = 0x49;
inline constexpr char kPageDown = 0x51;
inline constexpr char kInsert = 0x52;
inline constexpr char kDelete = 0x53;
inline constexpr char kShiftTab = 0x0F;
inline constexpr char kCtrlAt = 0x03;  // the PC's Ctrl-@ (byte 0 on a terminal)
// A complete sequence that names no key we know: still one key, which no
// screen answers, so its bytes never show up as letters.
inline constexpr char kUnknown = static_cast<char>(0xFF);
}  // namespace scan

class KeyParser {
public:
    // How long a lone ESC waits for the rest of a sequence, unless the
    // ESCDELAY environment variable says otherwise (a slow link needs more).
    static constexpr std::int64_t kEscapeDelayMs = 25;
    // An ESC that waits longer than this no longer feels like a key.
    static constexpr std::int64_t kLongestEscapeDelayMs = 10'000;

    explicit KeyParser(std::int64_t escapeDelayMs = kEscapeDelayMs) : escapeDelayMs_(escapeDelayMs) {}
    std::int64_t escapeDelayMs() const { return escapeDelayMs_; }

    // Bytes read at nowMs (a monotonic clock); returns the keys they
    // complete, in order. A pending ESC older than the delay goes first.
    std::vector<Key> feed(std::string_view bytes, std::int64_t nowMs);
    // Keys whose wait has run out by nowMs: a lone ESC, or the bytes of a
    // sequence that never finished.
    std::vector<Key> expire(std::int64_t nowMs);
    // When expire() will next have something to give; nullopt when nothing
    // is pending, so a wait may sleep without a timeout.
    std::optional<std::int64_t> deadline() const;

private:
    void parse(bool timedOut, std::vector<Key>& keys);

    std::int64_t escapeDelayMs_;
    std::string pending_;
    std::int64_t lastByteMs_ = 0;
};

// The escape delay an ESCDELAY value asks for, in milliseconds: digits only,
// at most kLongestEscapeDelayMs; unset or malformed gives the default.
std::int64_t escapeDelayFrom(const std::optional<std::string>& value);

// The key for a Unicode character typed on the terminal: its code-page-437
// code, or nullopt when the code page has no such glyph.
std::optional<unsigned char> cp437CodeOf(char32_t character);

}  // namespace zorb
