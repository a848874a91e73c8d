// Placeholder until this part is built.
#include "station/FieldEditor.hpp"
namespace zorb {
std::string runOwnLocatorEditor(Console&) { return "JO40AB"; }
std::string runFirstRunLocatorEditor(Console&) { return "JO40AB"; }
std::string runPartnerLocatorEditor(Console&, bool) { return "KP20AA"; }
std::string runCallsignEditor(Console&) { return "NOCALL"; }
}
