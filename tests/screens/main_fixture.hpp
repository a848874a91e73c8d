#pragma once
// A screen run on its own: the headless console and a settings file in a
// temporary folder, with the program state a start-up would have left.

#include <optional>
#include <string>
#include <vector>

#include "catalogue/Dates.hpp"
#include "screens/Screens.hpp"
#include "shell/Failure.hpp"
#include "shell/Headless.hpp"
#include "screens/ProgramState.hpp"
#include "../support/HeadlessRun.hpp"

namespace zorb::test {

inline std::string userDat(const std::string& callsign, const std::string& locator, const std::string& date) {
    return callsign + "\r\n" + locator + "\r\n" + date + "\r\n";
}

struct ScreenBench {
    explicit ScreenBench(const std::string& today, StationSettings settings = {"NOCALL", "FN31PR", "01-01-1996"})
        : run(today), ctx{run.console(), run.platform(), state, run.settingsFile()} {
        run.console().setColor(7, 1);
        state.currentMonthName = monthName(monthOf(today));
        state.settings = std::move(settings);
    }

    // Runs a screen with the keys given; nullopt when it was still waiting.
    template <typename Screen>
    std::optional<Next> with(const std::vector<Key>& keys, Screen screen) {
        run.keys(keys);
        try {
            return screen(ctx);
        } catch (const KeysExhausted&) {
            return std::nullopt;
        }
    }

    const Page& page() { return run.console().page(); }

    HeadlessRun run;
    ProgramState state;
    Context ctx;
};

}  // namespace zorb::test
