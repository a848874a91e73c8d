// The monthly shower list: three pages by rate, a letter picks a shower,
// then the partner locator is taken on the same page.
#include <string>

#include "catalogue/Dates.hpp"
#include "catalogue/MonthlyList.hpp"
#include "screens/Layout.hpp"
#include "screens/Screens.hpp"
#include "shell/Cp437.hpp"
#include "shell/Drawing.hpp"
#include "shell/Failure.hpp"
#include "shell/Numbers.hpp"
#include "shell/Texts.hpp"
#include "station/FieldEditor.hpp"

namespace zorb {

namespace {

constexpr int kNameWidth = 22;

std::string listName(const ShowerRecord& record) { return leftText(record.name(), kNameWidth); }

// One table row, columns 1 to 62, for the letter with code 64 + k.
std::string rowLine(const ShowerRecord& r, int k) {
    std::string name = listName(r);
    name.resize(kNameWidth, ' ');
    std::string line = cp437("│ ");
    line += static_cast<char>(64 + k);
    line += cp437(" > │ ") + name + cp437("│ ");
    line += r.activityText() + cp437(" │ ");
    line += (r.knownPeak() ? r.peakText() : std::string("   -  ")) + cp437(" │ ");
    line += r.rateText() + cp437(" │");
    return line;
}

// A rule of the table with its four inner separators.
std::string tableRule(const char* left, const char* fill, const char* joint, const char* right) {
    return ruledLine(kTableLeft, kTableRight, left, fill, right, {kAfterNumber, kAfterName, kAfterDate, kAfterPeak},
                     joint);
}

void printLine(Console& console, const std::string& pcText) {
    console.print(pcText);
    console.newLine();
}

void drawFrame(Console& console) {
    console.locate(2, 1);
    printLine(console, tableRule("┌", "─", "┬", "┐"));
    printLine(console, cp437("│ No. │ Shower                │ Date          │ Peak   │ ZHR │"));
    printLine(console, tableRule("├", "─", "┼", "┤"));
    for (int i = 0; i < kRowsPerPage; ++i) printLine(console, tableRule("│", " ", "│", "│"));
    printLine(console, tableRule("├", "─", "┴", "┤"));
    printLine(console, ruledLine(kTableLeft, kTableRight, "│", " ", "│"));
    printLine(console, ruledLine(kTableLeft, kTableRight, "└", "─", "┘"));
}

// Builds page p of the month; returns the number of choosable rows.
int buildPage(Context& ctx, int month, int p) {
    Console& console = ctx.console;
    ScreenWork& work = ctx.state.work;
    console.clear();

    drawTitleBar(console, "Active Meteorshowers in " + monthName(month), kMakersNotice);
    drawFrame(console);

    // Entries past the page's rows are not shown and cannot be chosen here.
    int count = 0;
    for (const MonthlyEntry& entry : monthlyList(ctx.state.catalogue, month)) {
        if (entry.page != p || !entry.shown) continue;
        const ShowerRecord& record = ctx.state.catalogue.at(entry.position);
        count = entry.row;
        work.selection[static_cast<size_t>(count)] = record;
        writeAt(console, 4 + count, 1, rowLine(record, count));
    }

    console.locate(22, 1);
    console.print(cp437("│ ") + "Page " + std::to_string(p) + " of " + std::to_string(kListPages) +
                  std::string(38, ' ') + cp437("ESC = End │"));

    writeAt(console, 5, 65, "Press ENTER for");
    writeAt(console, 6, 64, "more informations");
    writeAt(console, 7, 72, "or");
    writeAt(console, 8, 65, "select a shower");

    work.selectionCount = count;
    console.locate(9, 69);
    // An empty page cannot happen with the built-in catalogue; say so plainly
    // rather than name the character before "A".
    if (count > 0) console.print(std::string("(A - ") + static_cast<char>(64 + count) + ")");
    else console.print("(none)");
    return count;
}

// Letter "A" to "P" in either case as 1 to 16, else 0.
int letterIndex(const Key& key) {
    if (key.size() != 1) return 0;
    const int code = static_cast<unsigned char>(key[0]);
    if (code >= 65 && code <= 80) return code - 64;
    if (code >= 97 && code <= 112) return code - 96;
    return 0;
}

}  // namespace

Next runShowerList(Context& ctx, int month) {
    Console& console = ctx.console;
    ScreenWork& work = ctx.state.work;
    work.month = month;
    int page = 1;
    int count = buildPage(ctx, month, page);
    for (;;) {
        const Key key = console.waitKey();
        if (key == kEscape) throw RestartRequest{};
        if (key == kEnter) {
            page = page % kListPages + 1;
            count = buildPage(ctx, month, page);
            continue;
        }
        const int k = letterIndex(key);
        if (k == 0 || k > count) continue;
        const ShowerRecord& chosen = work.selection[static_cast<size_t>(k)];
        console.locate(4 + k, 9);
        console.setColor(16, 1);
        console.print(listName(chosen));
        console.setColor(7, 1);
        work.selected = chosen;
        return {Screen::PartnerFull, 0};
    }
}

Next runPartnerEntry(Context& ctx, bool fullEntry) {
    ctx.state.work.partnerLocator = runPartnerLocatorEditor(ctx.console, fullEntry);
    return {Screen::PathCheck, 0};
}

}  // namespace zorb
