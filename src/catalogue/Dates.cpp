/*
 * Reads the parts of an mm-dd-yyyy date by column position and builds the two display forms, with
 * the month written out or shortened. The numeric readers cut fixed columns and convert them; the
 * display forms take the month number from there, look up its name and put it between two pieces
 * of the original text. Nothing checks that the text is a real date, so a month without a name
 * simply leaves its place empty.
 */
#include "catalogue/Dates.hpp"

#include <array>

#include "shell/Numbers.hpp"

namespace zorb {

namespace {

// In calendar order, because the month number less one is the index; the abbreviations below keep
// the same order.
const std::array<const char*, 12> kMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                                                 "July",    "August",   "September", "October", "November", "December"};
const std::array<const char*, 12> kMonthAbbreviations = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Turns a month number into a table index, 12 into 11. The comparison is exact, so 0, 13 or a
// fraction such as 4.5 matches nothing and gives -1.
int monthIndex(double month) {
    for (int m = 1; m <= 12; ++m)
        if (month == m) return m - 1;
    return -1;
}

}  // namespace

// Columns count from 1, and in "12-21-1995" the separators stand in columns 3 and 6. Month, day
// and year are therefore read at 1, 4 and 7.
double monthOf(const DateText& date) { return numericValue(midText(date, 1, 2)); }
double dayOf(const DateText& date) { return numericValue(midText(date, 4, 2)); }
double yearOf(const DateText& date) { return numericValue(midText(date, 7, 4)); }

std::string monthName(double month) {
    const int i = monthIndex(month);
    // The test for -1 must come before the cast, which would turn it into a huge index.
    return i < 0 ? std::string{} : kMonthNames[static_cast<size_t>(i)];
}

std::string monthAbbreviation(double month) {
    const int i = monthIndex(month);
    return i < 0 ? std::string{} : kMonthAbbreviations[static_cast<size_t>(i)];
}

std::string longDate(const DateText& date) {
    // The two cuts bring their own hyphens along: "12-21-1995" gives "21-", then "December", then
    // "-1995". A month without a name leaves both hyphens side by side, as in "21--1995".
    return midText(date, 4, 3) + monthName(monthOf(date)) + midText(date, 6, 5);
}

std::string shortDate(const DateText& date) {
    return midText(date, 4, 3) + monthAbbreviation(monthOf(date)) + midText(date, 6, 5);
}

}  // namespace zorb
