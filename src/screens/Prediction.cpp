// The prediction screen: the shower and path values, and the bar chart of
// the 25 hourly ratings for one direction, switched by the keys 1 to 5.
#include <string>

#include "predict/Sentences.hpp"
#include "screens/Screens.hpp"
#include "shell/Cp437.hpp"
#include "shell/Drawing.hpp"
#include "shell/Failure.hpp"
#include "shell/Numbers.hpp"
#include "shell/Texts.hpp"

namespace zorb {

namespace {

// Longer shower names are cut to this many characters before they go into the activity sentence.
constexpr int kNameWidth = 25;

// The 80-column rows wrap from one row to the next; the locate after the
// bottom row drops the scroll its last cell left pending.
void drawFrame(Console& console, std::string_view partner) {
    writeAt(console, 2, 1, fullRule("┌", "─", "┐"));
    for (int row = 3; row <= 23; ++row) console.print(fullRule("│", " ", "│"));
    console.print(fullRule("└", "─", "┘"));
    // The two rules replace side rows printed above, so they have to follow the loop.
    writeAt(console, 19, 1, fullRule("├", "─", "┤"));
    writeAt(console, 22, 1, fullRule("├", "─", "┤"));
    // Each label takes three columns from column 4 on, which puts hour h at 3 * h + 4; drawChart
    // places its bars by the same formula, so the two must change together.
    writeAt(console, 20, 4, "00 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24");
    writeAt(console, 21, 34, "Times in UTC");
    // The locator starts in column 8 and has ten columns before the next key text at 18 overwrites
    // it.
    writeAt(console, 23, 4, "1 < " + std::string(partner));
    writeAt(console, 23, 18, "2 < NE/SW     3 < E/W     4 < NW/SE     5 < N/S     Q < Quit");
}

// Each piece as one print, so a piece that does not fit moves as it did.
void printSentence(Console& console, int row, const Sentence& sentence) {
    // Only the first piece is placed; the others follow the cursor. A piece of 20 characters at
    // column 62 would end in column 81, so print starts it in column 1 of the next row.
    console.locate(row, 3);
    for (const std::string& piece : sentence) console.print(piece);
}

void drawShowerLines(Console& console, const ShowerRecord& r) {
    printSentence(console, 3, activitySentence(r, leftText(r.name(), kNameWidth)));
    printSentence(console, 4, peakAndRateSentence(r));
}

void drawPathLines(Console& console, const PathGeometry& path, std::string_view own, std::string_view partner) {
    printSentence(console, 5, distanceSentence(path, own, partner));
    printSentence(console, 6, elevationSentence(path));
}

// A title set into the rule of row 8; the blanks at both ends of the text keep it apart from the
// line.
struct ChartTitle {
    std::string text;
    int column;
};

// Path has no fixed wording: it leaves the switch for the return below, which names the partner.
ChartTitle chartTitle(ProfileDirection direction, std::string_view partner) {
    switch (direction) {
        case ProfileDirection::NorthEastSouthWest: return {" Best times in direction Northeast/Southwest ", 18};
        case ProfileDirection::EastWest: return {" Best times in direction East/West ", 22};
        case ProfileDirection::NorthWestSouthEast: return {" Best times in direction Northwest/Southeast ", 18};
        case ProfileDirection::NorthSouth: return {" Best times in direction North/South ", 22};
        case ProfileDirection::Path: break;
    }
    return {" Best times in direction " + std::string(partner) + " ", 24};
}

}  // namespace

// Wipes whatever an earlier direction left: the new rule removes the old title, the blanks in
// columns 2 to 79 the old bars. The shading of the top three rows comes after the blanks and
// before any bar, so bars of eight cells or more, ratings from 75 up, cover part of it.
void drawChartBackground(Console& console) {
    writeAt(console, 8, 1, fullRule("├", "─", "┤"));
    for (int row = 9; row <= 18; ++row) writeAt(console, row, 2, std::string(78, ' '));
    const std::string shade(78, static_cast<char>(176));
    for (int row = 9; row <= 11; ++row) writeAt(console, row, 2, shade);
}

// Serves the first drawing and each later switch alike, as it starts from a fresh background. The
// title goes on after the background because that redraws row 8.
void drawChart(Console& console, const ReflectionProfile& profile, std::string_view partnerLocator,
               ProfileDirection direction) {
    drawChartBackground(console);
    const ChartTitle title = chartTitle(direction, partnerLocator);
    writeAt(console, 8, title.column, title.text);
    const std::string block = cp437("██");
    for (int hour = 0; hour <= 24; ++hour) {
        const float value = profile.at(hour, direction);
        // Rounded half up to tens: 95 and more give a full bar of ten cells.
        const float height = floorValue(static_cast<Extended>(value) / 10 + 0.5L);
        // Two cells wide under a step of three, so one blank column separates the bars: hour 0
        // fills columns 4 and 5, hour 24 columns 76 and 77.
        const int column = 3 * hour + 4;
        // Grows upwards from row 18. A rating of 37 gives floor(4.2) = 4 cells, rows 18 to 15; one
        // below 5 draws nothing.
        for (int i = 1; i <= height; ++i) {
            writeAt(console, 19 - i, column, block);
            // pause presents the page first, so each cell appears by itself and the bar is seen
            // growing.
            console.pause(10);
        }
    }
}

// Relies on the path, radiant and date that runPathCheck has put into work. It never returns a
// next screen; the key loop is left only by the RestartRequest.
Next runPrediction(Context& ctx) {
    Console& console = ctx.console;
    ProgramState& state = ctx.state;
    ScreenWork& work = state.work;
    const std::string& own = state.settings.ownLocator;

    // Over the shower list's "ESC = End" while the profile is computed.
    console.locate(22, 51);
    // Foreground 16 is colour 0 with the extra attribute that numbers from 16 up carry.
    console.setColor(16, 2);
    console.print("Please QRX");
    console.setColor(7, 1);
    // Printing only changes the page in memory; without this the notice would not be shown before
    // the computation starts.
    console.present();
    // One computation covers all five directions, so the keys below only draw again from
    // work.profile.
    work.profile = computeReflectionProfile(work.path, work.radiant, work.date, state.table, state.constants);

    console.setColor(7, 1);
    console.clear();
    drawTitleBar(console, kProgramTitle, kMakersNotice);
    drawFrame(console, work.partnerLocator);
    drawShowerLines(console, work.selected);
    drawPathLines(console, work.path, own, work.partnerLocator);
    drawChart(console, work.profile, work.partnerLocator, ProfileDirection::Path);

    for (;;) {
        const Key key = console.waitKey();
        if (key == "q" || key == "Q" || key == kEscape) throw RestartRequest{};
        if (key == "1") drawChart(console, work.profile, work.partnerLocator, ProfileDirection::Path);
        else if (key == "2") drawChart(console, work.profile, work.partnerLocator, ProfileDirection::NorthEastSouthWest);
        else if (key == "3") drawChart(console, work.profile, work.partnerLocator, ProfileDirection::EastWest);
        else if (key == "4") drawChart(console, work.profile, work.partnerLocator, ProfileDirection::NorthWestSouthEast);
        else if (key == "5") drawChart(console, work.profile, work.partnerLocator, ProfileDirection::NorthSouth);
    }
}

}  // namespace zorb
