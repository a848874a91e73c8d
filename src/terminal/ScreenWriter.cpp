#include "terminal/ScreenWriter.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "shell/Cp437.hpp"

namespace zorb {

namespace {

// ANSI numbers the colours red-first where the PC numbers them blue-first.
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

// The colour text mode's palette (brown is the PC's darkened yellow).
constexpr std::array<std::uint32_t, 16> kCgaRgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

std::string rgbParameters(int selector, std::uint32_t rgb) {
    return std::to_string(selector) + ";2;" + std::to_string((rgb >> 16) & 0xFF) + ";" +
           std::to_string((rgb >> 8) & 0xFF) + ";" + std::to_string(rgb & 0xFF);
}

// Green, cyan, brown and light grey read as light; with no colours a cell
// on them is shown in reverse, so the title bars and highlights stand out.
bool lightBackground(int background) {
    return background == 2 || background == 3 || background == 6 || background == 7;
}

bool noColoursIn(const std::string& term) {
    if (term.empty() || term == "dumb") return true;
    auto endsWith = [&](std::string_view tail) {
        return term.size() >= tail.size() && term.compare(term.size() - tail.size(), tail.size(), tail) == 0;
    };
    if (endsWith("-m") || endsWith("-mono")) return true;
    // The DEC terminals and their emulations have no colours.
    return term.rfind("vt", 0) == 0;
}

std::optional<std::string> environmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

bool shownByClear(const Cell& cell, ColourMode mode) {
    return (cell.ch == ' ' || cell.ch == 0) && styleOf(cell.attr, mode) == CellStyle{};
}

}  // namespace

TerminalEnvironment TerminalEnvironment::fromProcess() {
    return {environmentValue("TERM"), environmentValue("COLORTERM"), environmentValue("NO_COLOR")};
}

ColourMode chooseColourMode(const TerminalEnvironment& environment) {
    if (environment.noColor && !environment.noColor->empty()) return ColourMode::Monochrome;
    if (!environment.term || noColoursIn(*environment.term)) return ColourMode::Monochrome;
    if (environment.colorTerm && (*environment.colorTerm == "truecolor" || *environment.colorTerm == "24bit"))
        return ColourMode::TrueColour;
    return ColourMode::Ansi16;
}

CellStyle styleOf(std::uint8_t attribute, ColourMode mode) {
    const Cell cell{' ', attribute};
    CellStyle style;
    style.blink = cell.blink();
    const int fg = cell.foreground();
    const int bg = cell.background();
    switch (mode) {
        case ColourMode::Monochrome:
            style.reverse = lightBackground(bg);
            break;
        case ColourMode::Ansi16:
            style.foreground = std::to_string((fg < 8 ? 30 : 90) + kAnsiOfPc[static_cast<size_t>(fg % 8)]);
            style.background = std::to_string(40 + kAnsiOfPc[static_cast<size_t>(bg)]);
            break;
        case ColourMode::TrueColour:
            style.foreground = rgbParameters(38, kCgaRgb[static_cast<size_t>(fg)]);
            style.background = rgbParameters(48, kCgaRgb[static_cast<size_t>(bg)]);
            break;
    }
    return style;
}

std::string styleChange(const std::optional<CellStyle>& from, const CellStyle& to) {
    if (from && *from == to) return {};
    // Turning a flag off or going back to a default colour needs a reset;
    // everything else is set on top of what the terminal has.
    const bool reset = !from || (from->blink && !to.blink) || (from->reverse && !to.reverse) ||
                       (to.foreground.empty() && !from->foreground.empty()) ||
                       (to.background.empty() && !from->background.empty());
    const CellStyle base = reset ? CellStyle{} : *from;
    std::string parameters = reset ? "0" : "";
    auto add = [&](const std::string& p) {
        if (!parameters.empty()) parameters += ';';
        parameters += p;
    };
    if (to.blink && !base.blink) add("5");
    if (to.reverse && !base.reverse) add("7");
    if (to.foreground != base.foreground) add(to.foreground);
    if (to.background != base.background) add(to.background);
    return "\x1b[" + parameters + "m";
}

std::string enlargeNotice(int rows, int columns) {
    const std::string request = "Please enlarge the terminal to at least 80 x 24";
    std::string text = request + " (now " + std::to_string(columns) + " x " + std::to_string(rows) + ")";
    // The size is only a help; the request itself matters more.
    if (columns > 0 && text.size() > static_cast<size_t>(columns)) text = request;
    if (columns > 0 && text.size() > static_cast<size_t>(columns)) text.resize(static_cast<size_t>(columns));
    return text;
}

void ScreenWriter::resize(int rows, int columns) {
    // A size the terminal will not tell is taken as the page's own.
    if (rows <= 0 || columns <= 0) {
        rows = kRows;
        columns = kColumns;
    }
    if (rows == rows_ && columns == columns_) return;
    rows_ = rows;
    columns_ = columns;
    invalidate();
}

void ScreenWriter::invalidate() {
    shown_.reset();
    style_.reset();
    cursorRow_ = cursorColumn_ = 0;
    blank_ = false;
    noticeShown_ = false;
}

void ScreenWriter::moveTo(std::string& out, int row, int column) {
    if (row == cursorRow_ && column == cursorColumn_) return;
    out += "\x1b[";
    if (row != 1 || column != 1) out += std::to_string(row);
    if (column != 1) {
        out += ';';
        out += std::to_string(column);
    }
    out += "H";
    cursorRow_ = row;
    cursorColumn_ = column;
}

void ScreenWriter::clearTo(std::string& out) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    style_ = CellStyle{};
    cursorRow_ = cursorColumn_ = 1;
}

