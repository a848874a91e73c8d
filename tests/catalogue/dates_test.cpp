/*
 * Checks the date helpers on month-day-year texts: the numeric fields, the long and short display
 * forms, the two month tables and the shape of the current day's text. The first two tests compare
 * with fixed tables; the last can only check ranges, as its value comes from the clock.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/Clock.hpp"
#include "catalogue/Dates.hpp"

namespace zorb {
namespace {

TEST(Dates, FieldsAndDisplayForms) {
    struct Case {
        const char* date;
        double month, day, year;
        const char* longForm;
        const char* shortForm;
    };
    const Case cases[] = {
        {"12-21-1995", 12, 21, 1995, "21-December-1995", "21-Dec-1995"},
        {"01-01-1996", 1, 1, 1996, "01-January-1996", "01-Jan-1996"},
        {"05-09-2001", 5, 9, 2001, "09-May-2001", "09-May-2001"},
        {"09-30-1999", 9, 30, 1999, "30-September-1999", "30-Sep-1999"},
        // A month outside 1 to 12 leaves its place empty between the dashes.
        {"00-15-1996", 0, 15, 1996, "15--1996", "15--1996"},
        {"13-15-1996", 13, 15, 1996, "15--1996", "15--1996"},
        {"xy-15-1996", 0, 15, 1996, "15--1996", "15--1996"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        // Month 13 is returned as it stands and letters read as 0, so the range check shows only
        // in the display forms below.
        EXPECT_EQ(monthOf(c.date), c.month);
        EXPECT_EQ(dayOf(c.date), c.day);
        EXPECT_EQ(yearOf(c.date), c.year);
        EXPECT_EQ(longDate(c.date), c.longForm);
        EXPECT_EQ(shortDate(c.date), c.shortForm);
    }
}

TEST(Dates, MonthTables) {
    const char* names[] = {"January", "February", "March",     "April",   "May",      "June",
                           "July",    "August",   "September", "October", "November", "December"};
    const char* abbreviations[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(monthName(m), names[m - 1]);
        EXPECT_EQ(monthAbbreviation(m), abbreviations[m - 1]);
    }
    // 5.5 lies between 1 and 12 but is no whole month: a lookup that cut it to 5 would return May
    // and fail here.
    for (double other : {0.0, -1.0, 13.0, 5.5}) {
        EXPECT_EQ(monthName(other), "") << other;
        EXPECT_EQ(monthAbbreviation(other), "") << other;
    }
}

TEST(Dates, SystemTodayIsADateText) {
    const DateText today = systemToday();
    // Stops the test here, as the indexing below would run past a shorter text.
    ASSERT_EQ(today.size(), 10u);
    EXPECT_EQ(today[2], '-');
    EXPECT_EQ(today[5], '-');
    EXPECT_GE(monthOf(today), 1);
    EXPECT_LE(monthOf(today), 12);
    EXPECT_GE(dayOf(today), 1);
    EXPECT_LE(dayOf(today), 31);
    EXPECT_GE(yearOf(today), 2000);
    EXPECT_FALSE(monthName(monthOf(today)).empty());
}

}  // namespace
}  // namespace zorb
