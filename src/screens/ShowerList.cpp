// Placeholder until this part is built.
#include "screens/Screens.hpp"
#include "shell/Failure.hpp"
namespace zorb {
Next runShowerList(Context&, int) { throw RestartRequest{}; }
Next runPartnerEntry(Context&, bool) { return {Screen::PathCheck, 0}; }
}
