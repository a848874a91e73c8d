// From the partner locator to an accepted path: the same-locator test, the
// radiant and date of the prediction, the geometry, and the range check
// with its two warning boxes drawn over the shower list.
#include <string>

#include "screens/Layout.hpp"
#include "screens/Screens.hpp"
#include "shell/Cp437.hpp"
#include "shell/Drawing.hpp"
#include "shell/Failure.hpp"

namespace zorb {

namespace {

constexpr int kBoxLeft = 42;  // a blank before it keeps the box apart from the table

// A rule of the box; its joints meet the column separators of the shower
// table below it.
std::string boxRule(const char* left, const char* joint, const char* right) {
    std::string line = " ";  // appended: GCC 12 misreads "literal" + string&& at -O3
    line += ruledLine(kBoxLeft, 80, left, "─", right, {kAfterDate, kAfterPeak, kTableRight}, joint);
    return line;
}

void drawWarningBox(Console& console) {
    console.beep();
    writeAt(console, 10, kBoxLeft - 1, boxRule("┌", "┴", "┐"));
    std::string side = " ";
    side += ruledLine(kBoxLeft, 80, "│", " ", "│");
    for (int row = 11; row <= 19; ++row) writeAt(console, row, kBoxLeft - 1, side);
    writeAt(console, 20, kBoxLeft - 1, boxRule("└", "┬", "┘"));
    console.locate(22, 52);
    console.printSpaces(9);
    console.setColor(0, 7);
    for (int row = 11; row <= 19; ++row) {
        console.locate(row, 44);
        console.printSpaces(35);
    }
    writeAt(console, 12, 54, "W A R N I N G !");
    console.beep();
}

// The box texts start at column 46; numbers and words may follow on the row.
void startBoxLine(Console& console, int row, const std::string& text) {
    writeAt(console, row, 46, text);
}

bool confirmShortPath(Console& console, const PathGeometry& path, std::string_view own, std::string_view partner) {
    startBoxLine(console, 13, "The distance between " + std::string(own) + " and");
    startBoxLine(console, 14, std::string(partner) + " is only");
    console.printNumber(path.distance);
    console.print("kms and you");
    startBoxLine(console, 15, "need an elevation of");
    console.printNumber(path.elevationDegrees);
    console.print("degrees.");
    startBoxLine(console, 16, "You better try a tropo sked, hi.");
    startBoxLine(console, 18, "Continue ? (Y/N)");
    console.setColor(7, 1);
    for (;;) {
        const Key key = console.waitKey();
        if (key == "y" || key == "Y" || key == kEnter) return true;
        if (key == "n" || key == "N" || key == kEscape) return false;
    }
}

bool refuseLongPath(Console& console, const PathGeometry& path, std::string_view own, std::string_view partner) {
    startBoxLine(console, 13, "The distance between " + std::string(own) + " and");
    startBoxLine(console, 14, std::string(partner) + " is");
    console.printNumber(path.distance);
    console.print("kms. This is too");
    startBoxLine(console, 15, "far for a meteorscatter test.");
    startBoxLine(console, 16, "Wait for Es or try via the moon.");
    startBoxLine(console, 18, "OK ?");
    console.setColor(7, 1);
    console.waitKey();
    return false;
}

}  // namespace

bool confirmPathRange(Console& console, const PathGeometry& path, std::string_view ownLocator,
                      std::string_view partnerLocator) {
    const RangeVerdict verdict = rangeVerdict(path.distance);
    if (verdict == RangeVerdict::Accepted) return true;
    drawWarningBox(console);
    if (verdict == RangeVerdict::Short) return confirmShortPath(console, path, ownLocator, partnerLocator);
    return refuseLongPath(console, path, ownLocator, partnerLocator);
}

Next runPathCheck(Context& ctx) {
    Console& console = ctx.console;
    ProgramState& state = ctx.state;
    ScreenWork& work = state.work;
    console.pause(500);
    // The operator simply types again; nothing is said about it.
    if (state.settings.ownLocator == work.partnerLocator) return {Screen::PartnerField, 0};

    work.radiant = radiantOf(work.selected, state.constants);
    work.date = choosePredictionDate(work.selected, ctx.platform.today());
    const GeoPosition partner = locatorToPosition(work.partnerLocator);
    work.path = computePathGeometry(work.ownPosition, partner, state.constants);

    // Clears the list's hints and the partner prompts at the right.
    for (int row = 2; row <= 22; ++row) {
        console.locate(row, 64);
        console.printSpaces(17);
    }
    if (!confirmPathRange(console, work.path, state.settings.ownLocator, work.partnerLocator)) throw RestartRequest{};
    return {Screen::Prediction, 0};
}

}  // namespace zorb
