// Placeholder until this part is built.
#include "screens/Screens.hpp"
#include "shell/Failure.hpp"
namespace zorb {
Next runPrediction(Context&) { throw RestartRequest{}; }
}
