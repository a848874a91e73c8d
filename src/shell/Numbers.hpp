#pragma once
// The number and text conventions every part of the program shares.

#include <string>
#include <string_view>

namespace zorb {

// Extended precision for intermediates within one formula (x87 80-bit).
using Extended = long double;

// Number to text with 7 (single) or 15 (double) significant digits: a sign
// position ("-" or blank) followed by the digits.
std::string numberText(long double x, int digits);
inline std::string numberText(float x) { return numberText(static_cast<long double>(x), 7); }
inline std::string numberText(double x) { return numberText(static_cast<long double>(x), 15); }

// The pattern "####.###".
std::string fixedText(long double x);

// Text to number: leading blanks, tabs and line feeds skipped, optional sign,
// digits with one point, optional exponent; 0 when no digit is read.
double numericValue(std::string_view text);

// Nearest whole number, halves to even; outside -32768..32767 is overflow.
int roundHalfEven(long double x);

// Largest whole number not above x; stays a floating value.
float floorValue(long double x);

// Code of the first character; the empty text is an illegal function call.
int charCode(std::string_view text);

// The substring operations; n below 0 or p below 1 is an illegal function call.
std::string leftText(std::string_view text, long n);
std::string rightText(std::string_view text, long n);
std::string midText(std::string_view text, long p, long n);
std::string midText(std::string_view text, long p);

}  // namespace zorb
