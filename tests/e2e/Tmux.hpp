#pragma once
// The program in a real terminal: a detached tmux server of its own runs one
// pane in a fresh folder; a test types with send-keys and reads the pane
// back, as text and as cells with their colours.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/TempFolder.hpp"

namespace zorb::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Output of a shell command, and its exit status.
inline std::pair<std::string, int> capture(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {"", -1};
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

inline bool haveTmux() { return capture("command -v tmux >/dev/null 2>&1").second == 0; }

// The date library of Debian's faketime, loaded straight into the program:
// the faketime wrapper would stand between the shell and the program, turn
// a signal's end into status 1 and write its own notice into the pane.
// The dynamic loader fills in $LIB for the machine's library folder.
inline const char* const kFaketimeLibrary = "/usr/$LIB/faketime/libfaketime.so.1";

// The environment that gives a process the given day (yyyy-mm-dd) at noon
// UTC, the clock running on from there; the monotonic clock, which the
// terminal layer times keys and pauses with, stays the real one. Under
// AddressSanitizer the preloaded library must not stop the run.
inline std::string fakeDayEnvironment(const std::string& day) {
    return "TZ=UTC FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD=" + quoted(kFaketimeLibrary) + " FAKETIME=" +
           quoted("@" + day + " 12:00:00") + " ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\"";
}

inline bool haveFaketime() {
    return capture("env " + fakeDayEnvironment("1996-03-07") + " date +%F 2>/dev/null").first == "1996-03-07\n";
}

// Contents of a file the pane's script writes; empty until it exists.
inline std::string readFile(const fs::path& path) { return test::readFile(path).value_or(""); }

inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The characters of a UTF-8 line, one string each: one per cell, since every
// glyph of the code page is one cell wide.
inline std::vector<std::string> glyphsOf(const std::string& line) {
    std::vector<std::string> glyphs;
    for (size_t i = 0; i < line.size();) {
        const auto lead = static_cast<unsigned char>(line[i]);
        size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        length = std::min(length, line.size() - i);
        glyphs.push_back(line.substr(i, length));
        i += length;
    }
    return glyphs;
}

// One cell as the terminal shows it, colours in the PC's numbering (-1 for
// the terminal's default colour).
struct PaneCell {
    std::string glyph = " ";
    int foreground = -1;
    int background = -1;
    bool blink = false;
    bool operator==(const PaneCell&) const = default;

    // The attribute as the golden pictures name it: "7 on 1", "0 on 1 blink".
    std::string attribute() const {
        auto colour = [](int c) { return c < 0 ? std::string("default") : std::to_string(c); };
        return colour(foreground) + " on " + colour(background) + (blink ? " blink" : "");
    }
};

using PaneScreen = std::vector<std::vector<PaneCell>>;

// capture-pane -e output to cells. tmux writes only the changes of the
// style, across line ends too, so the whole capture is read in one pass.
inline PaneScreen parseStyledCapture(const std::string& bytes) {
    // ANSI numbers the colours red-first, the PC blue-first; the swap is
    // its own inverse.
    static constexpr std::array<int, 8> kPcOfAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
    PaneScreen screen(1);
    PaneCell style;
    for (size_t i = 0; i < bytes.size();) {
        const char c = bytes[i];
        if (c == '\n') {
            screen.emplace_back();
            ++i;
            continue;
        }
        if (c == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            size_t end = i + 2;
            while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
            if (end < bytes.size() && bytes[end] == 'm') {
                std::vector<int> numbers;
                std::istringstream in(bytes.substr(i + 2, end - i - 2));
                for (std::string part; std::getline(in, part, ';');) numbers.push_back(part.empty() ? 0 : std::stoi(part));
                if (numbers.empty()) numbers.push_back(0);
                for (size_t k = 0; k < numbers.size(); ++k) {
                    const int n = numbers[k];
                    if (n == 0) style = PaneCell{};
                    else if (n == 5) style.blink = true;
                    else if (n == 25) style.blink = false;
                    else if (n >= 30 && n <= 37) style.foreground = kPcOfAnsi[static_cast<size_t>(n - 30)];
                    else if (n >= 90 && n <= 97) style.foreground = 8 + kPcOfAnsi[static_cast<size_t>(n - 90)];
                    else if (n == 39) style.foreground = -1;
                    else if (n >= 40 && n <= 47) style.background = kPcOfAnsi[static_cast<size_t>(n - 40)];
                    else if (n == 49) style.background = -1;
                    else if ((n == 38 || n == 48) && k + 2 < numbers.size() && numbers[k + 1] == 5) {
                        // A 256-colour index: the first sixteen are the PC's.
                        const int index = numbers[k + 2];
                        const int pc = index < 16 ? (index & 8) + kPcOfAnsi[static_cast<size_t>(index & 7)] : 100 + index;
                        (n == 38 ? style.foreground : style.background) = pc;
                        k += 2;
                    } else if ((n == 38 || n == 48) && k + 1 < numbers.size() && numbers[k + 1] == 2) {
                        // A direct colour names no PC colour; its numbers are
                        // no attributes of their own.
                        (n == 38 ? style.foreground : style.background) = 1000;
                        k += 4;
                    }
                }
            }
            i = end + 1;
            continue;
        }
        const auto lead = static_cast<unsigned char>(c);
        size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        length = std::min(length, bytes.size() - i);
        PaneCell cell = style;
        cell.glyph = bytes.substr(i, length);
        screen.back().push_back(cell);
        i += length;
    }
    if (screen.back().empty()) screen.pop_back();
    return screen;
}

// A golden picture of tests/golden: 25 lines of text, then a line of
// attribute letters for each, then the legend of the letters.
struct GoldenPage {
    std::vector<std::string> text;
    std::vector<std::string> letters;
    std::map<char, std::string> legend;

    static GoldenPage load(const std::string& name) {
        const auto lines = linesOf(readFile(fs::path(ZORB_SOURCE_DIR) / "tests" / "golden" / (name + ".txt")));
        GoldenPage page;
        if (lines.size() < 51) return page;
        page.text.assign(lines.begin(), lines.begin() + 25);
        page.letters.assign(lines.begin() + 26, lines.begin() + 51);
        for (size_t k = 51; k < lines.size(); ++k)
            if (lines[k].size() > 4) page.legend[lines[k][0]] = lines[k].substr(4);
        return page;
    }
};

// One tmux server of its own, one pane of 80 columns running a shell script
// in a temporary folder. The standard script records the terminal's mode
// before and after the program, the program's pid and its exit status.
class Pane {
public:
    explicit Pane(const std::string& userDat = "") : Pane(userDat, standardScript()) {}
    Pane(const std::string& userDat, const std::string& script, int rows = 25) {
        static std::atomic<int> counter{0};
        const std::string id = std::to_string(::getpid()) + "-" + std::to_string(counter++);
        socket_ = "zorb-e2e-" + id;
        folder_ = folderOwner_.path();
        if (!userDat.empty()) writeSettings(userDat);
        // Under sh, which, unlike bash, adds no report of a child's signal
        // to the page the program leaves.
        tmux("-f /dev/null new-session -d -x 80 -y " + std::to_string(rows) + " -c " + quoted(folder_.string()) +
             " " + quoted("exec sh -c " + quoted(script)));
        // The program's ESC must not wait on tmux's own escape delay.
        tmux("set -g escape-time 10");
        socketPath_ = tmux("display -p '#{socket_path}'");
        if (!socketPath_.empty() && socketPath_.back() == '\n') socketPath_.pop_back();
    }
    ~Pane() {
        tmux("kill-server");
        std::error_code ignored;
        // tmux leaves its socket file behind.
        if (!socketPath_.empty()) fs::remove(socketPath_, ignored);
    }
    Pane(const Pane&) = delete;
    Pane& operator=(const Pane&) = delete;

    // day: yyyy-mm-dd for a program that sees that date, empty for the real one.
    static std::string programEnvironment(const std::string& day = "") {
        std::string env = "env -u NO_COLOR -u COLORTERM TERM=xterm-256color";
        if (!day.empty()) {
            // Appended, not "literal" + string&&, which GCC 12 misreads at -O3.
            env += ' ';
            env += fakeDayEnvironment(day);
        }
        return env;
    }
    static std::string programCommand() { return programEnvironment() + " " + quoted(ZORB_BINARY); }
    static std::string standardScript(const std::string& day = "") {
        // The script's shell lives through a Ctrl-C meant for the program
        // (a trap, not an ignore, which the program would inherit).
        return "trap : INT; ulimit -c 0; stty -a > before.txt; " + programEnvironment(day) +
               " sh -c 'echo $$ > pid.txt; exec \"$0\" \"$@\"' " + quoted(ZORB_BINARY) +
               "; status=$?; stty -a > after.txt; echo $status > status.txt; printf 'exit=%s' $status; sleep 600";
    }

    std::string tmux(const std::string& arguments) const {
        return capture("tmux -L " + socket_ + " " + arguments + " 2>/dev/null").first;
    }
    // The pane's rows as text, without trailing blanks.
    std::vector<std::string> screen() const { return linesOf(tmux("capture-pane -p")); }
    std::string row(int r) const {
        const auto lines = screen();
        return r >= 1 && static_cast<size_t>(r) <= lines.size() ? lines[static_cast<size_t>(r - 1)] : "";
    }
    // The rows with every cell, trailing blanks kept.
    std::vector<std::string> fullScreen() const { return linesOf(tmux("capture-pane -p -N")); }
    // length cells of row r from column c (1-based).
    std::string textAt(int r, int c, size_t length) const {
        const auto lines = fullScreen();
        return r >= 1 && static_cast<size_t>(r) <= lines.size()
                   ? cellsOf(lines[static_cast<size_t>(r - 1)], c, length)
                   : "";
    }
    static std::string cellsOf(const std::string& line, int c, size_t length) {
        const auto glyphs = glyphsOf(line);
        std::string out;
        for (size_t k = static_cast<size_t>(c - 1); k < glyphs.size() && k < static_cast<size_t>(c - 1) + length; ++k)
            out += glyphs[k];
        return out;
    }
    // Every cell with its colours.
    PaneScreen cells() const { return parseStyledCapture(tmux("capture-pane -p -e -N")); }
    PaneCell cellAt(int r, int c) const {
        const PaneScreen all = cells();
        if (r < 1 || static_cast<size_t>(r) > all.size()) return {};
        const auto& line = all[static_cast<size_t>(r - 1)];
        return c >= 1 && static_cast<size_t>(c) <= line.size() ? line[static_cast<size_t>(c - 1)] : PaneCell{};
    }

    void keys(const std::string& arguments) const { tmux("send-keys " + arguments); }
    void text(const std::string& literal) const { tmux("send-keys -l " + quoted(literal)); }
    // ESC alone: a pause after it, so the terminal does not read it together
    // with the next key as one sequence.
    void escape() const {
        keys("Escape");
        std::this_thread::sleep_for(60ms);
    }

    bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5000ms) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (condition()) return true;
            std::this_thread::sleep_for(20ms);
        }
        return condition();
    }
    bool waitForRow(int r, const std::string& prefix) const {
        return waitFor([&] { return row(r).starts_with(prefix); });
    }
    bool waitForText(int r, int c, const std::string& text) const {
        return waitFor([&] { return textAt(r, c, glyphsOf(text).size()) == text; });
    }
    bool waitForExit() const {
        return waitFor([&] { return fs::exists(folder_ / "status.txt") && !readFile(folder_ / "status.txt").empty(); });
    }

    const fs::path& folder() const { return folder_; }
    std::string settings() const { return readFile(folder_ / "USER.DAT"); }
    void writeSettings(const std::string& bytes) const {
        test::writeFile(folder_ / "USER.DAT", bytes);
    }
    int pid() const { return std::stoi(readFile(folder_ / "pid.txt")); }
    int status() const { return std::stoi(readFile(folder_ / "status.txt")); }
    bool modeRestored() const { return readFile(folder_ / "before.txt") == readFile(folder_ / "after.txt"); }
    std::string cursorVisible() const { return tmux("display -p '#{cursor_flag}'"); }

private:
    std::string socket_;
    std::string socketPath_;
    test::TempFolder folderOwner_{"zorb-e2e"};
    fs::path folder_;
};

#define REQUIRE_TMUX() \
    if (!::zorb::e2e::haveTmux()) GTEST_SKIP() << "tmux is not installed"

#define REQUIRE_TMUX_AND_FAKETIME()                                               \
    if (!::zorb::e2e::haveTmux()) GTEST_SKIP() << "tmux is not installed";        \
    if (!::zorb::e2e::haveFaketime()) GTEST_SKIP() << "faketime is not installed"

}  // namespace zorb::e2e