std::string ScreenWriter::begin() {
    invalidate();
    std::string out = "\x1b[?25l";
    cursorShown_ = false;
    clearTo(out);
    blank_ = true;
    return out;
}

std::string ScreenWriter::frame(const Frame& frame) {
    std::string out;
    endFrameShown_ = frame.cursorVisible;
    endColumn_ = frame.cursorColumn;
    if (tooSmall()) {
        if (!noticeShown_) {
            clearTo(out);
            const std::string notice = enlargeNotice(rows_, columns_);
            out += notice;
            cursorRow_ = cursorColumn_ = 0;
            shown_.reset();
            blank_ = false;
            noticeShown_ = true;
        }
        return out;
    }
    const bool full = !shown_;
    if (full && !blank_) clearTo(out);
    // On a 24-row terminal the page's row 25, which is always blank, stays off.
    const int lastRow = std::min(kRows, rows_);
    for (int r = 1; r <= lastRow; ++r) {
        // A cleared terminal already shows the blanks in the default colours
        // at the end of a row (skipping those inside it would cost more in
        // cursor moves than it saves).
        int lastColumn = kColumns;
        if (full)
            while (lastColumn >= 1 && shownByClear(frame.page.at(r, lastColumn), mode_)) --lastColumn;
        for (int c = 1; c <= lastColumn; ++c) {
            const Cell& cell = frame.page.at(r, c);
            if (!full && shown_->at(r, c) == cell) continue;
            const CellStyle style = styleOf(cell.attr, mode_);
            moveTo(out, r, c);
            out += styleChange(style_, style);
            style_ = style;
            out += cp437Glyph(cell.ch);
            // In the last column the terminal holds the cursor there with a
            // wrap pending; where it goes next is not worth guessing.
            if (c == columns_) cursorRow_ = cursorColumn_ = 0;
            else ++cursorColumn_;
        }
    }
    shown_ = frame.page;
    blank_ = false;
    if (frame.cursorVisible) {
        moveTo(out, std::clamp(frame.cursorRow, 1, std::min(kRows, rows_)), std::clamp(frame.cursorColumn, 1, kColumns));
        if (!cursorShown_) out += "\x1b[?25h";
        cursorShown_ = true;
    } else if (cursorShown_) {
        out += "\x1b[?25l";
        cursorShown_ = false;
    }
    return out;
}

std::string ScreenWriter::end() {
    std::string out = "\x1b[0m";
    style_ = CellStyle{};
    if (noticeShown_) {
        out += "\r\n";
    } else if (endFrameShown_) {
        // The shell goes on at the console's cursor, on a line of its own.
        if (endColumn_ != 1) out += "\r\n";
    } else {
        // Stopped in the middle of a screen: the shell goes on below the page.
        cursorRow_ = cursorColumn_ = 0;
        moveTo(out, std::min(kRows, rows_), 1);
        if (rows_ < kRows) out += "\r\n";
    }
    out += "\x1b[?25h";
    cursorShown_ = true;
    cursorRow_ = cursorColumn_ = 0;
    return out;
}

}  // namespace zorb
