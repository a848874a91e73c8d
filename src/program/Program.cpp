/*
 * Runs start-up and screens in an endless loop steered by exceptions: a restart request begins
 * again with fresh state, an end request returns 0, and a runtime failure sends the next pass to
 * the registration. A failure that cannot take that way prints an error line and returns 1.
 */
#include "program/Program.hpp"

#include <string>

#include "catalogue/Catalogue.hpp"
#include "catalogue/Dates.hpp"
#include "screens/Screens.hpp"
#include "shell/Failure.hpp"
#include "screens/ProgramState.hpp"
#include "station/Registration.hpp"
#include "station/Settings.hpp"

namespace zorb {

namespace {

// Steps 1 to 10 of the start-up; step 11 hands over to the screens.
void startUp(Context& ctx) {
    ctx.console.clear();
    ctx.state = ProgramState{};
    // Row 25 carries no status line; the clear has blanked it.
    ctx.console.setColor(7, 1);
    // Set after the reset, which would overwrite the flag, and before the loads below, so that a
    // failure in them can lead to the registration.
    ctx.state.failurePathArmed = true;
    static_cast<StartupTables&>(ctx.state) = loadStartupTables();
    ctx.state.currentMonthName = monthName(monthOf(ctx.platform.today()));
    ctx.state.settings = loadSettings(ctx.settingsFile);
}

int endOnFailure(Console& console, const RuntimeFailure& failure) {
    console.setColor(7, 0);
    console.newLine();
    console.print("Error " + std::to_string(failure.number()) + " at pgm-ctr: " + std::to_string(failure.place()));
    console.present(true);
    return 1;
}

}  // namespace

int runProgram(Platform& platform, Console& console, const std::filesystem::path& settingsFile) {
    ProgramState state;
    Context ctx{console, platform, state, settingsFile};
    bool registrationNext = false;
    for (;;) {
        try {
            if (registrationNext) {
                // Reset before the call, so a restart request thrown by the registration leads to
                // start-up and not back here.
                registrationNext = false;
                runRegistration(console, state.settings, settingsFile);
                // Cleared only once the registration has returned: a failure inside it still finds
                // the flag set and ends the program instead of looping.
                state.failurePathRunning = false;
                continue;  // restartProgram
            }
            startUp(ctx);
            runScreens(ctx, Next{Screen::MainFull, 0});
        } catch (const RestartRequest&) {
            continue;
        } catch (const EndRequest&) {
            console.present(true);
            return 0;
        } catch (const RuntimeFailure& failure) {
            if (!state.failurePathArmed || state.failurePathRunning) return endOnFailure(console, failure);
            state.failurePathRunning = true;
            registrationNext = true;
        }
    }
}

}  // namespace zorb
