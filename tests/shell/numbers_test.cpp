/*
 * Checks the conversions between numbers and text, the rounding helpers and the substring
 * functions, mostly by tables of inputs with exact results. Blanks in the expected texts count,
 * since sign position and field width are part of the layout. Failures are compared by number: 5
 * for an argument out of range, 6 for a value that does not fit. The tests share no state, so
 * their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "shell/Failure.hpp"
#include "shell/Numbers.hpp"
#include "support/FailureNumber.hpp"

namespace zorb {
namespace {

using test::failureNumber;

TEST(NumberText, SinglePrecisionLayouts) {
    struct Case {
        float value;
        const char* text;
    };
    // Seven significant digits: 0.0001234 fits in seven decimals and stays plain, 0.00001234 would
    // need eight and takes an exponent. The literal 9999999.5f is already 10000000 as a float,
    // hence 1E+7.
    const Case cases[] = {
        {1234.0f, " 1234"},        {0.5f, " .5"},           {-3.25f, "-3.25"},
        {12.3456f, " 12.3456"},    {0.0f, " 0"},            {1234567.0f, " 1234567"},
        {10000000.0f, " 1E+7"},    {0.0001234f, " .0001234"}, {0.00001234f, " 1.234E-5"},
        {1996.0f, " 1996"},        {-0.5f, "-.5"},          {72.0f, " 72"},
        {12345678.0f, " 1.234568E+7"}, {9999999.5f, " 1E+7"},   {142.76f, " 142.76"},
        {-2.0f, "-2"},             {0.1f, " .1"},           {3.1415927f, " 3.141593"},
    };
    for (const Case& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

TEST(NumberText, DoublePrecisionKeepsFifteenDigits) {
    EXPECT_EQ(numberText(0.1), " .1");
    EXPECT_EQ(numberText(3.141592653589793), " 3.14159265358979");
    EXPECT_EQ(numberText(1e15), " 1E+15");
    EXPECT_EQ(numberText(123456789012345.0), " 123456789012345");
    // Widening 0.1f keeps the float's error, which fifteen digits show and seven would hide.
    EXPECT_EQ(numberText(static_cast<double>(0.1f)), " .100000001490116");
}

TEST(NumberText, InfinityAndNotANumberOverflow) {
    EXPECT_EQ(failureNumber([] { numberText(std::numeric_limits<float>::infinity()); }), 6);
    EXPECT_EQ(failureNumber([] { numberText(std::nanf("")); }), 6);
    EXPECT_EQ(failureNumber([] { fixedText(std::numeric_limits<long double>::infinity()); }), 6);
}

TEST(FixedText, PatternOfFourDigitsPointThree) {
    struct Case {
        long double value;
        const char* text;
    };
    // The field is eight wide. 9999.9996 is rounded first and then needs five digits before the
    // point, so it gets the percent sign and keeps them all. 0.0625 is an exact half and goes up.
    const Case cases[] = {
        {72.70833L, "  72.708"}, {0.5L, "   0.500"},   {12.3456L, "  12.346"}, {1234.5L, "1234.500"},
        {0.0625L, "   0.063"},   {12345.5L, "%12345.500"}, {0.0L, "   0.000"}, {9999.9996L, "%10000.000"},
        {static_cast<float>(72.708333f), "  72.708"}, {static_cast<float>(41.729168f), "  41.729"},
        {-3.5L, "  -3.500"},
    };
    for (const Case& c : cases) EXPECT_EQ(fixedText(c.value), c.text) << static_cast<double>(c.value);
}

TEST(NumericValue, ReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        double value;
    };
    // Reading stops where the number cannot go on: "12-21" gives 12 and "1.5.5" gives 1.5. A d
    // marks an exponent like E, and an E without digits is ignored.
    const Case cases[] = {
        {" 45", 45},    {"01", 1},      {"01 5", 1},    {"-3.5E2", -350}, {"abc", 0},   {"1996", 1996},
        {"", 0},        {"\t\n 7", 7},  {"+2", 2},      {"1.5.5", 1.5},   {"2d1", 20},  {"3E", 3},
        {"-", 0},       {".5", 0.5},    {"12-21", 12},
    };
    for (const Case& c : cases) EXPECT_EQ(numericValue(c.text), c.value) << c.text;
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    EXPECT_EQ(roundHalfEven(0.5L), 0);
    EXPECT_EQ(roundHalfEven(1.5L), 2);
    EXPECT_EQ(roundHalfEven(2.5L), 2);
    EXPECT_EQ(roundHalfEven(3.5L), 4);
    EXPECT_EQ(roundHalfEven(-2.5L), -2);
    EXPECT_EQ(roundHalfEven(2.6L), 3);
    EXPECT_EQ(roundHalfEven(32767.4L), 32767);
    // The range is tested after rounding: -32768.5 goes to the even -32768 and fits, while 32767.5
    // goes to 32768 and fails.
    EXPECT_EQ(roundHalfEven(-32768.5L), -32768);
    EXPECT_EQ(failureNumber([] { roundHalfEven(32767.5L); }), 6);
    EXPECT_EQ(failureNumber([] { roundHalfEven(-32769.0L); }), 6);
}

TEST(FloorValue, GoesTowardsMinusInfinity) {
    EXPECT_EQ(floorValue(2.7L), 2.0f);
    EXPECT_EQ(floorValue(-2.5L), -3.0f);
    // Cutting off the fraction would give 0 here.
    EXPECT_EQ(floorValue(-0.5L), -1.0f);
    EXPECT_EQ(floorValue(3.0L), 3.0f);
}

TEST(TextOperations, CharCodeAndSubstrings) {
    EXPECT_EQ(charCode("A"), 65);
    // The byte counts as unsigned, so it gives 219 even where char is signed.
    EXPECT_EQ(charCode("\xDB"), 219);
    EXPECT_EQ(failureNumber([] { charCode(""); }), 5);

    EXPECT_EQ(leftText("FN31PR", 2), "FN");
    EXPECT_EQ(leftText("FN", 5), "FN");
    EXPECT_EQ(rightText("12-21-1995", 5), "-1995");
    EXPECT_EQ(rightText("ab", 5), "ab");
    EXPECT_EQ(midText("12-21-1995", 4, 3), "21-");
    EXPECT_EQ(midText("abc", 3, 5), "c");
    // Positions count from 1. A start just past the end gives an empty text, but a start of 0
    // fails.
    EXPECT_EQ(midText("abc", 4, 1), "");
    EXPECT_EQ(midText("abc", 2), "bc");
    EXPECT_EQ(failureNumber([] { leftText("abc", -1); }), 5);
    EXPECT_EQ(failureNumber([] { midText("abc", 0, 1); }), 5);
    EXPECT_EQ(failureNumber([] { midText("abc", 1, -1); }), 5);
}

}  // namespace
}  // namespace zorb
