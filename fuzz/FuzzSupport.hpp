#pragma once
// What both fuzz targets share: a headless run of the whole program on the
// tests' screen rig that ends where the keys run out, and the checks that
// every page the program can leave behind must pass.

#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "shell/Console.hpp"
#include "shell/Failure.hpp"
#include "shell/Headless.hpp"
#include "support/ScreenRig.hpp"

namespace zorb::fuzz {

// Prints what went wrong and aborts, so that libFuzzer keeps the input.
[[noreturn]] inline void violation(const std::string& what, const Console* console = nullptr) {
    std::fprintf(stderr, "\n*** %s\n", what.c_str());
    if (console) std::fprintf(stderr, "%s", pageText(console->page()).c_str());
    std::fflush(stderr);
    std::abort();
}

// Runs the program from launch on the rig (its own scratch folder holds
// USER.DAT). Returns its exit status, or nullopt when it was still waiting
// for a key when the script ran out. Anything else that leaves the program
// loop is a fault.
inline std::optional<int> runHeadless(test::ScreenRig& rig) {
    const Console* console = &rig.console;
    try {
        return rig.run();
    } catch (const RuntimeFailure& failure) {
        violation("run-time failure " + std::to_string(failure.number()) + " escaped the program loop", console);
    } catch (const RestartRequest&) {
        violation("a restart escaped the program loop", console);
    } catch (const EndRequest&) {
        violation("an end request escaped the program loop", console);
    } catch (const std::exception& e) {
        violation(std::string("exception escaped the program: ") + e.what(), console);
    } catch (...) {
        violation("unknown exception escaped the program", console);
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
