/*
 * Works out which showers a month lists and where each one stands on the three pages. A shower
 * qualifies by the months of its start, end and maximum, and its rate then decides the page. The
 * list is built page by page, numbering the rows afresh on each, and showers beyond the last
 * visible row stay in the result with a mark instead of being dropped.
 */
#include "catalogue/MonthlyList.hpp"

namespace zorb {

namespace {

// Both ends belong to the band, so a rate of 9 falls on page 2 and a rate of 10 on page 1.
struct RateBand {
    double lowest;
    double highest;
};

// Pages 1 to 3.
constexpr RateBand kBands[kListPages] = {{10, 999}, {5, 9}, {0, 4}};

}  // namespace

bool activeInMonth(const ShowerRecord& record, int month) {
    // Only these three months count, not the ones in between. Record 151 runs from 28 July to 5
    // November with its maximum on 31 August, so it is listed in July, August and November but not
    // in September or October. An unknown maximum reads as month 0 and matches no calendar month.
    return record.startMonth() == month || record.endMonth() == month || record.peakMonth() == month;
}

int listPage(double rate) {
    // The bands join up for whole numbers only: 9.5 lies between two of them and gets 0, as does a
    // negative rate or one above 999. A variable rate is stored as 0 and so lands on page 3.
    for (int page = 1; page <= kListPages; ++page) {
        const RateBand& band = kBands[page - 1];
        if (rate >= band.lowest && rate <= band.highest) return page;
    }
    return 0;
}

std::vector<MonthlyEntry> monthlyList(const ShowerCatalogue& catalogue, int month) {
    std::vector<MonthlyEntry> entries;
    // The whole catalogue is gone through once for each page. That gives the order by page and,
    // within a page, by catalogue position without any sorting.
    for (int page = 1; page <= kListPages; ++page) {
        int row = 0;
        // Positions start at 1 because slot 0 of the catalogue is unused.
        for (int position = 1; position <= kShowerCount; ++position) {
            const ShowerRecord& record = catalogue.at(position);
            if (!activeInMonth(record, month) || listPage(record.rate()) != page) continue;
            ++row;
            // Row 16 is the last one shown. A 17th shower on the same page is still added, with
            // row 17 and shown set to false, so callers have to look at the flag before offering
            // it.
            entries.push_back({position, page, row, row <= kRowsPerPage});
        }
    }
    return entries;
}

}  // namespace zorb
