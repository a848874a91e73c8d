#pragma once
// The page to terminal bytes: standard ECMA-48 / xterm sequences and the
// glyphs of a GlyphSet (UTF-8 unless the locale says otherwise),
// only the cells that changed, a colour sequence only where the colour
// changes. Pure: it builds strings and never touches the terminal.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "shell/Page.hpp"
#include "shell/Platform.hpp"
#include "terminal/Glyphs.hpp"

namespace zorb {

enum class ColourMode {
    Monochrome,  // reverse video for light backgrounds, blink kept
    Ansi16,      // the terminal's sixteen colours
    TrueColour,  // the exact colours of the PC's colour text mode
};

// What the environment says about the terminal.
struct TerminalEnvironment {
    std::optional<std::string> term;
    std::optional<std::string> colorTerm;
    std::optional<std::string> noColor;
    std::optional<std::string> escDelay = std::nullopt;
    // The character set of the locale (LC_ALL, LC_CTYPE, LANG).
    std::string codeset = "UTF-8";

    static TerminalEnvironment fromProcess();
};

ColourMode chooseColourMode(const TerminalEnvironment& environment);

// How one attribute looks on the terminal: the SGR parameters of its
// colours (empty: the terminal's default) and its flags.
struct CellStyle {
    std::string foreground;
    std::string background;
    bool blink = false;
    bool reverse = false;
    bool operator==(const CellStyle&) const = default;
};

CellStyle styleOf(std::uint8_t attribute, ColourMode mode);
// The SGR sequence from one style to the next; empty when they are the
// same. An unknown current style (nullopt) starts from a reset.
std::string styleChange(const std::optional<CellStyle>& from, const CellStyle& to);

// The one-line notice on a terminal too small for the page.
std::string enlargeNotice(int rows, int columns);

class ScreenWriter {
public:
    explicit ScreenWriter(ColourMode mode, GlyphSet glyphs = GlyphSet::utf8())
        : mode_(mode), glyphs_(std::move(glyphs)) {}

    // The terminal's size; a change draws the next frame in full.
    void resize(int rows, int columns);
    // The terminal's contents are unknown (after a stop): the next frame
    // is drawn in full.
    void invalidate();
    bool tooSmall() const { return rows_ < 24 || columns_ < kColumns; }

    // At the start and on resuming: cursor hidden, page cleared.
    std::string begin();
    // The bytes that bring the terminal to this frame: the cells that
    // differ from what it shows, then the cursor (shown only when the
    // frame marks the end).
    std::string frame(const Frame& frame);
    // Back to what the shell expects: the normal character set, default
    // colours, the cursor shown
    // where the shell goes on. After the last frame of a normal end that is
    // the console's cursor (with a line end when it is not in column 1),
    // otherwise the line below the page.
    std::string end();

private:
    void moveTo(std::string& out, int row, int column);
    void clearTo(std::string& out);
    void putGlyph(std::string& out, unsigned char code);
    void leaveAlternate(std::string& out);

    ColourMode mode_;
    GlyphSet glyphs_;
    std::optional<bool> alternateOn_;    // the line-drawing set, when known
    int rows_ = kRows;
    int columns_ = kColumns;
    std::optional<Page> shown_;          // what the terminal shows, when known
    std::optional<CellStyle> style_;     // the terminal's SGR state, when known
    int cursorRow_ = 0, cursorColumn_ = 0;  // 0: not known
    bool cursorShown_ = true;
    bool noticeShown_ = false;
    bool blank_ = false;       // cleared to default colours, nothing drawn since
    bool endFrameShown_ = false;
    int endColumn_ = 1;
};

}  // namespace zorb
