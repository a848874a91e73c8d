// The monthly shower list: three pages by rate, a letter picks a shower,
// then the partner locator is taken on the same page.
#include <string>

#include "catalogue/Dates.hpp"
#include "catalogue/MonthlyList.hpp"
#include "screens/Screens.hpp"
#include "shell/Cp437.hpp"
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

void printLine(Console& console, const char* utf8) {
    console.print(cp437(utf8));
    console.newLine();
}

void drawFrame(Console& console) {
    console.locate(2, 1);
    printLine(console, "┌─────┬───────────────────────┬───────────────┬────────┬─────┐");
    printLine(console, "│ No. │ Shower                │ Date          │ Peak   │ ZHR │");
    printLine(console, "├─────┼───────────────────────┼───────────────┼────────┼─────┤");
    for (int i = 0; i < kRowsPerPage; ++i)
        printLine(console, "│     │                       │               │        │     │");
    printLine(console, "├─────┴───────────────────────┴───────────────┴────────┴─────┤");
    printLine(console, "│                                                            │");
    printLine(console, "└────────────────────────────────────────────────────────────┘");
}

// Builds page p of the month; returns the number of choosable rows.
int buildPage(Context& ctx, int month, int p) {
    Console& console = ctx.console;
    ScreenWork& work = ctx.state.work;
    console.clear();

    console.setColor(0, 7);
    console.locate(1, 1);
    console.print(std::string(80, ' '));
    console.locate(1, 3);
    console.print("Active Meteorshowers in " + monthName(month));
    console.locate(1, 61);
    console.print(kMakersNotice);

    console.setColor(7, 1);
    drawFrame(console);

    // Entries past the page's rows are not shown and cannot be chosen here.
    int count = 0;
    for (const MonthlyEntry& entry : monthlyList(ctx.state.catalogue, month)) {
        if (entry.page != p || !entry.shown) continue;
        const ShowerRecord& record = ctx.state.catalogue.at(entry.position);
        count = entry.row;
        work.selection[static_cast<size_t>(count)] = record;
        console.locate(4 + count, 1);
        console.print(rowLine(record, count));
    }

    console.locate(22, 1);
    console.print(cp437("│ ") + "Page " + std::to_string(p) + " of " + std::to_string(kListPages) +
                  std::string(38, ' ') + cp437("ESC = End │"));

    console.locate(5, 65);
    console.print("Press ENTER for");
    console.locate(6, 64);
    console.print("more informations");
    console.locate(7, 72);
    console.print("or");
    console.locate(8, 65);
    console.print("select a shower");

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
