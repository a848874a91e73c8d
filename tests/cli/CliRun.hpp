#pragma once
// Runs `zorb forecast` and `zorb sked` in-process at a fixed instant and
// keeps what they wrote.

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Commands.hpp"

namespace zorb::test {

struct CliRun {
    int status = -1;
    std::string out, err;

    std::vector<std::string> outLines() const {
        std::vector<std::string> result;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) result.push_back(line);
        return result;
    }
};

// 2026-01-04 12:00 UTC unless said otherwise.
inline CliRun runCli(const std::vector<std::string>& arguments, const std::string& settingsFile = "no-such-USER.DAT",
                     std::chrono::sys_seconds now = std::chrono::sys_days{std::chrono::year{2026} / 1 / 4} +
                                                    std::chrono::hours{12}) {
    std::ostringstream out, err;
    CliRun run;
    run.status = cli::runForecastCommands(arguments, out, err, now, settingsFile).value_or(-1);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// Columns of a UTF-8 line (each code point one).
inline std::size_t columnsOf(const std::string& line) {
    std::size_t n = 0;
    for (unsigned char c : line)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace zorb::test
