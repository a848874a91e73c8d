// zorb: starts the interactive program on the terminal.

#include <cstdio>
#include <exception>
#include <optional>

#include <unistd.h>

#include "shell/Console.hpp"
#include "shell/Program.hpp"
#include "terminal/Terminal.hpp"

namespace {

int runInteractive() {
    // The platform is the terminal's guard: leaving this scope in any way
    // gives the terminal back as it was found.
    zorb::TerminalPlatform platform(STDIN_FILENO, STDOUT_FILENO, zorb::TerminalEnvironment::fromProcess());
    zorb::Console console(platform);
    return zorb::runProgram(platform, console, "USER.DAT");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        std::fprintf(stderr, "zorb: unknown option %s\n", argv[1]);
        return 2;
    }
    if (!zorb::haveTerminal(STDIN_FILENO, STDOUT_FILENO)) {
        std::fprintf(stderr, "zorb: the interactive program needs a terminal\n");
        return 2;
    }
    std::optional<int> endingSignal;
    try {
        return runInteractive();
    } catch (const zorb::TerminalSignal& signal) {
        endingSignal = signal.number;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zorb: %s\n", e.what());
        return 1;
    }
    // The terminal is restored by now; end the way the signal would have.
    zorb::endBySignal(*endingSignal);
}
