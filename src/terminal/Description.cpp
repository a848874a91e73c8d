#include "terminal/Description.hpp"

#include <algorithm>
#include <cctype>

#include <curses.h>
#include <term.h>

#include "terminal/KeyParser.hpp"

namespace zorb {

namespace {

// tigetstr gives (char*)-1 for a name that is no string capability.
std::string stringCapability(const char* name) {
    const char* value = ::tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    return value;
}

// A delay in terminfo's $<5> form belongs to tputs, not to the terminal.
std::string withoutPadding(std::string text) {
    for (size_t start; (start = text.find("$<")) != std::string::npos;) {
        const size_t end = text.find('>', start);
        if (end == std::string::npos) break;
        text.erase(start, end - start + 1);
    }
    return text;
}

std::string termName(const TerminalEnvironment& environment) {
    return environment.term ? *environment.term : std::string();
}

// The name as a message may show it: a control byte as a visible escape.
std::string shown(const std::string& name) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : name) {
        if (c >= 0x20 && c < 0x7F) out += static_cast<char>(c);
        else out += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
    }
    return out;
}

}  // namespace

TerminalDescription describeTerminal(const std::optional<std::string>& term) {
    TerminalDescription description;
    if (!term || term->empty()) return description;
    int error = 0;
    // Not an error for us: an unknown type is drawn as an xterm.
    if (::setupterm(term->c_str(), -1, &error) != OK) return description;
    description.known = true;
    const std::string cup = stringCapability("cup");
    description.cursorAddressing = !cup.empty();
    if (description.cursorAddressing) {
        const char* sample = ::tiparm(cup.c_str(), 4, 9);
        description.ansiCursor = sample && withoutPadding(sample) == "\x1b[5;10H";
    }
    description.colours = ::tigetnum("colors");
    if (description.colours < 0) description.colours = -1;
    description.acsc = stringCapability("acsc");
    description.enterAlternate = withoutPadding(stringCapability("smacs"));
    description.exitAlternate = withoutPadding(stringCapability("rmacs"));
    description.enableAlternate = withoutPadding(stringCapability("enacs"));
    ::del_curterm(cur_term);
    return description;
}

std::optional<std::string> refusalOf(const TerminalEnvironment& environment, const TerminalDescription& description) {
    const std::string fix = "; run zorb in a terminal that can place the cursor, for instance with TERM=xterm-256color";
    const std::string term = termName(environment);
    if (term.empty()) return "TERM is not set, so the kind of terminal is unknown" + fix;
    if (term == "dumb" || (description.known && !description.cursorAddressing))
        return "the terminal \"" + shown(term) + "\" cannot place the cursor, which the page needs" + fix;
    // The page is sent in the sequences of ECMA-48; a terminal that places
    // its cursor otherwise would show them as garbage.
    if (description.known && !description.ansiCursor)
        return "the terminal \"" + shown(term) + "\" does not take the ANSI cursor sequences the page is drawn with" +
               fix;
    return std::nullopt;
}

bool isUtf8Codeset(std::string_view codeset) {
    std::string name;
    for (char c : codeset)
        if (c != '-' && c != '_') name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name == "utf8";
}

TerminalSetup setUpTerminal(const TerminalEnvironment& environment, const TerminalDescription& description) {
    TerminalSetup setup{chooseColourMode(environment), GlyphSet::utf8(), escapeDelayFrom(environment.escDelay)};
    if (description.known && setup.mode != ColourMode::Monochrome && description.colours < 8)
        setup.mode = ColourMode::Monochrome;
    if (!isUtf8Codeset(environment.codeset)) {
        // An unknown type gets xterm's line-drawing set, as it gets the rest
        // of xterm's sequences.
        setup.glyphs = description.known
                           ? GlyphSet::lineDrawing(description.acsc, description.enterAlternate,
                                                   description.exitAlternate, description.enableAlternate)
                           : GlyphSet::lineDrawing("``aaffggjjkkllmmnnqqttuuvvwwxxyyzz{{}}", "\x1b(0", "\x1b(B", "");
    }
    return setup;
}

}  // namespace zorb
