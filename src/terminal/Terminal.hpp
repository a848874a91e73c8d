#pragma once
// The real terminal: termios raw mode on the primary screen, the page drawn
// by ScreenWriter, keys read by KeyParser, signals turned into orderly ends.
// Only main.cpp uses it.

#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>

#include <termios.h>

#include "shell/Platform.hpp"
#include "terminal/Description.hpp"
#include "terminal/KeyParser.hpp"
#include "terminal/ScreenWriter.hpp"

namespace zorb {

// A signal that ends the program (any whose default action ends the
// process and that is not a crash: SIGINT, SIGTERM, SIGHUP, SIGPIPE,
// SIGUSR1 and the like), or the terminal going away. Raised out of the
// waits so the stack unwinds and the terminal is restored; main then ends
// with the signal's own status.
struct TerminalSignal {
    int number;
};

// The terminal cannot be set up for the page: its settings cannot be read
// or raw mode cannot be entered.
struct TerminalUnusable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// True when both the keyboard and the display are a terminal.
bool haveTerminal(int input, int output);

// Ends the process by the signal with its default action, as if it had never
// been caught (a shell then sees the usual status, e.g. 143 for SIGTERM).
[[noreturn]] void endBySignal(int number);

// The platform is the guard of the terminal: its constructor takes the
// terminal over, its destructor (or restore()) gives it back as it was,
// whichever way the program ends. One at a time.
class TerminalPlatform : public Platform {
public:
    // Throws TerminalUnusable when the terminal cannot be taken over.
    TerminalPlatform(int input, int output, const TerminalSetup& setup);
    // The setup that the environment and the terminfo description give.
    TerminalPlatform(int input, int output, const TerminalEnvironment& environment);
    ~TerminalPlatform() override;
    TerminalPlatform(const TerminalPlatform&) = delete;
    TerminalPlatform& operator=(const TerminalPlatform&) = delete;

    void present(const Frame& frame) override;
    Key pollKey() override;
    Key waitKey() override;
    void beep() override;
    std::string today() override;
    void pause(int steps) override;

    // Termios, colours and cursor back as they were; runs once. Returns 0,
    // or the error number when the terminal's settings could not be given
    // back.
    int restore() noexcept;
    // An ending signal that came when no wait was left to act on it (during
    // the last save, say); after restore() the program ends by it.
    std::optional<int> unhandledSignal() const noexcept;

private:
    // Throws TerminalUnusable when the terminal refuses raw mode.
    void enterRawMode();
    void writeAll(const std::string& bytes) noexcept;
    void readInput();
    // Acts on what the signal handlers recorded; throws TerminalSignal for
    // a signal that ends the program.
    void serviceSignals();
    void updateSize();
    void redrawInFull();
    void suspend();
    // Sleeps in poll(2) until the deadline (or a key, when wakeOnKey),
    // reading keys and acting on signals meanwhile.
    void waitUntil(std::optional<std::int64_t> deadlineMs, bool wakeOnKey);
    bool keyReady() const;

    int input_;
    int output_;
    ColourMode mode_;
    termios saved_{};
    bool active_ = false;
    ScreenWriter writer_;
    KeyParser parser_;
    std::deque<Key> keys_;  // type-ahead for the whole run
    std::optional<Page> lastPage_;
    int lastCursorRow_ = 1, lastCursorColumn_ = 1;
    bool lastCursorVisible_ = false;
    std::int64_t pauseDeadlineUs_ = 0;
};

}  // namespace zorb
