#pragma once
// What both fuzz targets share: one scratch folder per process for USER.DAT,
// a headless run of the whole program that ends where the keys run out, and
// the checks that every page the program can leave behind must pass.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include "shell/Console.hpp"
#include "shell/Failure.hpp"
#include "shell/Headless.hpp"
#include "program/Program.hpp"

namespace zorb::fuzz {

// Prints what went wrong and aborts, so that libFuzzer keeps the input.
[[noreturn]] inline void violation(const std::string& what, const Console* console = nullptr) {
    std::fprintf(stderr, "\n*** %s\n", what.c_str());
    if (console) std::fprintf(stderr, "%s", pageText(console->page()).c_str());
    std::fflush(stderr);
    std::abort();
}

// The process's scratch folder, made on first use and removed at exit. The
// settings file path is handed to the program; nothing changes directory.
class ScratchFolder {
public:
    static ScratchFolder& instance() {
        static ScratchFolder folder;
        return folder;
    }
    std::filesystem::path settingsFile() const { return path_ / "USER.DAT"; }

    void writeSettings(std::string_view bytes) const {
        std::ofstream out(settingsFile(), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) violation("cannot write the scratch settings file");
    }
    void removeSettings() const {
        std::error_code ignored;
        std::filesystem::remove(settingsFile(), ignored);
    }
    std::optional<std::string> settingsBytes() const {
        std::ifstream in(settingsFile(), std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

private:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zorb-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) violation("cannot make a scratch folder");
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::filesystem::path path_;
};

// Runs the program from launch. Returns its exit status, or nullopt when it
// was still waiting for a key when the script ran out. Anything else that
// leaves the program loop is a fault.
inline std::optional<int> runHeadless(HeadlessPlatform& platform, Console& console) {
    try {
        return runProgram(platform, console, ScratchFolder::instance().settingsFile());
    } catch (const KeysExhausted&) {
        return std::nullopt;
    } catch (const RuntimeFailure& failure) {
        violation("run-time failure " + std::to_string(failure.number()) + " escaped the program loop", &console);
    } catch (const RestartRequest&) {
        violation("a restart escaped the program loop", &console);
    } catch (const EndRequest&) {
        violation("an end request escaped the program loop", &console);
    } catch (const std::exception& e) {
        violation(std::string("exception escaped the program: ") + e.what(), &console);
    } catch (...) {
        violation("unknown exception escaped the program", &console);
    }
}

// PC codes of row `row`, columns first..last.
inline std::string rowCodes(const Page& page, int row, int first, int last) {
    std::string codes;
    for (int c = first; c <= last; ++c) codes += static_cast<char>(page.at(row, c).ch);
    return codes;
}

// A page the program can leave behind: row 25 never written, the cursor on
// the screen, and the last page shown being the one the console holds (every
// wait and every end shows the page first).
inline void checkPossibleState(const HeadlessPlatform& platform, const Console& console) {
    if (rowCodes(console.page(), 25, 1, 80) != std::string(80, ' ')) violation("row 25 was written", &console);
    if (console.row() < 1 || console.row() > 25 || console.column() < 1 || console.column() > 80)
        violation("cursor off the screen at row " + std::to_string(console.row()) + ", column " +
                      std::to_string(console.column()),
                  &console);
    if (platform.presents() == 0) violation("the program ended without showing a page", &console);
    if (!(platform.page() == console.page())) violation("the page last shown differs from the console's page", &console);
    if (platform.cursorRow() != console.row() || platform.cursorColumn() != console.column())
        violation("the cursor last shown differs from the console's cursor", &console);
}

// The registration page as it waits for the first key.
inline bool showsRegistration(const Console& console) {
    const Page& page = console.page();
    return rowCodes(page, 2, 1, 27) == "THE ORBITRACE TIMING ORACLE" &&
           rowCodes(page, 15, 1, 29) == "     Hit any key to continue " && console.row() == 15 &&
           console.column() == 30;
}

}  // namespace zorb::fuzz
