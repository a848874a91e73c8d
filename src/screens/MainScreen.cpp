// Placeholder until this part is built.
#include "screens/Screens.hpp"
namespace zorb {
Next runMainScreen(Context& ctx, bool) { ctx.console.waitKey(); return {Screen::Quit, 0}; }
Next runOwnLocatorChange(Context&) { return {Screen::MainRefresh, 0}; }
}
