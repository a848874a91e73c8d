// The normal end: farewell, the settings saved with today's date, and the
// page left on the screen.
#include "screens/Screens.hpp"
#include "shell/Drawing.hpp"
#include "shell/Failure.hpp"
#include "station/Settings.hpp"

namespace zorb {

Next runQuit(Context& ctx) {
    Console& console = ctx.console;
    console.clear();
    printAt(console, 8, 1, "73 es mni DX de KORVEN");
    // The main screen has already made the last-quit date today's.
    saveSettings(ctx.state.settings, ctx.settingsFile);
    throw EndRequest{};
}

}  // namespace zorb
