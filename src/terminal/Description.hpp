#pragma once
// What the terminal can do, from its terminfo description and the locale,
// and what the program makes of it: refuse the terminal, or the colours,
// the glyphs and the escape delay it is drawn and read with.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/Glyphs.hpp"
#include "terminal/ScreenWriter.hpp"

namespace zorb {

// The parts of a terminfo entry the program uses.
struct TerminalDescription {
    bool known = false;             // the database has an entry for TERM
    bool cursorAddressing = false;  // cup
    bool ansiCursor = false;        // cup sends ESC [ row ; column H
    int colours = -1;               // colors, -1 when absent
    std::string acsc;
    std::string enterAlternate, exitAlternate, enableAlternate;  // smacs, rmacs, enacs
};

// The description of this terminal type from the terminfo database
// (nothing known when the database has no such entry).
TerminalDescription describeTerminal(const std::optional<std::string>& term);

// Why the page cannot be drawn on this terminal, as a message naming a fix;
// nullopt when it can.
std::optional<std::string> refusalOf(const TerminalEnvironment& environment, const TerminalDescription& description);

// True for the names a locale gives UTF-8 ("UTF-8", "utf8").
bool isUtf8Codeset(std::string_view codeset);

// Everything the platform needs to know about the terminal.
struct TerminalSetup {
    ColourMode mode;
    GlyphSet glyphs;
    std::int64_t escapeDelayMs;
};

// The setup for a terminal that was not refused. A type the database does
// not know is taken as xterm-compatible.
TerminalSetup setUpTerminal(const TerminalEnvironment& environment, const TerminalDescription& description);

}  // namespace zorb
