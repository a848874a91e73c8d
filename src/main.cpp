// zorb: the interactive program on the terminal, or with arguments the
// command line (--help, --version, plan).

#include <cstdio>
#include <cstring>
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

// The interactive program. Whatever ends it, the terminal is given back
// first, and only then does a message go to standard error.
int runInteractive(const zorb::TerminalSetup& setup) {
    std::optional<int> endingSignal;
    std::string message;
    int status = 0;
    try {
        zorb::TerminalPlatform platform(STDIN_FILENO, STDOUT_FILENO, setup);
        try {
            zorb::Console console(platform);
            status = zorb::runProgram(platform, console, zorb::kSettingsFileName);
        } catch (const zorb::TerminalSignal& signal) {
            endingSignal = signal.number;
            status = 128 + signal.number;
        } catch (const zorb::TerminalUnusable& e) {
            message = e.what();
            status = 2;
        } catch (const std::exception& e) {
            message = e.what();
            status = 1;
        }
        if (const int error = platform.restore()) {
            std::fprintf(stderr, "zorb: cannot give the terminal its settings back: %s\n", std::strerror(error));
            if (status == 0) status = 1;
        }
        if (!endingSignal) endingSignal = platform.unhandledSignal();
    } catch (const zorb::TerminalUnusable& e) {
        message = e.what();
        status = 2;
    }
    if (!message.empty()) std::fprintf(stderr, "zorb: %s\n", message.c_str());
    // End the way the signal would have.
    if (endingSignal) zorb::endBySignal(*endingSignal);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // The command line needs no terminal, so it works in pipes and scripts.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    zorb::CheckedOutput output(STDOUT_FILENO);
    std::ostream out(&output);
    if (auto status = zorb::cli::runForecastCommands(arguments, out, std::cerr, zorb::utcNow(), zorb::kSettingsFileName,
                                                             ::isatty(STDOUT_FILENO) == 1))
        return zorb::finishCommand(output, std::cerr, *status);
    if (auto status = zorb::runCommandLine(arguments, out, std::cerr, zorb::systemToday(), zorb::kSettingsFileName))
        return zorb::finishCommand(output, std::cerr, *status);
    if (!zorb::haveTerminal(STDIN_FILENO, STDOUT_FILENO)) {
        std::fprintf(stderr, "zorb: the interactive program needs a terminal\n");
        return 2;
    }
    const auto environment = zorb::TerminalEnvironment::fromProcess();
    const auto description = zorb::describeTerminal(environment.term);
    if (const auto refusal = zorb::refusalOf(environment, description)) {
        std::fprintf(stderr, "zorb: %s\n", refusal->c_str());
        return 2;
    }
    return runInteractive(zorb::setUpTerminal(environment, description));
}
