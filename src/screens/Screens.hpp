#pragma once
// The screens. Each draws, waits for keys and returns the next screen to
// run; the hand-overs that never return (restart, failure, end) are raised.

#include <string_view>

#include "screens/ProgramState.hpp"

namespace zorb {

enum class Screen {
    MainFull,         // full drawing of the main screen, then its key loop
    MainRefresh,      // panel refresh after the own-locator change
    OwnLocator,       // own-locator editor, save, then MainRefresh
    Calendar,         // year calendar over the right-hand panel
    CalendarReturn,   // month name and settings again, then MainFull
    ShowerList,       // page 1 of the list for Next::month
    PartnerFull,      // partner-locator editor with its prompts
    PartnerField,     // partner-locator field entry alone
    PathCheck,        // same-locator test, path, range check and boxes
    Prediction,       // waiting notice, profile, charts
    Quit,             // farewell, save, end
};

struct Next {
    Screen screen = Screen::MainFull;
    int month = 0;  // for ShowerList
};

Next runMainScreen(Context& ctx, bool fullDrawing);
Next runOwnLocatorChange(Context& ctx);
Next runCalendar(Context& ctx);
Next runCalendarReturn(Context& ctx);
Next runShowerList(Context& ctx, int month);
Next runPartnerEntry(Context& ctx, bool fullEntry);
Next runPathCheck(Context& ctx);
Next runPrediction(Context& ctx);
Next runQuit(Context& ctx);

// The range check of a computed path: true when the prediction goes on
// (in range, or a short path confirmed in its warning box), false when the
// program is to restart.
bool confirmPathRange(Console& console, const PathGeometry& path, std::string_view ownLocator,
                      std::string_view partnerLocator);

// Rows 8 to 18 of the prediction screen: the empty chart, and the chart of
// one direction with its title and bars.
void drawChartBackground(Console& console);
void drawChart(Console& console, const ReflectionProfile& profile, std::string_view partnerLocator,
               ProfileDirection direction);

// Runs screens from `first` until one raises a hand-over.
[[noreturn]] void runScreens(Context& ctx, Next first);

}  // namespace zorb
