#pragma once
// Runs the command line in-process and keeps what it wrote; sets TZ for the
// length of a test and puts it back.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "plan/Plan.hpp"

namespace zorb::test {

struct PlanRun {
    std::optional<int> status;
    std::string out;
    std::string err;

    std::vector<std::string> outLines() const { return lines(out); }
    std::vector<std::string> errLines() const { return lines(err); }

    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> result;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) result.push_back(line);
        return result;
    }
};

// today is mm-dd-yyyy, as the system clock gives it.
inline PlanRun runZorb(const std::vector<std::string>& arguments, const std::string& settingsFile = "no-such-USER.DAT",
                       const std::string& today = "07-01-1996") {
    std::ostringstream out, err;
    PlanRun run;
    run.status = runCommandLine(arguments, out, err, today, settingsFile);
    run.out = out.str();
    run.err = err.str();
    return run;
}

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) saved_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone() {
        if (saved_)
            ::setenv("TZ", saved_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> saved_;
};

inline constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

}  // namespace zorb::test
