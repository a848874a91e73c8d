#include "terminal/Terminal.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "base/Clock.hpp"

namespace zorb {

namespace {

constexpr std::int64_t kBeepUs = 410'000;      // inside 0.385 to 0.439 s
constexpr std::int64_t kPauseStepUs = 80;      // a 250-cell chart grows in 0.2 s
constexpr std::int64_t kPauseCatchUpUs = 20'000;

// Every signal whose default action ends the process, but for the crashes
// below (and SIGKILL): the wait loop restores the terminal, then ends the
// way the signal would have.
constexpr int kEndingSignals[] = {
    SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
    SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// A crash cannot wait for the loop: its handler restores at once.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};
constexpr int kSignalSlots = 65;

// The ending signals with the real-time ones, which end the process too.
const std::vector<int>& endingSignals() {
    static const std::vector<int> numbers = [] {
        std::vector<int> all(std::begin(kEndingSignals), std::end(kEndingSignals));
        for (int number = SIGRTMIN; number <= SIGRTMAX && number < kSignalSlots; ++number) all.push_back(number);
        return all;
    }();
    return numbers;
}

// What the handlers share with the wait loop; handlers only write these.
volatile std::sig_atomic_t gRecorded[kSignalSlots] = {};
int gWakeWrite = -1;

// The emergency restore: everything it needs is set up before it can run.
std::atomic<bool> gEmergencyArmed{false};
int gEmergencyInput = -1;
int gEmergencyOutput = -1;
termios gEmergencyTermios{};
char gEmergencyBytes[64] = {};
size_t gEmergencyLength = 0;

static_assert(std::atomic<bool>::is_always_lock_free, "the emergency flag must be safe in a signal handler");

// Safe in a signal handler: a fixed byte string and tcsetattr, once.
void emergencyRestore() {
    if (!gEmergencyArmed.exchange(false)) return;
    [[maybe_unused]] const ssize_t ignored = ::write(gEmergencyOutput, gEmergencyBytes, gEmergencyLength);
    ::tcsetattr(gEmergencyInput, TCSANOW, &gEmergencyTermios);
}

void recordSignal(int number) {
    const int savedErrno = errno;
    if (number > 0 && number < kSignalSlots) gRecorded[number] = 1;
    if (gWakeWrite >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t ignored = ::write(gWakeWrite, &byte, 1);
    }
    errno = savedErrno;
}

void crashHandler(int number) {
    emergencyRestore();
    // The handler was reset on entry (SA_RESETHAND); this ends as the
    // crash would have.
    ::signal(number, SIG_DFL);
    ::raise(number);
}

bool takeRecorded(int number) {
    if (!gRecorded[number]) return false;
    gRecorded[number] = 0;
    return true;
}

std::int64_t nowUs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
}

struct SavedAction {
    int number;
    struct sigaction action;
};

// The handlers installed, with what was there before.
std::array<SavedAction, kSignalSlots> gSavedActions{};
size_t gSavedCount = 0;
int gWakeRead = -1;

void install(int number, void (*handler)(int), int flags, bool keepIgnored) {
    struct sigaction previous {};
    ::sigaction(number, nullptr, &previous);
    // A signal the caller chose to ignore (nohup, a shell without job
    // control) stays ignored.
    if (keepIgnored && previous.sa_handler == SIG_IGN) return;
    struct sigaction mine {};
    mine.sa_handler = handler;
    mine.sa_flags = flags;
    sigemptyset(&mine.sa_mask);
    if (gSavedCount == gSavedActions.size() || ::sigaction(number, &mine, nullptr) != 0) return;
    gSavedActions[gSavedCount++] = {number, previous};
}

void installHandlers() {
    gSavedCount = 0;
    // Whatever an earlier platform left unhandled is not this one's.
    for (volatile std::sig_atomic_t& recorded : gRecorded) recorded = 0;
    for (int number : endingSignals()) install(number, recordSignal, 0, true);
    install(SIGTSTP, recordSignal, 0, true);
    install(SIGCONT, recordSignal, 0, false);
    install(SIGWINCH, recordSignal, 0, false);
    for (int number : kCrashSignals) install(number, crashHandler, SA_RESETHAND | SA_NODEFER, false);
}

void uninstallHandlers() {
    while (gSavedCount > 0) {
        const SavedAction& saved = gSavedActions[--gSavedCount];
        ::sigaction(saved.number, &saved.action, nullptr);
    }
}

void openWakePipe() {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("cannot create a pipe");
    for (int fd : fds) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    gWakeRead = fds[0];
    gWakeWrite = fds[1];
}

void closeWakePipe() {
    const int read = gWakeRead, write = gWakeWrite;
    gWakeWrite = gWakeRead = -1;
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
}

void drainWakePipe() {
    char buffer[64];
    while (gWakeRead >= 0 && ::read(gWakeRead, buffer, sizeof buffer) > 0) {
    }
}

// tcsetattr succeeds when any part of the change took, so the mode is read
// back to see that all of it did. errno tells why not.
bool setMode(int fd, const termios& mode) {
    if (::tcsetattr(fd, TCSADRAIN, &mode) != 0) return false;
    termios now{};
    if (::tcgetattr(fd, &now) != 0) return false;
    const bool same = now.c_iflag == mode.c_iflag && now.c_oflag == mode.c_oflag && now.c_lflag == mode.c_lflag &&
                      std::memcmp(now.c_cc, mode.c_cc, sizeof now.c_cc) == 0;
    if (!same) errno = EINVAL;
    return same;
}

}  // namespace

bool haveTerminal(int input, int output) { return ::isatty(input) == 1 && ::isatty(output) == 1; }

void endBySignal(int number) {
    ::signal(number, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, number);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(number);
    ::_exit(128 + number);
}

TerminalPlatform::TerminalPlatform(int input, int output, const TerminalEnvironment& environment)
    : TerminalPlatform(input, output, setUpTerminal(environment, describeTerminal(environment.term))) {}

TerminalPlatform::TerminalPlatform(int input, int output, const TerminalSetup& setup)
    : input_(input), output_(output), mode_(setup.mode), writer_(setup.mode, setup.glyphs),
      parser_(setup.escapeDelayMs) {
    if (::tcgetattr(input_, &saved_) != 0)
        throw TerminalUnusable(std::string("cannot read the terminal's settings: ") + std::strerror(errno));
    // What the emergency restore sends: the normal character set, default
    // colours, the cursor, a line of its own.
    const std::string bytes = setup.glyphs.exitAlternate.substr(0, 32) + "\x1b[0m\x1b[?25h\r\n";
    bytes.copy(gEmergencyBytes, sizeof gEmergencyBytes);
    gEmergencyLength = bytes.size();
    openWakePipe();
    installHandlers();
    try {
        enterRawMode();
    } catch (...) {
        uninstallHandlers();
        closeWakePipe();
        throw;
    }
    active_ = true;
    updateSize();
    writeAll(writer_.begin());
}

TerminalPlatform::~TerminalPlatform() { restore(); }

void TerminalPlatform::enterRawMode() {
    gEmergencyArmed = false;
    gEmergencyInput = input_;
    gEmergencyOutput = output_;
    gEmergencyTermios = saved_;
    termios raw = saved_;
    // Single bytes as typed, nothing echoed or translated; ISIG stays, so
    // Ctrl-C and Ctrl-Z still raise their signals. Output processing is
    // left as the shell had it.
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    // No tcdrain first: at the start nothing is written yet, suspend()
    // drained before it stopped, and setMode's TCSADRAIN waits anyway.
    if (!setMode(input_, raw)) {
        const int error = errno;
        // Whatever part of it did take is undone.
        setMode(input_, saved_);
        throw TerminalUnusable(std::string("cannot put the terminal into raw mode: ") + std::strerror(error));
    }
    gEmergencyArmed = true;
}

int TerminalPlatform::restore() noexcept {
    if (!active_) return 0;
    active_ = false;
    gEmergencyArmed = false;
    writeAll(writer_.end());
    ::tcdrain(output_);
    const int error = setMode(input_, saved_) ? 0 : errno;
    uninstallHandlers();
    closeWakePipe();
    return error;
}

std::optional<int> TerminalPlatform::unhandledSignal() const noexcept {
    for (int number : endingSignals())
        if (gRecorded[number]) return number;
    return std::nullopt;
}

void TerminalPlatform::writeAll(const std::string& bytes) noexcept {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(output_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Someone left the terminal non-blocking: wait until it takes more,
            // or cells would be counted as shown that never reached it.
            pollfd ready{output_, POLLOUT, 0};
            if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return;
        } else {
            return;  // the terminal is gone; nothing more to show
        }
    }
}

