// Placeholder until this part is built.
#include "screens/Screens.hpp"
namespace zorb {
Next runCalendar(Context&) { return {Screen::CalendarReturn, 0}; }
Next runCalendarReturn(Context&) { return {Screen::MainFull, 0}; }
}
