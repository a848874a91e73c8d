// Runs a full-screen program on an 80 x 25 pseudo-terminal and measures it
// from the outside, for tools/measure. Output is "name=value" lines.
//
//   pty_probe first-page RUNS FOLDER -- PROGRAM [ARGS...]
//       Time from launch to the last byte of the first page: the program's
//       output is read until it has been quiet for 300 ms, and the clock stops
//       at the arrival of the last byte before that quiet. Repeated RUNS
//       times; prints the median, the fastest and the slowest, in ms.
//   pty_probe idle SECONDS FOLDER -- PROGRAM [ARGS...]
//       Waits for the first page, then lets the program wait for a key for
//       SECONDS and prints the CPU time it used meanwhile: utime + stime from
//       /proc/PID/stat (clock ticks) and the scheduler's run time from
//       /proc/PID/schedstat (ns), and the bytes it wrote meanwhile.
//   pty_probe road FOLDER KEYS -- PROGRAM [ARGS...]
//       Waits for the first page, types KEYS one at a time (each after the
//       output of the one before has gone quiet for 150 ms), then waits for
//       the program's end. Prints every byte count written to the terminal,
//       the exit status, the peak resident memory (wait4) and whether the
//       output held the text given by --expect TEXT (before FOLDER).
//
// --dump FILE before the mode writes the raw output of the (last) run there.
// FOLDER becomes the program's working directory. TERM is xterm-256color,
// LC_ALL is C.UTF-8 and COLORTERM and ESCDELAY are unset, so every program
// sees the same terminal.

#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// --dump FILE: the raw output of the (last) run, to look at afterwards.
std::string gDumpFile;

void dump(const std::string& output) {
    if (gDumpFile.empty()) return;
    std::ofstream(gDumpFile, std::ios::binary) << output;
}

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

[[noreturn]] void die(const std::string& why) {
    std::fprintf(stderr, "pty_probe: %s\n", why.c_str());
    std::exit(2);
}

class PtyProgram {
public:
    PtyProgram(const std::string& folder, const std::vector<std::string>& argv) {
        start_ = Clock::now();
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ < 0) die(std::string("forkpty: ") + std::strerror(errno));
        if (pid_ == 0) {
            if (::chdir(folder.c_str()) != 0) _exit(126);
            ::setenv("TERM", "xterm-256color", 1);
            ::setenv("LC_ALL", "C.UTF-8", 1);
            ::unsetenv("COLORTERM");
            ::unsetenv("ESCDELAY");
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
            _exit(127);
        }
    }
    ~PtyProgram() {
        if (!reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(master_);
    }
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    pid_t pid() const { return pid_; }
    Clock::time_point started() const { return start_; }
    Clock::time_point lastByte() const { return lastByte_; }
    long bytes() const { return bytes_; }
    bool ended() const { return eof_; }
    const std::string& output() const { return output_; }

    // Reads until nothing has come for `quietMs` (after at least one byte
    // when `needBytes`), or the terminal closes, or `limitMs` passes.
    // Returns false on the limit.
    bool readUntilQuiet(int quietMs, int limitMs, bool needBytes) {
        const auto limit = Clock::now() + std::chrono::milliseconds(limitMs);
        const long before = bytes_;
        auto quietSince = Clock::now();
        while (!eof_) {
            const auto now = Clock::now();
            if (now >= limit) return false;
            if ((!needBytes || bytes_ > before) && msBetween(quietSince, now) >= quietMs) return true;
            const bool waitingForFirst = needBytes && bytes_ == before;
            const double untilQuiet = waitingForFirst ? msBetween(now, limit) : quietMs - msBetween(quietSince, now);
            const int wait = static_cast<int>(std::min(untilQuiet, msBetween(now, limit)) + 1);
            if (readSome(std::max(wait, 1))) quietSince = Clock::now();
        }
        return true;
    }

    // Reads for `ms` whatever comes.
    void readFor(int ms) {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (!eof_) {
            const double left = msBetween(Clock::now(), until);
            if (left <= 0) break;
            readSome(static_cast<int>(left) + 1);
        }
    }

    void type(const std::string& key) {
        if (::write(master_, key.data(), key.size()) != static_cast<ssize_t>(key.size())) die("write to the terminal failed");
    }

    // Waits for the end; returns the exit status (or 128 + signal) and the
    // peak resident set in kB.
    std::pair<int, long> waitForEnd(int limitMs) {
        const auto limit = Clock::now() + std::chrono::milliseconds(limitMs);
        while (!eof_ && Clock::now() < limit) readSome(50);
        int status = 0;
        rusage usage{};
        for (;;) {
            const pid_t done = ::wait4(pid_, &status, WNOHANG, &usage);
            if (done == pid_) break;
            if (Clock::now() >= limit) {
                ::kill(pid_, SIGKILL);
                ::wait4(pid_, &status, 0, &usage);
                break;
            }
            readSome(20);
        }
        reaped_ = true;
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return {code, usage.ru_maxrss};
    }

    void stop() {
        ::kill(pid_, SIGTERM);
        waitForEnd(2000);
    }

private:
    // One read if something comes within `ms`; true when bytes arrived.
    bool readSome(int ms) {
        pollfd fd{master_, POLLIN, 0};
        if (::poll(&fd, 1, ms) <= 0) return false;
        char buffer[65536];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) {
            // EIO: the last holder of the terminal's other side has gone.
            if (n == 0 || errno != EINTR) eof_ = true;
            return false;
        }
        lastByte_ = Clock::now();
        bytes_ += n;
        output_.append(buffer, static_cast<size_t>(n));
        answerQueries();
        return true;
    }

    // A program may ask where the cursor is; answer as a terminal would
    // (the answer is not counted as output).
    void answerQueries() {
        for (;;) {
            const size_t at = output_.find("\x1b[6n", scanned_);
            if (at == std::string::npos) break;
            scanned_ = at + 4;
            type("\x1b[1;1R");
        }
        if (output_.size() > 4) scanned_ = std::max(scanned_, output_.size() - 4);
    }

    int master_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
    bool eof_ = false;
    long bytes_ = 0;
    size_t scanned_ = 0;
    std::string output_;
    Clock::time_point start_;
    Clock::time_point lastByte_;
};

