// The main screen: title bar, frame, banner, station panel, notice and menu,
// then the key loop that hands over to the other screens.
#include <cmath>
#include <string>

#include "catalogue/Dates.hpp"
#include "predict/Predict.hpp"
#include "screens/Banner.hpp"
#include "screens/Layout.hpp"
#include "screens/Screens.hpp"
#include "shell/Cp437.hpp"
#include "shell/Drawing.hpp"
#include "shell/Numbers.hpp"
#include "shell/Texts.hpp"
#include "station/FieldEditor.hpp"
#include "station/Settings.hpp"

namespace zorb {

namespace {

// Labels leave columns 49 and 50 of the panel blank after the divider in column 48.
constexpr int kLabelColumn = 51;
constexpr int kValueEnd = 77;       // values end in column 76
constexpr int kCoordinateColumn = 67;
constexpr int kFirstOldVersionYear = 1998;

// Start column that centres a text in the 80 columns.
int centredColumn(const std::string& text) {
    // An odd remainder rounds to the left: 65 characters give floor(7.5) + 1 = 8.
    return static_cast<int>(std::floor((80.0 - static_cast<double>(text.size())) / 2.0)) + 1;
}

// The 80-character lines wrap from row to row without newLine; the locate
// after the bottom line drops the scroll that its last character left
// pending.
void drawFrame(Console& console) {
    // This rule ends in column 80, so the cursor is already at the start of row 3 when the side
    // rows are printed.
    writeAt(console, 2, 1, fullRule("┌", "─", "┐"));
    for (int row = 3; row <= 23; ++row) console.print(fullRule("│", " ", "│"));
    console.print(fullRule("└", "─", "┘"));
    // The divider goes over rows already drawn, so it must come after them; the rules of rows 8
    // and 20 then replace its plain bars with joints.
    writeAt(console, 2, kPanelDivider, cp437("┬"));
    for (int row = 3; row <= 20; ++row) writeAt(console, row, kPanelDivider, cp437("│"));
    writeAt(console, 8, kPanelDivider, ruledLine(kPanelDivider, 80, "├", "─", "┤"));
    writeAt(console, 20, 1, ruledLine(1, 80, "├", "─", "┤", {kPanelDivider}, "┴"));
}

void drawBannerTexts(Console& console) {
    drawBanner(console);
    printAt(console, 4, 27, kVersionText);
    printAt(console, 5, 27, "The virginal version");
    printAt(console, 6, 27, kMakersNotice);
}

// A value that ends in column 76; a text of 77 or more characters has no
// start column, and locate refuses it.
void printValue(Console& console, int row, const std::string& value) {
    // A value of six characters starts at 77 - 6 = 71 and fills columns 71 to 76.
    printAt(console, row, kValueEnd - static_cast<int>(value.size()), value);
}

// The sign shows only as the letter: -13.5 prints as 13.5 with the negative text. Zero prints two
// blanks, which also wipe a letter left there by an earlier drawing.
void printCoordinate(Console& console, int row, float degrees, const char* positive, const char* negative) {
    writeAt(console, row, kCoordinateColumn, fixedText(std::fabs(degrees)));
    console.print(degrees > 0 ? positive : degrees < 0 ? negative : "  ");
    console.newLine();
}

// Also derives work.ownPosition from the locator. The path check computes its geometry from that
// position, so the panel has to be drawn again after a locator change before a path is computed.
void drawStationPanel(Context& ctx) {
    Console& console = ctx.console;
    StationSettings& settings = ctx.state.settings;
    ctx.state.work.ownPosition = locatorToPosition(settings.ownLocator);
    const GeoPosition& position = ctx.state.work.ownPosition;

    printAt(console, 3, kLabelColumn, "Call:");
    printValue(console, 3, settings.callsign);
    printAt(console, 4, kLabelColumn, "Locator:");
    printValue(console, 4, settings.ownLocator);
    printAt(console, 5, kLabelColumn, "Longitude:");
    printCoordinate(console, 5, position.longitude, " E", " W");
    printAt(console, 6, kLabelColumn, "Latitude:");
    printCoordinate(console, 6, position.latitude, " N", " S");
    // Must be printed before lastQuit is overwritten below, or the panel would show today instead
    // of the stored date.
    printAt(console, 7, kLabelColumn, "Last Quit:     " + shortDate(settings.lastQuit));

    // Every later save writes the day of this drawing.
    settings.lastQuit = ctx.platform.today();
}

// Has to run after drawStationPanel, which has just set lastQuit to today; the year tested here is
// therefore the current one, not that of the last session. 1997 still gets the first text, 1998
// the second.
void drawNotice(Context& ctx) {
    Console& console = ctx.console;
    const double year = numericValue(rightText(ctx.state.settings.lastQuit, 4));
    if (year < kFirstOldVersionYear) {
        printAt(console, 21, 10, "This is the very first edition of THE ORBITRACE TIMING ORACLE.");
        printAt(console, 22, 14, "Do you have any suggestions to improve this program ?");
        const std::string contact = std::string("Send your message to ") + kContactAddress + " - Thank you!";
        printAt(console, 23, centredColumn(contact), contact);
    } else {
        printAt(console, 21, 9, "You are using a very old version of THE ORBITRACE TIMING ORACLE.");
        printAt(console, 22, 8, "Get a new freeware copy from your local BBS or leave a message to:");
        printAt(console, 23, centredColumn(kContactAddress), kContactAddress);
    }
}

void drawMenu(Context& ctx) {
    Console& console = ctx.console;
    printAt(console, 9, kLabelColumn, "Your selection ?");
    printAt(console, 11, kLabelColumn, "[1]  Change own Locater");
    printAt(console, 13, kLabelColumn, "[2]  What's on in " + ctx.state.currentMonthName + "?");
    printAt(console, 15, kLabelColumn, "[3]  Calendar of the year");
    printAt(console, 18, kLabelColumn, "[Q]  Quit");
}

}  // namespace

// With fullDrawing false the title, frame and banner are left as they stand and only the panel,
// notice and menu are written over them, so the page must still show the main screen. The panel
// comes before the notice because the notice reads the date that the panel sets.
Next runMainScreen(Context& ctx, bool fullDrawing) {
    Console& console = ctx.console;
    if (fullDrawing) {
        // The colour is set before clear, since clear fills the page with the current attribute.
        console.setColor(7, 1);
        console.clear();
        drawTitleBar(console, kProgramTitle, longDate(ctx.platform.today()));
        drawFrame(console);
        drawBannerTexts(console);
    }
    drawStationPanel(ctx);
    drawNotice(ctx);
    drawMenu(ctx);

    for (;;) {
        const Key key = console.waitKey();
        if (key == "1") return {Screen::OwnLocator, 0};
        // The month comes from the clock at the key press, not from the name shown in the menu.
        if (key == "2" || key == kEnter)
            return {Screen::ShowerList, static_cast<int>(monthOf(ctx.platform.today()))};
        if (key == "3") return {Screen::Calendar, 0};
        if (key == "q" || key == "Q" || key == kEscape) return {Screen::Quit, 0};
    }
}

// Saves at once, so that the reload after the calendar finds the new locator in the file.
// work.ownPosition still belongs to the old locator until MainRefresh draws the panel.
Next runOwnLocatorChange(Context& ctx) {
    ctx.state.settings.ownLocator = runOwnLocatorEditor(ctx.console);
    saveSettings(ctx.state.settings, ctx.settingsFile);
    return {Screen::MainRefresh, 0};
}

}  // namespace zorb
