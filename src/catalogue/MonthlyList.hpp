#pragma once
// The monthly shower list: which showers a month lists, on which of its
// three pages by rate, and which of them a page can show. The list screen
// draws it and the planner's --month prints it.

#include <vector>

#include "catalogue/Catalogue.hpp"

namespace zorb {

inline constexpr int kListPages = 3;
inline constexpr int kRowsPerPage = 16;

// Active in month m: it starts, ends or peaks in it.
bool activeInMonth(const ShowerRecord& record, int month);

// Page 1 to 3 whose rate band holds the rate; 0 for none.
int listPage(double rate);

struct MonthlyEntry {
    int position = 0;  // in the catalogue
    int page = 0;
    int row = 0;       // 1 on, counted on its page
    bool shown = true;  // within the page's rows, so it can be picked
};

// The month's showers, page by page, each page in catalogue order.
std::vector<MonthlyEntry> monthlyList(const ShowerCatalogue& catalogue, int month);

}  // namespace zorb
