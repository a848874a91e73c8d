// zorb: the interactive program on the terminal, or with arguments the
// command line (--help, --version, plan).

#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/CheckedOutput.hpp"
#include "base/Clock.hpp"
#include "cli/Commands.hpp"
#include "plan/Plan.hpp"
#include "shell/Console.hpp"
#include "program/Program.hpp"
#include "station/Settings.hpp"
#include "terminal/Terminal.hpp"

namespace {

int runInteractive() {
    // The platform is the terminal's guard: leaving this scope in any way
    // gives the terminal back as it was found.
    zorb::TerminalPlatform platform(STDIN_FILENO, STDOUT_FILENO, zorb::TerminalEnvironment::fromProcess());
    zorb::Console console(platform);
    return zorb::runProgram(platform, console, zorb::kSettingsFileName);
}

}  // namespace

int main(int argc, char** argv) {
    // The command line needs no terminal, so it works in pipes and scripts.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    zorb::CheckedOutput output(STDOUT_FILENO);
    std::ostream out(&output);
    if (auto status = zorb::cli::runForecastCommands(arguments, out, std::cerr, zorb::utcNow(), zorb::kSettingsFileName))
        return zorb::finishCommand(output, std::cerr, *status);
    if (auto status = zorb::runCommandLine(arguments, out, std::cerr, zorb::systemToday(), zorb::kSettingsFileName))
        return zorb::finishCommand(output, std::cerr, *status);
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