void TerminalPlatform::updateSize() {
    winsize size{};
    if (::ioctl(output_, TIOCGWINSZ, &size) == 0) writer_.resize(size.ws_row, size.ws_col);
    else writer_.resize(0, 0);
}

void TerminalPlatform::redrawInFull() {
    writer_.invalidate();
    if (lastPage_) writeAll(writer_.frame(Frame{*lastPage_, lastCursorRow_, lastCursorColumn_, lastCursorVisible_}));
}

void TerminalPlatform::present(const Frame& frame) {
    lastPage_ = frame.page;
    lastCursorRow_ = frame.cursorRow;
    lastCursorColumn_ = frame.cursorColumn;
    lastCursorVisible_ = frame.cursorVisible;
    const std::string bytes = writer_.frame(frame);
    if (!bytes.empty()) writeAll(bytes);
}

void TerminalPlatform::suspend() {
    writeAll(writer_.end());
    gEmergencyArmed = false;
    ::tcdrain(output_);
    setMode(input_, saved_);
    struct sigaction standard {}, mine {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(SIGTSTP, &standard, &mine);
    ::raise(SIGTSTP);  // stopped here until SIGCONT
    ::sigaction(SIGTSTP, &mine, nullptr);
    // Whatever was changed while stopped is what gets restored at the end;
    // if it cannot be read, what was found at the start is.
    termios changed{};
    if (::tcgetattr(input_, &changed) == 0) saved_ = changed;
    enterRawMode();
    gRecorded[SIGCONT] = 0;
    updateSize();
    writeAll(writer_.begin());
    redrawInFull();
}

void TerminalPlatform::serviceSignals() {
    drainWakePipe();
    for (int number : endingSignals())
        if (takeRecorded(number)) throw TerminalSignal{number};
    if (takeRecorded(SIGTSTP)) suspend();
    if (takeRecorded(SIGCONT)) {
        // Continued after a stop we did not ask for: the shell may have
        // changed the mode and drawn over the page.
        enterRawMode();
        updateSize();
        writeAll(writer_.begin());
        redrawInFull();
    }
    if (takeRecorded(SIGWINCH)) {
        updateSize();
        redrawInFull();
    }
}

void TerminalPlatform::readInput() {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(input_, buffer, sizeof buffer);
        if (n > 0) {
            for (Key& key : parser_.feed(std::string_view(buffer, static_cast<size_t>(n)), nowUs() / 1000))
                keys_.push_back(std::move(key));
            if (static_cast<size_t>(n) < sizeof buffer) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) throw TerminalSignal{SIGHUP};  // the terminal is gone
        break;
    }
    for (Key& key : parser_.expire(nowUs() / 1000)) keys_.push_back(std::move(key));
}

