#pragma once
// The headless backend: keys from a script, a fixed date, and the page kept
// for reading as text and attributes. The whole program runs in it.

#include <deque>
#include <string>
#include <vector>

#include "shell/Platform.hpp"

namespace zorb {

// Raised by waitKey when the script has no key left: ends a headless run
// where it stands, leaving the page to be read.
struct KeysExhausted {};

class HeadlessPlatform : public Platform {
public:
    explicit HeadlessPlatform(std::string today = "01-03-1996", std::vector<Key> keys = {});

    void pushKeys(const std::vector<Key>& keys);
    // Each character of the text one key.
    void typeText(std::string_view text);

    void present(const Frame& frame) override;
    Key pollKey() override;
    Key waitKey() override;
    void beep() override { ++beeps_; }
    std::string today() override { return today_; }
    void pause(int steps) override { pausedSteps_ += steps; }

    void setToday(std::string date) { today_ = std::move(date); }
    int beeps() const { return beeps_; }
    long pausedSteps() const { return pausedSteps_; }
    size_t keysLeft() const { return keys_.size(); }
    const Page& page() const { return page_; }
    int cursorRow() const { return cursorRow_; }
    int cursorColumn() const { return cursorColumn_; }
    bool cursorVisible() const { return cursorVisible_; }
    int presents() const { return presents_; }

private:
    std::string today_;
    std::deque<Key> keys_;
    Page page_;
    int cursorRow_ = 1, cursorColumn_ = 1;
    bool cursorVisible_ = false;
    int beeps_ = 0;
    long pausedSteps_ = 0;
    int presents_ = 0;
};

// A function or cursor key: two characters, the first of code 0.
Key extendedKey(char scanCode);

// The page as 25 lines of UTF-8 text.
std::string pageText(const Page& page);
// The page as 25 lines of attribute letters, then a legend line per letter
// ("a = 7 on 1", "B = 0 on 1 blink"), letters given in order of first use.
std::string pageAttributes(const Page& page);
// Text of one row, columns first..last, as UTF-8.
std::string rowText(const Page& page, int row, int first = 1, int last = 80);

}  // namespace zorb
