// The platform on a real pseudo-terminal: the test holds the terminal's
// other end, types into it and reads what the program shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "terminal/Terminal.hpp"

namespace zorb {
namespace {

class Pty {
public:
    Pty(int rows, int columns) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        resize(rows, columns);
    }
    ~Pty() {
        if (slave_ >= 0) ::close(slave_);
        hangUp();
    }
    // The terminal goes away (a closed window, a dropped SSH link).
    void hangUp() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }
    bool open() const { return master_ >= 0 && slave_ >= 0; }
    int slave() const { return slave_; }

    void resize(int rows, int columns) {
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(columns);
        ::ioctl(master_, TIOCSWINSZ, &size);
    }
    void type(const std::string& bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
    // Everything the terminal has been sent so far.
    std::string drain() {
        std::string out;
        char buffer[4096];
        for (;;) {
            pollfd fd{master_, POLLIN, 0};
            if (::poll(&fd, 1, 20) <= 0) break;
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) break;
            out.append(buffer, static_cast<size_t>(n));
        }
        return out;
    }
    termios mode() const {
        termios t{};
        ::tcgetattr(slave_, &t);
        return t;
    }

private:
    int master_ = -1;
    int slave_ = -1;
};

bool sameMode(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

const TerminalEnvironment kColourTerminal{"xterm-256color", std::nullopt, std::nullopt};

Page bluePage() {
    Page page;
    for (Cell& c : page.cells) c = Cell{' ', makeAttribute(7, 1, false)};
    return page;
}

using Clock = std::chrono::steady_clock;

TEST(TerminalPlatform, TakesTheTerminalOverAndGivesItBackAsItWas) {
    Pty pty(25, 80);
    ASSERT_TRUE(pty.open());
    const termios before = pty.mode();
    struct sigaction interruptBefore {};
    ::sigaction(SIGINT, nullptr, &interruptBefore);
    {
        TerminalPlatform platform(pty.slave(), pty.slave(), kColourTerminal);
        const termios raw = pty.mode();
        EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
        EXPECT_NE(raw.c_lflag & ISIG, 0u) << "Ctrl-C must stay a signal";
        EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
        EXPECT_EQ(raw.c_oflag, before.c_oflag) << "output processing is not ours to change";
        EXPECT_EQ(pty.drain(), "\x1b[?25l\x1b[0m\x1b[H\x1b[2J");
        platform.present(Frame{bluePage(), 1, 1, false});
        EXPECT_TRUE(pty.drain().starts_with("\x1b[37;44m "));
    }
    EXPECT_TRUE(sameMode(pty.mode(), before));
    struct sigaction interruptAfter {};
    ::sigaction(SIGINT, nullptr, &interruptAfter);
    EXPECT_EQ(interruptAfter.sa_handler, interruptBefore.sa_handler);
    const std::string last = pty.drain();
    EXPECT_TRUE(last.starts_with("\x1b[0m")) << last;
    EXPECT_TRUE(last.ends_with("\x1b[?25h")) << last;
}

TEST(TerminalPlatform, KeysTypedAheadComeOutInOrder) {
    Pty pty(25, 80);
    ASSERT_TRUE(pty.open());
    TerminalPlatform platform(pty.slave(), pty.slave(), kColourTerminal);
    EXPECT_EQ(platform.pollKey(), "");
    pty.type("a\x1bOPb\r\xe2\x96\x88");
    EXPECT_EQ(platform.waitKey(), "a");
    EXPECT_EQ(platform.waitKey(), Key({'\0', ';'}));
    EXPECT_EQ(platform.pollKey(), "b");
    EXPECT_EQ(platform.waitKey(), "\r");
    EXPECT_EQ(platform.waitKey(), "\xdb");
    EXPECT_EQ(platform.pollKey(), "");

    // A lone ESC comes out once nothing has followed it for a while.
    pty.type("\x1b");
    const auto start = Clock::now();
    EXPECT_EQ(platform.waitKey(), kEscape);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(KeyParser::kEscapeDelayMs - 1));
}

// A slow link: ESCDELAY=100 keeps a cursor key whose bytes come 40 ms apart
// one key; the default 25 ms reads it as ESC and two letters.
TEST(TerminalPlatform, EscDelayKeepsASplitCursorKeyOneKey) {
    const struct {
        std::optional<std::string> escDelay;
        std::vector<Key> keys;
    } cases[] = {
        {"100", {Key({'\0', 'H'})}},
        {std::nullopt, {kEscape, "[", "A"}},
    };
    for (const auto& c : cases) {
        Pty pty(25, 80);
        ASSERT_TRUE(pty.open());
        TerminalPlatform platform(pty.slave(), pty.slave(), {"xterm-256color", std::nullopt, std::nullopt, c.escDelay});
        // The program reads the ESC as it arrives, then the rest 40 ms later.
        pty.type("\x1b");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(platform.pollKey(), "");
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        pty.type("[A");
        for (const Key& key : c.keys) EXPECT_EQ(platform.waitKey(), key) << c.escDelay.value_or("default");
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_EQ(platform.pollKey(), "") << c.escDelay.value_or("default");
    }
}

TEST(TerminalPlatform, EndingSignalsLeaveTheWaitAsTerminalSignal) {
    Pty pty(25, 80);
    ASSERT_TRUE(pty.open());
    TerminalPlatform platform(pty.slave(), pty.slave(), kColourTerminal);
    // Every signal whose default action ends the process and is no crash.
    for (int number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM,
                       SIGPROF, SIGIO, SIGPWR, SIGSTKFLT, SIGRTMIN, SIGRTMAX}) {
        ::raise(number);
        try {
            platform.waitKey();
            ADD_FAILURE() << "no end on signal " << number;
        } catch (const TerminalSignal& signal) {
            EXPECT_EQ(signal.number, number);
        }
    }
    pty.type("k");
    EXPECT_EQ(platform.waitKey(), "k") << "the platform goes on after a caught signal";
}