bool TerminalPlatform::keyReady() const { return !keys_.empty() && !writer_.tooSmall(); }

void TerminalPlatform::waitUntil(std::optional<std::int64_t> deadlineUs, bool wakeOnKey) {
    for (;;) {
        serviceSignals();
        readInput();
        if (wakeOnKey && keyReady()) return;
        const std::int64_t now = nowUs();
        if (deadlineUs && now >= *deadlineUs) return;
        std::optional<std::int64_t> wakeUs = deadlineUs;
        if (const auto escape = parser_.deadline()) {
            const std::int64_t escapeUs = *escape * 1000;
            wakeUs = wakeUs ? std::min(*wakeUs, escapeUs) : escapeUs;
        }
        const int timeoutMs =
            wakeUs ? static_cast<int>(std::clamp<std::int64_t>((*wakeUs - now + 999) / 1000, 0, 60'000)) : -1;
        pollfd fds[2] = {{input_, POLLIN, 0}, {gWakeRead, POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeoutMs);
        if (ready < 0 && errno != EINTR) throw TerminalSignal{SIGHUP};
        if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) throw TerminalSignal{SIGHUP};
    }
}

Key TerminalPlatform::pollKey() {
    serviceSignals();
    readInput();
    if (!keyReady()) return {};
    Key key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

Key TerminalPlatform::waitKey() {
    waitUntil(std::nullopt, true);
    Key key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

void TerminalPlatform::beep() {
    const std::int64_t start = nowUs();
    writeAll("\a");
    waitUntil(start + kBeepUs, false);
}

std::string TerminalPlatform::today() { return systemToday(); }

void TerminalPlatform::pause(int steps) {
    if (steps <= 0) return;
    // The pauses of one chart run on one timeline, so a sleep that ran long
    // is made up by the next ones.
    const std::int64_t now = nowUs();
    if (pauseDeadlineUs_ < now - kPauseCatchUpUs) pauseDeadlineUs_ = now;
    pauseDeadlineUs_ += steps * kPauseStepUs;
    waitUntil(pauseDeadlineUs_, false);
}

}  // namespace zorb
