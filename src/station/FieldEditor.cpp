/*
 * Reads fixed-length entries from the keyboard, one screen cell per character, with a rule that
 * accepts, converts or refuses each key. The functions at the end set up an editor for one place
 * on the page and call run, which returns the text once the field is full or, where allowed, at
 * Enter. ESC, where it is not refused, leaves by exception, so no text comes back.
 */
#include "station/FieldEditor.hpp"

#include "shell/Drawing.hpp"
#include "shell/Failure.hpp"

namespace zorb {

namespace {

constexpr char kCursorBlock = '\xDB';  // "█"
constexpr int kLocatorLength = 6;
constexpr int kCallsignLength = 9;

// Compared as unsigned values, so codes from 128 up do not turn negative and pass a lower limit.
bool within(unsigned char code, char first, char last) {
    return code >= static_cast<unsigned char>(first) && code <= static_cast<unsigned char>(last);
}

// An upper-case letter from first to last, taken in either case.
std::optional<char> letter(unsigned char code, char last) {
    if (within(code, 'A', last)) return static_cast<char>(code);
    if (within(code, 'a', static_cast<char>(last + 32))) return static_cast<char>(code - 32);
    return std::nullopt;
}

FieldEditor locatorField(int row, int firstColumn) {
    FieldEditor editor;
    editor.row = row;
    editor.firstColumn = firstColumn;
    editor.length = kLocatorLength;
    editor.rule = locatorCharacter;
    return editor;
}

}  // namespace

// Positions count from 1: two letters A to R, two digits, two letters A to X. "jn58td" is taken as
// "JN58TD".
std::optional<char> locatorCharacter(int position, unsigned char code) {
    switch (position) {
        case 1:
        case 2: return letter(code, 'R');
        case 3:
        case 4:
            if (within(code, '0', '9')) return static_cast<char>(code);
            return std::nullopt;
        case 5:
        case 6: return letter(code, 'X');
        default: return std::nullopt;
    }
}

std::optional<char> callsignCharacter(int, unsigned char code) {
    // The range from "0" to "z" also takes in signs between them, such as ":" and "_", which pass
    // unchanged; "/" lies below it and is refused.
    if (!within(code, '0', 'z')) return std::nullopt;
    if (within(code, 'a', 'z')) return static_cast<char>(code - 32);
    return static_cast<char>(code);
}

std::string FieldEditor::run(Console& console) {
    // Starts empty, so a second run does not append to the first entry.
    storage.clear();
    for (int position = 1; position <= length; ++position) {
        const int column = firstColumn + position - 1;
        console.locate(row, column);
        console.setColor(16, 1);
        console.print(std::string(1, kCursorBlock));
        // Set back before waiting, so that the accepted character does not blink like the block it
        // replaces.
        console.setColor(7, 1);
        std::optional<char> accepted;
        // A refused key changes nothing on the page; the block stays and the next key is awaited.
        while (!accepted) {
            const Key key = console.waitKey();
            if (escape != EscapeAction::Refused && key == kEscape) {
                if (escape == EscapeAction::EndProgram) throw EndRequest{};
                throw RestartRequest{};
            }
            if (enter == EnterAction::EndEntry && key == kEnter) {
                if (blankAfterEnd) {
                    // The block still stands in the current cell and has to be wiped when the
                    // entry ends early.
                    writeAt(console, row, column, " ");
                }
                return storage;
            }
            // A two-character key has code 0 first, which no rule takes.
            accepted = rule(position, static_cast<unsigned char>(key.empty() ? 0 : key[0]));
        }
        writeAt(console, row, column, std::string(1, *accepted));
        storage += *accepted;
    }
    if (blankAfterEnd) {
        writeAt(console, row, firstColumn + length, " ");
    }
    return storage;
}

std::string runOwnLocatorEditor(Console& console) {
    console.setColor(16, 1);
    printAt(console, 4, 49, "  Locator:");
    console.setColor(7, 1);
    console.locate(4, 71);
    console.printSpaces(kLocatorLength);
    FieldEditor editor = locatorField(4, 71);
    // ESC here ends the program, while in the partner's editor it restarts it.
    editor.escape = EscapeAction::EndProgram;
    return editor.run(console);
}

std::string runFirstRunLocatorEditor(Console& console) {
    return locatorField(15, 34).run(console);
}

std::string runPartnerLocatorEditor(Console& console, bool fullEntry) {
    console.setColor(7, 1);
    // The prompt is optional, but the field is blanked either way, so an earlier locator does not
    // show through.
    if (fullEntry) {
        printAt(console, 12, 66, "Now enter the");
        printAt(console, 13, 65, "grid locator of");
        printAt(console, 14, 64, "the other station");
    }
    console.locate(16, 69);
    console.printSpaces(kLocatorLength);
    FieldEditor editor = locatorField(16, 69);
    editor.escape = EscapeAction::RestartProgram;
    return editor.run(console);
}

std::string runCallsignEditor(Console& console) {
    FieldEditor editor;
    editor.row = 13;
    editor.firstColumn = 34;
    editor.length = kCallsignLength;
    editor.rule = callsignCharacter;
    editor.enter = EnterAction::EndEntry;
    editor.blankAfterEnd = true;
    std::string callsign = editor.run(console);
    // Enter at the first position returns an empty text, which is replaced so that callers get a
    // non-empty callsign.
    return callsign.empty() ? std::string("NOCALL") : callsign;
}

}  // namespace zorb