// A signal that comes while no wait runs is still known at the end, so the
// program can end by it once the terminal is back.
TEST(TerminalPlatform, ASignalOutsideTheWaitsIsKeptForTheEnd) {
    Pty pty(25, 80);
    ASSERT_TRUE(pty.open());
    TerminalPlatform platform(pty.slave(), pty.slave(), kColourTerminal);
    EXPECT_EQ(platform.unhandledSignal(), std::nullopt);
    ::raise(SIGUSR2);
    EXPECT_EQ(platform.restore(), 0);
    EXPECT_EQ(platform.unhandledSignal(), SIGUSR2);
    TerminalPlatform next(pty.slave(), pty.slave(), kColourTerminal);
    EXPECT_EQ(next.unhandledSignal(), std::nullopt) << "a new platform starts afresh";
    EXPECT_EQ(next.pollKey(), "");
}

TEST(TerminalPlatform, RestoreReportsATerminalThatWentAway) {
    Pty pty(25, 80);
    ASSERT_TRUE(pty.open());
    TerminalPlatform platform(pty.slave(), pty.slave(), kColourTerminal);
    pty.hangUp();
    EXPECT_EQ(platform.restore(), EIO);
    EXPECT_EQ(platform.restore(), 0) << "once only";
}

// The line-drawing set of the terminal in an 8-bit locale: in and out of it
// around the frame's glyphs, and out of it for the shell at the end.
TEST(TerminalPlatform, AnAsciiLocaleDrawsTheFrameInTheTerminalsLineDrawingSet) {
    Pty pty(25, 80);
    ASSERT_TRUE(pty.open());
    std::string last;
    {
        TerminalEnvironment environment = kColourTerminal;
        environment.codeset = "ANSI_X3.4-1968";
        TerminalPlatform platform(pty.slave(), pty.slave(), environment);
        pty.drain();
        Page page = bluePage();
        page.at(1, 1).ch = 218;
        page.at(1, 2).ch = 196;
        page.at(1, 3).ch = 'A';
        platform.present(Frame{page, 1, 1, false});
        EXPECT_TRUE(pty.drain().starts_with("\x1b[37;44m\x1b(0lq\x1b(BA")) << "the frame in the alternate set";
        page.at(1, 3).ch = 191;
        platform.present(Frame{page, 1, 1, false});
        EXPECT_EQ(pty.drain(), "\x1b[1;3H\x1b(0k");
    }
    last = pty.drain();
    EXPECT_TRUE(last.starts_with("\x1b(B\x1b[0m")) << last;
}

TEST(TerminalPlatform, SmallTerminalHoldsKeysUntilEnlarged) {
    Pty pty(20, 70);
    ASSERT_TRUE(pty.open());
    TerminalPlatform platform(pty.slave(), pty.slave(), kColourTerminal);
    platform.present(Frame{bluePage(), 1, 1, false});
    EXPECT_NE(pty.drain().find("Please enlarge the terminal to at least 80 x 24"), std::string::npos);
    pty.type("x");
    EXPECT_EQ(platform.pollKey(), "");

    pty.resize(24, 80);
    ::raise(SIGWINCH);
    EXPECT_EQ(platform.pollKey(), "x");
    const std::string redraw = pty.drain();
    EXPECT_TRUE(redraw.starts_with("\x1b[0m\x1b[H\x1b[2J")) << "the page is drawn anew";
    EXPECT_NE(redraw.find("\x1b[24H"), std::string::npos);
    EXPECT_EQ(redraw.find("\x1b[25H"), std::string::npos);
}

// A terminal left non-blocking by someone else still gets every frame whole:
// the writer waits for room instead of dropping what does not fit.
TEST(TerminalPlatform, NonBlockingTerminalStillGetsEveryFrame) {
    Pty pty(25, 80);
    ASSERT_TRUE(pty.open());
    TerminalPlatform platform(pty.slave(), pty.slave(), kColourTerminal);
    pty.drain();
    ::fcntl(pty.slave(), F_SETFL, ::fcntl(pty.slave(), F_GETFL) | O_NONBLOCK);

    std::string received;
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // let the buffer fill up first
        // Read until the output has been quiet for half a second (at most 10 s).
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        for (int quiet = 0; quiet < 25 && Clock::now() < deadline;) {
            const std::string part = pty.drain();
            quiet = part.empty() ? quiet + 1 : 0;
            received += part;
        }
    });
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
    for (char letter : letters) {
        Page page = bluePage();
        for (Cell& c : page.cells) c.ch = static_cast<std::uint8_t>(letter);
        platform.present(Frame{page, 1, 1, false});
    }
    reader.join();
    const auto last = std::count(received.begin(), received.end(), letters.back());
    EXPECT_GE(last, 80 * 25) << "the last frame arrived in full";
}

TEST(TerminalPlatform, BeepRingsAndReturnsAfterItsTime) {
    Pty pty(25, 80);
    ASSERT_TRUE(pty.open());
    TerminalPlatform platform(pty.slave(), pty.slave(), kColourTerminal);
    pty.drain();
    const auto start = Clock::now();
    platform.beep();
    const auto elapsed = Clock::now() - start;
    EXPECT_EQ(pty.drain(), "\a");
    EXPECT_GE(elapsed, std::chrono::milliseconds(385));
    EXPECT_LT(elapsed, std::chrono::seconds(2));
}

}  // namespace
}  // namespace zorb
