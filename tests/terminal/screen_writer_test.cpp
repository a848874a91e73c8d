/*
 * Pins down the exact bytes by which a page of PC cells reaches a terminal. The first tests take
 * the steps apart: choosing a colour mode, turning an attribute into a style, and finding the
 * shortest change between two styles. The rest drive a ScreenWriter through begin, frame and end
 * with pages built by filledPage and put. The writer remembers what the terminal shows and in
 * which style, so a frame's expected string depends on the frames before it, and the order of
 * calls within a test matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/Cp437.hpp"
#include "terminal/ScreenWriter.hpp"

namespace zorb {
namespace {

// The arguments are foreground, background and blink: this is grey on blue.
constexpr std::uint8_t kNormal = makeAttribute(7, 1, false);
constexpr std::uint8_t kTitle = makeAttribute(0, 7, false);
// Black on green, blinking. It shares its foreground with kTitle, so a change between the two need
// not send 30 again.
constexpr std::uint8_t kHighlight = makeAttribute(0, 2, true);
// Grey on black. In monochrome this has the same look as a cleared screen, so its blanks need not
// be sent.
constexpr std::uint8_t kPlain = makeAttribute(7, 0, false);

Page filledPage(std::uint8_t attr) {
    Page page;
    for (Cell& c : page.cells) c = Cell{' ', attr};
    return page;
}

// pcText holds code page bytes and not UTF-8: one byte fills one cell, so "\xdb" is a single solid
// block. Rows and columns count from 1, and nothing wraps, so the text must fit in its row.
void put(Page& page, int row, int column, std::string_view pcText, std::uint8_t attr) {
    for (size_t i = 0; i < pcText.size(); ++i)
        page.at(row, column + static_cast<int>(i)) = Cell{static_cast<std::uint8_t>(pcText[i]), attr};
}

// A frame from the middle of a run: the final false hides the cursor, so its place at 1, 1 does
// not show in the output.
Frame running(const Page& page) { return Frame{page, 1, 1, false}; }

// Hide the cursor, reset the style, go home, clear. The reset comes before the clear because many
// terminals erase with the current background colour.
const std::string kBegin = "\x1b[?25l\x1b[0m\x1b[H\x1b[2J";

TEST(ColourMode, ChosenFromTheEnvironment) {
    struct Case {
        std::optional<std::string> term, colorTerm, noColor;
        ColourMode expected;
    };
    // A NO_COLOR with content beats even truecolor, and an unset, empty or dumb TERM gives
    // Monochrome whatever COLORTERM says. Only "truecolor" and "24bit" count; "yes" leaves the
    // mode at Ansi16.
    const std::vector<Case> cases = {
        {"xterm-256color", std::nullopt, std::nullopt, ColourMode::Ansi16},
        {"linux", std::nullopt, std::nullopt, ColourMode::Ansi16},
        {"xterm-256color", "truecolor", std::nullopt, ColourMode::TrueColour},
        {"tmux-256color", "24bit", std::nullopt, ColourMode::TrueColour},
        {"xterm", "yes", std::nullopt, ColourMode::Ansi16},
        {"xterm-256color", "truecolor", "1", ColourMode::Monochrome},
        {"xterm-256color", std::nullopt, "", ColourMode::Ansi16},  // empty NO_COLOR does not count
        {std::nullopt, "truecolor", std::nullopt, ColourMode::Monochrome},
        {"", std::nullopt, std::nullopt, ColourMode::Monochrome},
        {"dumb", std::nullopt, std::nullopt, ColourMode::Monochrome},
        {"xterm-mono", std::nullopt, std::nullopt, ColourMode::Monochrome},
        {"vt100", std::nullopt, std::nullopt, ColourMode::Monochrome},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseColourMode({c.term, c.colorTerm, c.noColor}), c.expected)
            << c.term.value_or("(unset)") << " / " << c.colorTerm.value_or("(unset)") << " / "
            << c.noColor.value_or("(unset)");
}

TEST(ColourMap, SixteenForegroundsInAnsiAndCgaColours) {
    // PC order black, blue, green, cyan, red, magenta, brown, grey; ANSI
    // swaps red and blue.
    const char* ansi[16] = {"30", "34", "32", "36", "31", "35", "33", "37",
                            "90", "94", "92", "96", "91", "95", "93", "97"};
    // Colour 6 breaks the pattern: its green is 85 and not 170, which makes it brown instead of
    // dark yellow. The background loop reuses the first eight entries.
    const char* cga[16] = {"0;0;0",     "0;0;170",    "0;170;0",    "0;170;170",  "170;0;0",    "170;0;170",
                           "170;85;0",  "170;170;170", "85;85;85",   "85;85;255",  "85;255;85",  "85;255;255",
                           "255;85;85", "255;85;255",  "255;255;85", "255;255;255"};
    for (int fg = 0; fg < 16; ++fg) {
        const std::uint8_t attr = makeAttribute(fg, 0, false);
        EXPECT_EQ(styleOf(attr, ColourMode::Ansi16).foreground, ansi[fg]) << fg;
        EXPECT_EQ(styleOf(attr, ColourMode::TrueColour).foreground, std::string("38;2;") + cga[fg]) << fg;
    }
    const char* ansiBackground[8] = {"40", "44", "42", "46", "41", "45", "43", "47"};
    // Backgrounds stop at 7, as a PC attribute has three bits for them and gives the top bit to
    // blink.
    for (int bg = 0; bg < 8; ++bg) {
        const std::uint8_t attr = makeAttribute(7, bg, false);
        EXPECT_EQ(styleOf(attr, ColourMode::Ansi16).background, ansiBackground[bg]) << bg;
        EXPECT_EQ(styleOf(attr, ColourMode::TrueColour).background, std::string("48;2;") + cga[bg]) << bg;
    }
    EXPECT_TRUE(styleOf(kHighlight, ColourMode::Ansi16).blink);
    EXPECT_FALSE(styleOf(kNormal, ColourMode::Ansi16).blink);
}

TEST(ColourMap, MonochromeReversesLightBackgroundsAndKeepsBlink) {
    struct Case {
        std::uint8_t attr;
        bool reverse, blink;
    };
    // What decides is the background: grey (7) and green (2) are reversed, blue (1) and black (0)
    // are not. Black on blue therefore stays unreversed and is told apart by its blink alone.
    const std::vector<Case> cases = {
        {kNormal, false, false},
        {kTitle, true, false},
        {kHighlight, true, true},
        {makeAttribute(0, 1, true), false, true},  // the input cursor
        {kPlain, false, false},
    };
    for (const Case& c : cases) {
        const CellStyle style = styleOf(c.attr, ColourMode::Monochrome);
        EXPECT_EQ(style.reverse, c.reverse) << int(c.attr);
        EXPECT_EQ(style.blink, c.blink) << int(c.attr);
        EXPECT_TRUE(style.foreground.empty() && style.background.empty()) << int(c.attr);
    }
}

TEST(StyleChange, SendsOnlyWhatDiffers) {
    const auto ansi = [](std::uint8_t attr) { return styleOf(attr, ColourMode::Ansi16); };
    const auto mono = [](std::uint8_t attr) { return styleOf(attr, ColourMode::Monochrome); };
    struct Case {
        const char* name;
        // nullopt means that the terminal's present style is not known.
        std::optional<CellStyle> from;
        CellStyle to;
        std::string expected;
    };
    // Blink and reverse are switched off only by a full reset, after which the colours have to be
    // sent again: highlight to normal is 0;37;44 although a change of colours alone would be
    // 37;44. Foreground 14 is bright yellow, 93. In monochrome, kNormal and kPlain are the same
    // style, so nothing is sent.
    const std::vector<Case> cases = {
        {"unknown state starts with a reset", std::nullopt, ansi(kNormal), "\x1b[0;37;44m"},
        {"same style", ansi(kNormal), ansi(kNormal), ""},
        {"both colours", ansi(kNormal), ansi(kTitle), "\x1b[30;47m"},
        {"foreground only", ansi(kNormal), ansi(makeAttribute(14, 1, false)), "\x1b[93m"},
        {"blink on", ansi(kNormal), ansi(makeAttribute(0, 1, true)), "\x1b[5;30m"},
        {"blink off needs a reset", ansi(kHighlight), ansi(kNormal), "\x1b[0;37;44m"},
        {"terminal default", ansi(kNormal), CellStyle{}, "\x1b[0m"},
        {"mono same look for different colours", mono(kNormal), mono(kPlain), ""},
        {"mono reverse on", mono(kNormal), mono(kTitle), "\x1b[7m"},
        {"mono reverse off", mono(kTitle), mono(kNormal), "\x1b[0m"},
        {"mono blink on a light background", mono(kNormal), mono(kHighlight), "\x1b[5;7m"},
    };
    for (const Case& c : cases) EXPECT_EQ(styleChange(c.from, c.to), c.expected) << c.name;
}

TEST(ScreenWriter, FirstFrameOnAClearedMonochromeTerminal) {
    // Monochrome blanks in the plain style are what the clear left, so the
    // blank rows and the blank ends of rows are not sent.
    ScreenWriter writer(ColourMode::Monochrome);
    EXPECT_EQ(writer.begin(), kBegin);
    Page page = filledPage(kPlain);
    put(page, 1, 1, "AB", kPlain);
    put(page, 3, 79, "XY", kTitle);
    put(page, 5, 10, "\x01", kHighlight);
    put(page, 5, 11, "z", kPlain);
    // AB needs no move and no style, since begin left the cursor at home in the plain style. Row 3
    // is written from column 1, so 78 blanks lead up to XY in column 79. The reverse is still on
    // when row 5 begins, hence the reset before its nine blanks; code 1 then goes out as the
    // smiley, e2 98 ba.
    EXPECT_EQ(writer.frame(running(page)),
              "AB"
              "\x1b[3H" + std::string(78, ' ') + "\x1b[7mXY"
              "\x1b[5H\x1b[0m" + std::string(9, ' ') + "\x1b[5;7m\xe2\x98\xba"
              "\x1b[0mz");
}

TEST(ScreenWriter, LaterFramesCarryOnlyTheChangedCells) {
    ScreenWriter writer(ColourMode::Ansi16);
    writer.begin();
    Page page = filledPage(kNormal);
    const std::string first = writer.frame(running(page));
    // Every row is placed, 25 rows of 80 blanks in one colour set once.
    EXPECT_EQ(first.substr(0, 8), "\x1b[37;44m");
    EXPECT_NE(first.find("\x1b[25H"), std::string::npos);
    // The colour sequence is 8 bytes long, and the next escape after it is the move to row 2, so
    // the 80 blanks of row 1 go out under one style.
    EXPECT_EQ(first.find("\x1b[", 8), first.find("\x1b[2H"));

    EXPECT_EQ(writer.frame(running(page)), "") << "an unchanged frame writes nothing";

    put(page, 2, 5, "OK", kNormal);
    put(page, 2, 8, "X", kTitle);
    put(page, 10, 80, "\xdb", kHighlight);
    put(page, 11, 1, "\xc4", kHighlight);
    // Column 7 did not change, so X gets a move of its own instead of a blank being rewritten.
    // From title to highlight only blink and background differ, giving 5;42. Row 11 is addressed
    // afresh, not reached by wrapping from column 80; it keeps the style, and column 1 is left out
    // of the move.
    EXPECT_EQ(writer.frame(running(page)),
              "\x1b[2;5HOK"
              "\x1b[2;8H\x1b[30;47mX"
              "\x1b[10;80H\x1b[5;42m\xe2\x96\x88"
              "\x1b[11H\xe2\x94\x80");
}

TEST(ScreenWriter, TrueColourSequences) {
    ScreenWriter writer(ColourMode::TrueColour);
    writer.begin();
    Page page = filledPage(kNormal);
    writer.frame(running(page));
    put(page, 4, 2, "b", makeAttribute(6, 1, false));
    // The background is blue before and after, so only the foreground is sent: colour 6, 170;85;0.
    EXPECT_EQ(writer.frame(running(page)), "\x1b[4;2H\x1b[38;2;170;85;0mb");
}

TEST(ScreenWriter, ControlCodesShowAsTheirGlyphs) {
    ScreenWriter writer(ColourMode::Monochrome);
    writer.begin();
    Page page = filledPage(kPlain);
    put(page, 1, 1, std::string(1, '\0'), kTitle);
    // Code n lands in column n + 1, so the codes 0 to 31 fill columns 1 to 32 and 127 follows in
    // column 33.
    for (int code = 1; code < 32; ++code) put(page, 1, 1 + code, std::string(1, static_cast<char>(code)), kTitle);
    put(page, 1, 33, "\x7f", kTitle);
    // Code 0 shows as a blank, the space after the style change. The plain blanks behind column 33
    // match the cleared screen and are not sent.
    EXPECT_EQ(writer.frame(running(page)), "\x1b[7m ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂");

    // All 256 codes: apart from the ESC of the sequences no control byte
    // ever reaches the terminal.
    for (int i = 0; i < kRows * kColumns; ++i) page.cells[static_cast<size_t>(i)] = Cell{static_cast<std::uint8_t>(i % 256), kNormal};
    // A new writer has no earlier frame to compare with, so the whole page goes out. Its 2000
    // cells hold the 256 codes seven times and more.
    ScreenWriter colour(ColourMode::Ansi16);
    colour.begin();
    const std::string bytes = colour.frame(running(page));
    for (unsigned char b : bytes) EXPECT_TRUE(b >= 0x20 || b == 0x1b) << "control byte " << int(b);
    // DEL is 0x7f and would pass the 0x20 test in the loop, so it is looked for separately.
    EXPECT_EQ(bytes.find('\x7f'), std::string::npos);
}

TEST(ScreenWriter, CursorShownOnlyAtTheEnd) {
    ScreenWriter writer(ColourMode::Ansi16);
    writer.begin();
    Page page = filledPage(kNormal);
    writer.frame(running(page));
    put(page, 8, 1, "73", kNormal);
    // The cursor is placed after the changed text and shown last; otherwise it would be left
    // behind the 3 of 73.
    EXPECT_EQ(writer.frame(Frame{page, 9, 1, true}), "\x1b[8H73\x1b[9H\x1b[?25h");
    // The farewell leaves the cursor in column 1: no extra line.
    EXPECT_EQ(writer.end(), "\x1b[0m\x1b[?25h");
}

TEST(ScreenWriter, EndFindsTheShellAFreshLine) {
    struct Case {
        const char* name;
        int rows;
        std::optional<Frame> last;
        std::string expected;
    };
    const Page page = filledPage(kNormal);
    // A visible cursor past column 1 gets a line break so that the prompt does not run on from the
    // text. Stopped mid-screen, the cursor goes to row 25, also on 40 rows, where the page ends
    // there too. On 24 rows it goes to the last line and the line break scrolls up a free one. On
    // a terminal that is too small the break follows the notice.
    const std::vector<Case> cases = {
        {"end frame past column 1", 25, Frame{page, 24, 20, true}, "\x1b[0m\r\n\x1b[?25h"},
        {"stopped mid-screen on 25 rows", 25, running(page), "\x1b[0m\x1b[25H\x1b[?25h"},
        {"stopped mid-screen on 40 rows", 40, running(page), "\x1b[0m\x1b[25H\x1b[?25h"},
        {"stopped mid-screen on 24 rows", 24, running(page), "\x1b[0m\x1b[24H\r\n\x1b[?25h"},
        {"too small", 10, running(page), "\x1b[0m\r\n\x1b[?25h"},
    };
    for (const Case& c : cases) {
        ScreenWriter writer(ColourMode::Ansi16);
        // The size is set before begin, so the first frame is already drawn for it.
        writer.resize(c.rows, 80);
        writer.begin();
        if (c.last) writer.frame(*c.last);
        EXPECT_EQ(writer.end(), c.expected) << c.name;
    }
}

TEST(ScreenWriter, TwentyFourRowsNeverWriteRowTwentyFive) {
    ScreenWriter writer(ColourMode::Ansi16);
    writer.resize(24, 80);
    writer.begin();
    Page page = filledPage(kNormal);
    put(page, 24, 1, "last", kNormal);
    put(page, 25, 1, "Z", kNormal);
    // The cursor is asked for on row 25, which this terminal lacks; it is held at row 24 and keeps
    // its column 3.
    const std::string bytes = writer.frame(Frame{page, 25, 3, true});
    EXPECT_NE(bytes.find("\x1b[24Hlast"), std::string::npos);
    EXPECT_EQ(bytes.find('Z'), std::string::npos);
    // The search stops short of the final letter, so it catches row 25 with or without a column.
    // The cursor switch ESC [?25h does not match because of its question mark.
    EXPECT_EQ(bytes.find("\x1b[25"), std::string::npos);
    EXPECT_TRUE(bytes.ends_with("\x1b[24;3H\x1b[?25h")) << "the cursor stays on the terminal";
}

TEST(ScreenWriter, SmallTerminalShowsANoticeUntilEnlarged) {
    ScreenWriter writer(ColourMode::Ansi16);
    // resize takes rows and then columns, while the notice names columns first: 70 x 20.
    writer.resize(20, 70);
    EXPECT_TRUE(writer.tooSmall());
    writer.begin();
    Page page = filledPage(kNormal);
    put(page, 1, 1, "T", kNormal);
    EXPECT_EQ(writer.frame(running(page)),
              "\x1b[0m\x1b[H\x1b[2JPlease enlarge the terminal to at least 80 x 24 (now 70 x 20)");
    EXPECT_EQ(writer.frame(running(page)), "");

    writer.resize(23, 60);
    // The full notice has 61 characters and fits 70 columns but not 60, so the part in brackets
    // goes and 47 remain. At 30 columns the text is cut after "to", its 30th character.
    EXPECT_EQ(writer.frame(running(page)), "\x1b[0m\x1b[H\x1b[2JPlease enlarge the terminal to at least 80 x 24");
    writer.resize(10, 30);
    EXPECT_EQ(writer.frame(running(page)), "\x1b[0m\x1b[H\x1b[2JPlease enlarge the terminal to");

    // 24 by 80 is the smallest size that shows the page.
    writer.resize(24, 80);
    EXPECT_FALSE(writer.tooSmall());
    // The notice overwrote the screen, so the page comes back behind a clear, as if nothing had
    // been drawn, although its cells are the same as before.
    const std::string redraw = writer.frame(running(page));
    EXPECT_TRUE(redraw.starts_with("\x1b[0m\x1b[H\x1b[2J\x1b[37;44mT")) << "the page comes back in full";
    EXPECT_NE(redraw.find("\x1b[24H"), std::string::npos);
}

TEST(ScreenWriter, InvalidateRedrawsInFull) {
    ScreenWriter writer(ColourMode::Ansi16);
    writer.begin();
    Page page = filledPage(kNormal);
    const std::string first = writer.frame(running(page));
    writer.invalidate();
    // The first frame had no clear of its own, as begin had sent it. After invalidate the frame
    // brings the clear itself, and the same bytes follow although the page did not change.
    EXPECT_EQ(writer.frame(running(page)), "\x1b[0m\x1b[H\x1b[2J" + first);
}

}  // namespace
}  // namespace zorb
