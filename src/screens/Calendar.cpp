// The year calendar: twelve months over the right-hand panel of the main
// screen; a month's letter opens its list, Q or ESC goes back to the main
// screen.
#include <string>

#include "catalogue/Dates.hpp"
#include "screens/Layout.hpp"
#include "screens/Screens.hpp"
#include "shell/Drawing.hpp"
#include "station/Settings.hpp"

namespace zorb {

namespace {

constexpr int kMonthColumn = 56;

// Month 1 to 12 for "A" to "L" in either case, else 0.
int monthOfKey(const Key& key) {
    const int code = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
    if (code >= 'A' && code <= 'L') return code - 64;
    if (code >= 'a' && code <= 'l') return code - 96;
    return 0;
}

}  // namespace

Next runCalendar(Context& ctx) {
    Console& console = ctx.console;
    // Blanks the panel between the frame lines, the divider of row 8 too.
    const std::string side = ruledLine(kPanelDivider, 80, "│", " ", "│");
    for (int row = 3; row <= 19; ++row) printAt(console, row, kPanelDivider, side);
    printAt(console, 4, 50, "The MS-calender of the year");
    for (int month = 1; month <= 12; ++month) {
        const std::string letter(1, static_cast<char>('A' + month - 1));
        printAt(console, 5 + month, kMonthColumn, "[" + letter + "]   " + monthName(month));
    }
    printAt(console, 19, kMonthColumn, "[Q]   Quit");

    for (;;) {
        const Key key = console.waitKey();
        if (key == "q" || key == "Q" || key == kEscape) return {Screen::CalendarReturn, 0};
        if (const int month = monthOfKey(key)) return {Screen::ShowerList, month};
    }
}

// The steps of the start-up after the built-in tables, and no others: the
// state is not cleared and the tables are not loaded again.
Next runCalendarReturn(Context& ctx) {
    ctx.state.currentMonthName = monthName(monthOf(ctx.platform.today()));
    ctx.state.settings = loadSettings(ctx.settingsFile);
    return {Screen::MainFull, 0};
}

}  // namespace zorb
