#pragma once
// DateText (mm-dd-yyyy), the month tables and the two display forms.

#include <string>

namespace zorb {

using DateText = std::string;

double monthOf(const DateText& date);  // numeric value of columns 1-2
double dayOf(const DateText& date);    // columns 4-5
double yearOf(const DateText& date);   // columns 7-10

// Empty for a month outside 1 to 12.
std::string monthName(double month);
std::string monthAbbreviation(double month);

std::string longDate(const DateText& date);   // 21-December-1995
std::string shortDate(const DateText& date);  // 21-Dec-1995

}  // namespace zorb
