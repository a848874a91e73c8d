#pragma once
// What the program needs from the machine: a display for the page, the
// keyboard, the speaker and the clock. Two backends implement it: the
// headless one for tests (shell/Headless.hpp) and the real terminal.

#include <string>

#include "shell/Page.hpp"

namespace zorb {

// A key as the PC delivers it: one character with its code, or two
// characters of which the first has code 0 (function and cursor keys).
using Key = std::string;

inline const Key kEnter = "\r";
inline const Key kEscape = "\x1b";

struct Frame {
    const Page& page;
    int cursorRow;     // 1-based, where the next character goes
    int cursorColumn;
    bool cursorVisible;
};

class Platform {
public:
    virtual ~Platform() = default;

    // Shows the page (only what changed since the last call need be sent).
    virtual void present(const Frame& frame) = 0;
    // Next key from the type-ahead buffer, or the empty key when none waits.
    virtual Key pollKey() = 0;
    // Sleeps until a key arrives and returns it; never spins.
    virtual Key waitKey() = 0;
    // A tone of about 800 Hz; returns 0.385 to 0.439 s after the call.
    virtual void beep() = 0;
    // Today's local date as mm-dd-yyyy.
    virtual std::string today() = 0;
    // An empty counting pause of the given number of steps; its real
    // duration is the backend's choice (none at all is fine).
    virtual void pause(int /*steps*/) {}
};

}  // namespace zorb
