// What the program makes of the terminfo description and the locale: which
// terminals it refuses, their colours and glyphs; and that no glyph set
// sends a byte an 8-bit terminal would take as a control.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "shell/Cp437.hpp"
#include "shell/Page.hpp"
#include "terminal/Description.hpp"
#include "terminal/ScreenWriter.hpp"

namespace zorb {
namespace {

// The second and third values, COLORTERM and NO_COLOR, stay unset, so a test sees only the name
// and codeset it passes and not those of the shell running it. An unset term and an empty one are
// different inputs.
TerminalEnvironment environmentOf(std::optional<std::string> term, std::string codeset = "UTF-8") {
    TerminalEnvironment environment{std::move(term), std::nullopt, std::nullopt};
    environment.codeset = std::move(codeset);
    return environment;
}

// A missing xterm-256color entry is taken to mean that the machine has no terminfo database, and
// the test is then skipped instead of failed.
TEST(TerminalDescription, ComesFromTheTerminfoDatabase) {
    const TerminalDescription xterm = describeTerminal("xterm-256color");
    if (!xterm.known) GTEST_SKIP() << "no terminfo database";
    EXPECT_TRUE(xterm.cursorAddressing);
    EXPECT_TRUE(xterm.ansiCursor);
    EXPECT_EQ(xterm.colours, 256);
    EXPECT_EQ(xterm.enterAlternate, "\x1b(0");
    EXPECT_EQ(xterm.exitAlternate, "\x1b(B");
    // acsc is a list of character pairs, the VT100 name of a glyph and then the byte this terminal
    // wants for it; "qq" says that the horizontal line is sent as q.
    EXPECT_NE(xterm.acsc.find("qq"), std::string::npos);

    // Being known and being usable are separate: dumb has an entry, but no way to place the
    // cursor.
    const TerminalDescription dumb = describeTerminal("dumb");
    EXPECT_TRUE(dumb.known);
    EXPECT_FALSE(dumb.cursorAddressing);

    // vt100's cup carries a padding delay, which is not part of the sequence.
    const TerminalDescription vt100 = describeTerminal("vt100");
    EXPECT_TRUE(vt100.ansiCursor);
    // -1 is what terminfo gives for a number the entry does not have, here the count of colours.
    EXPECT_EQ(vt100.colours, -1);
    // vt52 places its cursor with ESC Y and not with a CSI sequence, so the two cursor flags
    // differ. The screen writer moves by CSI only, which is why ansiCursor is kept apart.
    const TerminalDescription vt52 = describeTerminal("vt52");
    EXPECT_TRUE(vt52.cursorAddressing);
    EXPECT_FALSE(vt52.ansiCursor);

    EXPECT_FALSE(describeTerminal("no-such-terminal-zorb").known);
    EXPECT_FALSE(describeTerminal(std::nullopt).known);
    EXPECT_FALSE(describeTerminal("").known);
}

TEST(TerminalDescription, RefusesWhatCannotPlaceTheCursorAndNamesAFix) {
    if (!describeTerminal("xterm-256color").known) GTEST_SKIP() << "no terminfo database";
    const struct {
        std::optional<std::string> term;
        bool refused;
    } cases[] = {
        {std::nullopt, true}, {"", true},      {"dumb", true},          {"vt52", true},
        {"xterm-256color", false}, {"linux", false}, {"vt100", false},
        // Many modern terminals are in no database here: drawn as xterm.
        {"no-such-terminal-zorb", false},
    };
    // Unset, empty and no-such-terminal-zorb all give a description with known false, yet only the
    // first two are refused. The refusal therefore has to look at the name in the environment as
    // well as at the description.
    for (const auto& c : cases) {
        const auto environment = environmentOf(c.term);
        const auto refusal = refusalOf(environment, describeTerminal(c.term));
        EXPECT_EQ(refusal.has_value(), c.refused) << c.term.value_or("(unset)");
        if (refusal) {
            EXPECT_NE(refusal->find("TERM=xterm-256color"), std::string::npos) << *refusal;
        }
    }
}

TEST(TerminalDescription, ARefusalShowsTheTerminalsNameWithoutItsControlBytes) {
    // A description made by hand, known but without cursor addressing, forces a refusal on a
    // machine with or without a database, so there is no skip here.
    TerminalDescription noCursor;
    noCursor.known = true;
    // ESC ] 0 ; text BEL sets the window title on xterm-like terminals. Printed raw, the message
    // would do that instead of showing the name.
    const auto refusal = refusalOf(environmentOf("vt\x1b]0;owned\x07"), noCursor);
    ASSERT_TRUE(refusal);
    // Each control byte must appear as four printable characters, so ESC becomes a backslash, x, 1
    // and b.
    EXPECT_NE(refusal->find("\"vt\\x1b]0;owned\\x07\""), std::string::npos) << *refusal;
    EXPECT_EQ(refusal->find('\x1b'), std::string::npos);
}

TEST(TerminalDescription, ColoursFollowTheDescriptionWhereThereIsOne) {
    if (!describeTerminal("xterm-256color").known) GTEST_SKIP() << "no terminfo database";
    const struct {
        std::string term;
        ColourMode mode;
    } cases[] = {
        {"xterm-256color", ColourMode::Ansi16}, {"linux", ColourMode::Ansi16},
        {"xterm-mono", ColourMode::Monochrome}, {"vt100", ColourMode::Monochrome},
        {"vt220", ColourMode::Monochrome},      {"no-such-terminal-zorb", ColourMode::Ansi16},
    };
    for (const auto& c : cases) {
        const auto environment = environmentOf(c.term);
        EXPECT_EQ(setUpTerminal(environment, describeTerminal(c.term)).mode, c.mode) << c.term;
    }
    // 256 colours in the description still gave Ansi16 above; it takes COLORTERM to move the same
    // terminal to TrueColour.
    TerminalEnvironment truecolour = environmentOf("xterm-256color");
    truecolour.colorTerm = "truecolor";
    EXPECT_EQ(setUpTerminal(truecolour, describeTerminal("xterm-256color")).mode, ColourMode::TrueColour);
}

TEST(TerminalDescription, GlyphsFollowTheLocale) {
    if (!describeTerminal("xterm-256color").known) GTEST_SKIP() << "no terminfo database";
    for (const char* codeset : {"UTF-8", "utf8", "UTF8"}) {
        const TerminalSetup setup = setUpTerminal(environmentOf("xterm-256color", codeset), describeTerminal("xterm-256color"));
        // Code 196 is the horizontal line, U+2500, whose UTF-8 bytes are e2 94 80. UTF-8 carries
        // the glyph itself, so no switch to an alternate set is needed.
        EXPECT_EQ(setup.glyphs.bytes[196], "\xe2\x94\x80") << codeset;
        EXPECT_TRUE(setup.glyphs.enterAlternate.empty()) << codeset;
    }
    // linux switches with the single bytes SO and SI, which choose between two loaded sets, so the
    // drawing set must first be loaded by ESC ) 0. The xterm kind swaps the set itself with ESC (
    // 0 and needs no enabling.
    const struct {
        std::string term;
        std::string enter, exit, enable;
        std::string block;  // what the solid block sends
    } cases[] = {
        {"xterm-256color", "\x1b(0", "\x1b(B", "", "#"},  // xterm's set has no solid block
        {"linux", "\x0e", "\x0f", "\x1b)0", "0"},
        {"no-such-terminal-zorb", "\x1b(0", "\x1b(B", "", "#"},
    };
    for (const auto& c : cases) {
        for (const char* codeset : {"ANSI_X3.4-1968", "ISO-8859-1", "KOI8-R"}) {
            const TerminalSetup setup = setUpTerminal(environmentOf(c.term, codeset), describeTerminal(c.term));
            EXPECT_EQ(setup.glyphs.enterAlternate, c.enter) << c.term;
            EXPECT_EQ(setup.glyphs.exitAlternate, c.exit) << c.term;
            EXPECT_EQ(setup.glyphs.enableAlternate, c.enable) << c.term;
            EXPECT_EQ(setup.glyphs.bytes[196], "q") << c.term;
            // A q is a line only while the alternate set is on; this flag is what marks the code
            // as needing the switch.
            EXPECT_TRUE(setup.glyphs.alternate[196]) << c.term;
            EXPECT_EQ(setup.glyphs.bytes[219], c.block) << c.term;
            EXPECT_EQ(setup.glyphs.bytes[220], "_") << c.term << ": the banner's lower half block";
            EXPECT_EQ(setup.glyphs.bytes[223], "\"") << c.term << ": its upper half block";
            // The letter q, code 113, sends the same byte as the line but must stay unflagged, or
            // ordinary text would turn into line pieces.
            EXPECT_FALSE(setup.glyphs.alternate['q']) << c.term;
        }
    }
    // A terminal without an alternate set gets ASCII for everything.
    const GlyphSet plain = GlyphSet::lineDrawing("qqxx", "", "", "");
    // The pairs name the lines, but with empty switches the set cannot be reached, so line,
    // corner, shade and accented letter fall back to the nearest ASCII.
    EXPECT_EQ(plain.bytes[196], "-");
    EXPECT_EQ(plain.bytes[179], "|");
    EXPECT_EQ(plain.bytes[218], "+");
    EXPECT_EQ(plain.bytes[176], ":");
    EXPECT_EQ(plain.bytes[130], "e");
    EXPECT_FALSE(plain.alternate.any());
}

// Every code of the page drawn with each 8-bit glyph set: apart from the
// escape sequences and the set's own switches, only printable ASCII goes out.
TEST(TerminalDescription, NoGlyphSetOfAnEightBitLocaleSendsAControlByte) {
    for (const char* term : {"xterm-256color", "linux", "vt100", "no-such-terminal-zorb"}) {
        const TerminalSetup setup = setUpTerminal(environmentOf(term, "ANSI_X3.4-1968"), describeTerminal(term));
        ScreenWriter writer(setup.mode, setup.glyphs);
        Page page;
        // The 256 codes fill the page from the top left: code 0 goes to row 1 column 1, code 80 to
        // row 2 column 1 and code 255 to row 4 column 16.
        for (int code = 0; code < 256; ++code) {
            Cell& cell = page.at(1 + code / 80, 1 + code % 80);
            cell.ch = static_cast<std::uint8_t>(code);
            cell.attr = makeAttribute(7, 1, false);
        }
        std::string bytes = writer.begin() + writer.frame(Frame{page, 5, 1, true}) + writer.end();
        // The switches are not CSI sequences, so they are cut out before the scan, which would
        // reject their ESC or SO bytes. An empty switch must be passed over: find would match it
        // at 0 without end.
        for (const std::string* sequence : {&setup.glyphs.enterAlternate, &setup.glyphs.exitAlternate,
                                            &setup.glyphs.enableAlternate})
            for (size_t at; !sequence->empty() && (at = bytes.find(*sequence)) != std::string::npos;)
                bytes.erase(at, sequence->size());
        for (size_t i = 0; i < bytes.size(); ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
                // A CSI sequence of the writer's own: parameters, then a final.
                i += 2;
                while (i < bytes.size() && (bytes[i] < 0x40 || bytes[i] > 0x7e)) ++i;
                // i stands on the final byte here and the loop's own ++i steps past it. For ESC [
                // 2 J the inner loop stops at J, and the scan goes on after it.
                continue;
            }
            // Bytes from 0x80 up fail too, since 0x80 to 0x9f are controls on an 8-bit terminal.
            // CR and LF pass because the closing bytes may hold a line break.
            ASSERT_TRUE((b >= 0x20 && b <= 0x7e) || b == '\r' || b == '\n') << term << ": byte " << int(b) << " at " << i;
        }
    }
}

// The locale's character set as the environment gives it; a locale that is
// not installed is judged by its name.
TEST(TerminalDescription, CodesetFromTheEnvironment) {
    // LC_ALL outranks LANG, so C with LANG=C.UTF-8 is not UTF-8, while an empty LC_ALL counts as
    // unset and lets LANG decide.
    const struct {
        const char* lcAll;
        const char* lang;
        bool utf8;
    } cases[] = {
        {"C.UTF-8", nullptr, true},     {"C", "C.UTF-8", false},         {nullptr, "C", false},
        {nullptr, nullptr, false},      {"xx_YY.UTF-8", nullptr, true},  {nullptr, "xx_YY.ISO-8859-1", false},
        {"", "C.UTF-8", true},
    };
    const char* const names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    // The environment belongs to the whole process, so the old values are kept here and put back
    // after the loop; nullopt records a variable that was not set.
    std::optional<std::string> saved[3];
    for (int i = 0; i < 3; ++i)
        if (const char* value = std::getenv(names[i])) saved[i] = value;
    for (const auto& c : cases) {
        ::unsetenv("LC_CTYPE");
        // nullptr removes the variable and "" sets it to nothing, a difference the last case
        // depends on.
        c.lcAll ? ::setenv("LC_ALL", c.lcAll, 1) : ::unsetenv("LC_ALL");
        c.lang ? ::setenv("LANG", c.lang, 1) : ::unsetenv("LANG");
        const std::string codeset = TerminalEnvironment::fromProcess().codeset;
        EXPECT_EQ(isUtf8Codeset(codeset), c.utf8) << (c.lcAll ? c.lcAll : "-") << " " << (c.lang ? c.lang : "-") << ": " << codeset;
    }
    // The EXPECT in the loop does not leave the test when it fails, so the restoring is still
    // reached.
    for (int i = 0; i < 3; ++i) saved[i] ? ::setenv(names[i], saved[i]->c_str(), 1) : ::unsetenv(names[i]);
}

// Case, hyphen and underscore make no difference, but the digit does: UTF-16 is refused, as is an
// empty name.
TEST(TerminalDescription, Utf8CodesetNames) {
    for (const char* name : {"UTF-8", "utf-8", "utf8", "UTF8", "Utf_8"}) EXPECT_TRUE(isUtf8Codeset(name)) << name;
    for (const char* name : {"ANSI_X3.4-1968", "ISO-8859-1", "KOI8-R", "", "UTF-16"}) EXPECT_FALSE(isUtf8Codeset(name)) << name;
}

}  // namespace
}  // namespace zorb
