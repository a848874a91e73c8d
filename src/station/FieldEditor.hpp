#pragma once
// The single-key field editors for the locators and the callsign.

#include <string>

#include "shell/Console.hpp"

namespace zorb {

// Main screen key "1": row 4 of the station panel. ESC ends the program
// (raises EndRequest); returns the six characters in upper case.
std::string runOwnLocatorEditor(Console& console);

// Registration: row 15 from column 34; no way out but six characters.
std::string runFirstRunLocatorEditor(Console& console);

// After a shower is picked: the prompts at the right and the field on row
// 16 from column 69. ESC restarts the program (raises RestartRequest).
// fullEntry false: the field entry alone, prompts left as they are.
std::string runPartnerLocatorEditor(Console& console, bool fullEntry);

// Registration: row 13 from column 34; ENTER first gives "NOCALL".
std::string runCallsignEditor(Console& console);

}  // namespace zorb
