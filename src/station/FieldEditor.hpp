#pragma once
// The single-key field editors for the locators and the callsign.

#include <optional>
#include <string>

#include "shell/Console.hpp"

namespace zorb {

// Stored character (upper case) for a key code at a position counted from
// 1, or nothing when the position refuses it.
using CharacterRule = std::optional<char> (*)(int position, unsigned char code);

std::optional<char> locatorCharacter(int position, unsigned char code);
std::optional<char> callsignCharacter(int position, unsigned char code);

enum class EscapeAction { Refused, EndProgram, RestartProgram };
enum class EnterAction { Refused, EndEntry };

// The model behind all four editors: where the field is, what each position
// takes, what ESC and ENTER do, and the characters accepted so far.
struct FieldEditor {
    int row = 1;
    int firstColumn = 1;
    int length = 6;
    CharacterRule rule = locatorCharacter;
    EscapeAction escape = EscapeAction::Refused;
    EnterAction enter = EnterAction::Refused;
    // The callsign's end: a blank just after the last character, over the cursor.
    bool blankAfterEnd = false;
    std::string storage;

    // The field entry from position 1 with empty storage: ends when the
    // field is full or ENTER ends it; ESC raises EndRequest or RestartRequest.
    std::string run(Console& console);
};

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