struct CpuTime {
    long ticks = 0;   // utime + stime
    long long ns = 0; // scheduler run time
};

CpuTime cpuTime(pid_t pid) {
    CpuTime cpu;
    std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // Fields after the command name, which is in parentheses and may hold blanks.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) die("cannot read /proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    // utime and stime are fields 14 and 15; field 3 is the first after ')'.
    for (int n = 3; n <= 15 && fields >> field; ++n) {
        if (n == 14 || n == 15) cpu.ticks += std::stol(field);
    }
    std::ifstream schedFile("/proc/" + std::to_string(pid) + "/schedstat");
    schedFile >> cpu.ns;
    return cpu;
}

std::vector<std::string> programAfterDashes(int argc, char** argv, int from) {
    std::vector<std::string> program;
    bool seen = false;
    for (int i = from; i < argc; ++i) {
        if (!seen && std::strcmp(argv[i], "--") == 0) seen = true;
        else if (seen) program.emplace_back(argv[i]);
    }
    if (program.empty()) die("no program after --");
    return program;
}

int firstPage(int runs, const std::string& folder, const std::vector<std::string>& program) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        PtyProgram p(folder, program);
        if (!p.readUntilQuiet(300, 10000, true)) die("no quiet first page within 10 s");
        if (p.ended()) die("the program ended before showing a page");
        times.push_back(msBetween(p.started(), p.lastByte()));
        dump(p.output());
        p.stop();
    }
    std::sort(times.begin(), times.end());
    std::printf("median_ms=%.3f\nmin_ms=%.3f\nmax_ms=%.3f\nruns=%d\n", times[times.size() / 2], times.front(),
                times.back(), runs);
    return 0;
}

int idle(int seconds, const std::string& folder, const std::vector<std::string>& program) {
    PtyProgram p(folder, program);
    if (!p.readUntilQuiet(300, 10000, true) || p.ended()) die("no first page");
    const CpuTime before = cpuTime(p.pid());
    const long bytesBefore = p.bytes();
    p.readFor(seconds * 1000);
    if (p.ended()) die("the program ended while waiting for a key");
    const CpuTime after = cpuTime(p.pid());
    const long tick = ::sysconf(_SC_CLK_TCK);
    std::printf("seconds=%d\ncpu_ticks=%ld\ncpu_ms=%.3f\ntick_ms=%.3f\nsched_ms=%.3f\nbytes_while_waiting=%ld\n",
                seconds, after.ticks - before.ticks, (after.ticks - before.ticks) * 1000.0 / tick, 1000.0 / tick,
                (after.ns - before.ns) / 1e6, p.bytes() - bytesBefore);
    p.stop();
    return 0;
}

int road(const std::string& expect, const std::string& folder, const std::string& keys,
         const std::vector<std::string>& program) {
    PtyProgram p(folder, program);
    if (!p.readUntilQuiet(300, 10000, true) || p.ended()) die("no first page");
    const long firstPageBytes = p.bytes();
    for (char key : keys) {
        if (p.ended()) break;
        p.type(std::string(1, key));
        if (!p.readUntilQuiet(150, 10000, false)) die("no quiet after a key");
    }
    const auto [status, maxRssKb] = p.waitForEnd(5000);
    dump(p.output());
    std::printf("bytes=%ld\nfirst_page_bytes=%ld\nstatus=%d\nmax_rss_kb=%ld\nexpected_text_seen=%d\n", p.bytes(),
                firstPageBytes, status, maxRssKb,
                expect.empty() || p.output().find(expect) != std::string::npos ? 1 : 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 3 && std::strcmp(argv[1], "--dump") == 0) {
        gDumpFile = argv[2];
        argv += 2;
        argc -= 2;
    }
    if (argc < 2) die("usage: pty_probe [--dump FILE] first-page|idle|road ...");
    const std::string mode = argv[1];
    if (mode == "first-page" && argc > 4) return firstPage(std::atoi(argv[2]), argv[3], programAfterDashes(argc, argv, 4));
    if (mode == "idle" && argc > 4) return idle(std::atoi(argv[2]), argv[3], programAfterDashes(argc, argv, 4));
    if (mode == "road") {
        int i = 2;
        std::string expect;
        if (i + 1 < argc && std::strcmp(argv[i], "--expect") == 0) {
            expect = argv[i + 1];
            i += 2;
        }
        if (i + 1 < argc) return road(expect, argv[i], argv[i + 1], programAfterDashes(argc, argv, i + 2));
    }
    die("usage: pty_probe [--dump FILE] first-page RUNS FOLDER -- PROGRAM | idle SECONDS FOLDER -- PROGRAM | "
        "road [--expect TEXT] FOLDER KEYS -- PROGRAM");
}
