/*
 * Plays a key script to the program and keeps the last page shown, so that a run can be read back
 * as text. Scripted keys queue up in order and are taken from the front; each present replaces the
 * stored page and cursor. The free functions turn a page into UTF-8 rows or into a map of
 * attribute letters with a legend.
 */
#include "shell/Headless.hpp"

#include <map>

#include "shell/Cp437.hpp"

namespace zorb {

HeadlessPlatform::HeadlessPlatform(std::string today, std::vector<Key> keys) : today_(std::move(today)) {
    pushKeys(keys);
}

void HeadlessPlatform::pushKeys(const std::vector<Key>& keys) {
    for (const Key& k : keys) keys_.push_back(k);
}

void HeadlessPlatform::typeText(std::string_view text) {
    for (char c : text) keys_.push_back(Key(1, c));
}

void HeadlessPlatform::present(const Frame& frame) {
    // The frame only refers to the caller's page; the copy keeps this picture while the caller
    // draws on.
    page_ = frame.page;
    cursorRow_ = frame.cursorRow;
    cursorColumn_ = frame.cursorColumn;
    cursorVisible_ = frame.cursorVisible;
    ++presents_;
}

Key HeadlessPlatform::pollKey() {
    if (keys_.empty()) return {};
    Key k = keys_.front();
    keys_.pop_front();
    return k;
}

Key HeadlessPlatform::waitKey() {
    // Waiting on an empty script would never end, so the run is broken off by an exception.
    if (keys_.empty()) throw KeysExhausted{};
    return pollKey();
}

// The braces build a two-character string; the leading code 0 counts as a character and does not
// end it.
Key extendedKey(char scanCode) { return Key{'\0', scanCode}; }

std::string rowText(const Page& page, int row, int first, int last) {
    std::string out;
    for (int c = first; c <= last; ++c) out += cp437Glyph(page.at(row, c).ch);
    return out;
}

std::string pageText(const Page& page) {
    std::string out;
    for (int r = 1; r <= kRows; ++r) out += rowText(page, r) + "\n";
    return out;
}

std::string pageAttributes(const Page& page) {
    // Letters: lower case for steady cells, upper case for blinking ones.
    std::map<std::uint8_t, char> letters;
    // The map is sorted by attribute value, so the order of first use is kept separately for the
    // legend.
    std::vector<std::uint8_t> order;
    char nextSteady = 'a', nextBlink = 'A';
    std::string out;
    for (int r = 1; r <= kRows; ++r) {
        for (int c = 1; c <= kColumns; ++c) {
            const Cell& cell = page.at(r, c);
            auto found = letters.find(cell.attr);
            if (found == letters.end()) {
                char letter = cell.blink() ? nextBlink++ : nextSteady++;
                found = letters.emplace(cell.attr, letter).first;
                order.push_back(cell.attr);
            }
            out += found->second;
        }
        out += "\n";
    }
    for (std::uint8_t attr : order) {
        Cell cell{' ', attr};
        out += letters[attr];
        out += " = " + std::to_string(cell.foreground()) + " on " + std::to_string(cell.background());
        if (cell.blink()) out += " blink";
        out += "\n";
    }
    return out;
}

}  // namespace zorb
