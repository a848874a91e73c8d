/*
 * Lays out one page with the title, the terms and an introduction, waits for a key, then asks for
 * the callsign and the locator on that same page. Each answer goes straight into the caller's
 * settings. The save comes last because it writes all three items at once.
 */
#include "station/Registration.hpp"

#include <string>

#include "shell/Drawing.hpp"
#include "shell/Texts.hpp"
#include "station/FieldEditor.hpp"

namespace zorb {

namespace {

// Both prompts are 28 characters long, so from column 6 they end at column 33 and the editors'
// fields begin at 34. A new indent or prompt length has to move those fields too.
constexpr int kIndent = 6;

const char* const kTermsOfUse[] = {
    "ZORB is freeware. You may use it, and copy it for others, as you like,",
    "as long as it is passed on whole and unchanged and nobody pays for it.",
    "It comes without any warranty: you use it at your own risk.",
};

const char* const kIntroduction[] = {
    "ZORB calculates best times and directions for more than 200",
    "different meteor showers during the year.",
    "The program is very easy to use and you need no special help.",
    "Just try and find out.",
};

// Lines at column 6, one below the other: the first placed, the rest
// reached by newLine and tabTo.
template <size_t N>
void printIndented(Console& console, int firstRow, const char* const (&lines)[N]) {
    console.locate(firstRow, kIndent);
    for (size_t i = 0; i < N; ++i) {
        if (i > 0) console.tabTo(kIndent);
        console.print(lines[i]);
        console.newLine();
    }
}

}  // namespace

void runRegistration(Console& console, StationSettings& settings, const std::filesystem::path& file) {
    // A failure can arrive from any screen in any colour; the page is
    // always light grey on blue.
    console.setColor(7, 1);
    console.clear();
    console.locate(2, 1);
    console.print(std::string(kProgramTitle) + std::string(8, ' ') + kVersionText + std::string(10, ' ') +
                  kMakersNotice);
    console.newLine();
    // Three lines from row 4 end on row 6; a fifth line would run into the introduction at row 8.
    printIndented(console, 4, kTermsOfUse);
    printIndented(console, 8, kIntroduction);
    writeAt(console, 15, kIndent, "Hit any key to continue ");
    console.waitKey();

    // The hint is 24 characters long, so 25 spaces wipe it before the callsign is asked for; the
    // locator prompt takes the row afterwards.
    console.locate(15, kIndent);
    console.printSpaces(25);
    printAt(console, 13, kIndent, "Please enter your callsign: ");
    settings.callsign = runCallsignEditor(console);

    printAt(console, 15, kIndent, "Please enter your locator:  ");
    settings.ownLocator = runFirstRunLocatorEditor(console);

    settings.lastQuit = "01-01-1996";
    saveSettings(settings, file);
}

}  // namespace zorb
