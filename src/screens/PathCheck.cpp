// Placeholder until this part is built.
#include "screens/Screens.hpp"
namespace zorb {
Next runPathCheck(Context&) { return {Screen::Prediction, 0}; }
}
