/*
 * Runs the program as a chain of screens: each handler returns the next screen instead of calling
 * it, so the call depth does not grow with the session. The loop has no exit of its own and ends
 * only when a handler throws, as runQuit does with EndRequest.
 */
#include "screens/Screens.hpp"

namespace zorb {

void runScreens(Context& ctx, Next next) {
    for (;;) {
        switch (next.screen) {
            case Screen::MainFull: next = runMainScreen(ctx, true); break;
            case Screen::MainRefresh: next = runMainScreen(ctx, false); break;
            case Screen::OwnLocator: next = runOwnLocatorChange(ctx); break;
            case Screen::Calendar: next = runCalendar(ctx); break;
            case Screen::CalendarReturn: next = runCalendarReturn(ctx); break;
            // The only screen that takes the month from next.
            case Screen::ShowerList: next = runShowerList(ctx, next.month); break;
            case Screen::PartnerFull: next = runPartnerEntry(ctx, true); break;
            case Screen::PartnerField: next = runPartnerEntry(ctx, false); break;
            case Screen::PathCheck: next = runPathCheck(ctx); break;
            case Screen::Prediction: next = runPrediction(ctx); break;
            case Screen::Quit: next = runQuit(ctx); break;
        }
    }
}

}  // namespace zorb
