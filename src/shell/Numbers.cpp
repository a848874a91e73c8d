/*
 * Turns numbers into text and back and cuts texts, with one set of rules for rounding, range and
 * bad arguments. Both number formats start from 18 significant digits printed in exponent form and
 * then round on the decimal digits themselves, carrying by hand. Results that are not finite or
 * out of range, and invalid text arguments, leave through fail as a RuntimeFailure, so callers get
 * no error value to test.
 */
#include "shell/Numbers.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "shell/Failure.hpp"

namespace zorb {

namespace {

void requireFinite(long double x) {
    if (!std::isfinite(x)) fail(FailureKind::Overflow);
}

// |x| to 18 significant digits, then to n digits with the digit after the
// n-th deciding (5 or more rounds up). Returns the digits with trailing zeros
// dropped and E, the count of digits before the decimal point.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// The magnitude is 0.digits x 10^exponent. n must lie between 1 and 17, because the digit after
// the n-th is read from the 18 available.
Decimal decimalDigits(long double magnitude, int n) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17Le", magnitude);
    // buffer: d.ddddddddddddddddde[+-]xx
    std::string all;
    all += buffer[0];
    const char* p = buffer + 2;
    while (*p >= '0' && *p <= '9') all += *p++;
    int e10 = std::atoi(p + 1);  // skip 'e'
    int exponent = e10 + 1;
    std::string kept = all.substr(0, static_cast<size_t>(n));
    if (all[static_cast<size_t>(n)] >= '5') {
        int i = n - 1;
        while (i >= 0 && kept[static_cast<size_t>(i)] == '9') kept[static_cast<size_t>(i--)] = '0';
        // All kept digits were 9. With n = 7, 9.9999999 turns from 9999999 into 0000000, then
        // 1000000 with the exponent raised from 1 to 2; trimmed to "1", that reads as 10.
        if (i < 0) {
            kept.insert(kept.begin(), '1');
            kept.pop_back();
            ++exponent;
        } else {
            ++kept[static_cast<size_t>(i)];
        }
    }
    while (kept.size() > 1 && kept.back() == '0') kept.pop_back();
    return {kept, exponent};
}

}  // namespace

std::string numberText(long double x, int n) {
    requireFinite(x);
    std::string result = x < 0 ? "-" : " ";
    if (x == 0) return result + "0";
    Decimal d = decimalDigits(std::fabs(x), n);
    const int k = static_cast<int>(d.digits.size());
    const int e = d.exponent;
    // A whole number that fits in n digits, with the dropped zeros put back: 1200 has digits "12"
    // and e = 4, so two zeros follow.
    if (e >= k && e <= n) {
        result += d.digits;
        result.append(static_cast<size_t>(e - k), '0');
    } else if (e < k && k - e <= n) {
        if (e > 0) {
            result += d.digits.substr(0, static_cast<size_t>(e));
            result += '.';
            result += d.digits.substr(static_cast<size_t>(e));
        } else {
            result += '.';
            result.append(static_cast<size_t>(-e), '0');
            result += d.digits;
        }
    } else {
        // Too large or too small for plain digits. The point goes after the first digit, so the
        // power is e - 1: with n = 7, ten million has e = 8 and gives " 1E+7".
        result += d.digits[0];
        if (k > 1) {
            result += '.';
            result += d.digits.substr(1);
        }
        result += 'E';
        result += e >= 1 ? '+' : '-';
        result += std::to_string(std::abs(e - 1));
    }
    return result;
}

std::string fixedText(long double x) {
    requireFinite(x);
    char buffer[64];
    // 18 significant digits first, then three decimals rounded half up.
    std::snprintf(buffer, sizeof buffer, "%.17Le", std::fabs(x));
    std::string all;
    all += buffer[0];
    const char* p = buffer + 2;
    while (*p >= '0' && *p <= '9') all += *p++;
    const int e10 = std::atoi(p + 1);
    // Digits as an integer count of thousandths: all = d0.d1d2... x 10^e10.
    // Position of the decimal point after (e10 + 1) digits.
    const int pointAfter = e10 + 1;
    std::string intPart, fracPart;
    // Below 0.1 the zeros after the point are not among the digits and are added: 0.05 has
    // pointAfter = -1, so one zero precedes the 5.
    if (pointAfter <= 0) {
        intPart = "0";
        fracPart = std::string(static_cast<size_t>(-pointAfter), '0') + all;
    } else if (pointAfter >= static_cast<int>(all.size())) {
        intPart = all + std::string(static_cast<size_t>(pointAfter) - all.size(), '0');
    } else {
        intPart = all.substr(0, static_cast<size_t>(pointAfter));
        fracPart = all.substr(static_cast<size_t>(pointAfter));
    }
    while (fracPart.size() < 4) fracPart += '0';
    // The point is left out so that a carry can run from the decimals into the whole part: 2.9996
    // becomes 2999, then 3000, and is split again as 3.000.
    std::string number = intPart + fracPart.substr(0, 3);
    if (fracPart[3] >= '5') {
        int i = static_cast<int>(number.size()) - 1;
        while (i >= 0 && number[static_cast<size_t>(i)] == '9') number[static_cast<size_t>(i--)] = '0';
        if (i < 0) number.insert(number.begin(), '1');
        else ++number[static_cast<size_t>(i)];
    }
    // Splitting from the end stays right when the carry has added a digit, as in 9.9996 to 10.000.
    std::string integer = number.substr(0, number.size() - 3);
    const std::string decimals = number.substr(number.size() - 3);
    size_t firstNonZero = integer.find_first_not_of('0');
    integer = firstNonZero == std::string::npos ? "0" : integer.substr(firstNonZero);
    std::string body = integer + "." + decimals;
    // The sign follows the value before rounding, so -0.0001 gives "-0.000", and it takes up one
    // of the eight places.
    if (x < 0) body = "-" + body;
    if (body.size() <= 8) return std::string(8 - body.size(), ' ') + body;
    // A text too wide for the pattern is kept whole and marked: 12345.678 gives "%12345.678".
    return "%" + body;
}

double numericValue(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
    bool digit = false, point = false;
    while (i < text.size()) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            digit = true;
            number += c;
        } else if (c == '.' && !point) {
            point = true;
            number += c;
        } else {
            break;
        }
        ++i;
    }
    if (!digit) return 0;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        // Every exponent letter is rewritten as "e", since strtod does not know "D".
        std::string exponent = "e";
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
        bool expDigit = false;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
            exponent += text[j++];
            expDigit = true;
        }
        // An exponent without digits is dropped, so "12E+" reads as 12.
        if (expDigit) number += exponent;
    }
    double value = std::strtod(number.c_str(), nullptr);
    if (!std::isfinite(value)) fail(FailureKind::Overflow);
    return value;
}

int roundHalfEven(long double x) {
    requireFinite(x);
    long double r = std::nearbyintl(x);  // default rounding mode: to nearest, ties to even
    // The range is tested after rounding: 32767.4 passes as 32767, while 32767.5 goes to the even
    // 32768 and fails.
    if (r < -32768.0L || r > 32767.0L) fail(FailureKind::Overflow);
    return static_cast<int>(r);
}

float floorValue(long double x) { return static_cast<float>(std::floor(x)); }

int charCode(std::string_view text) {
    if (text.empty()) fail(FailureKind::IllegalFunctionCall);
    // Through unsigned char, codes from 128 up stay positive.
    return static_cast<unsigned char>(text[0]);
}

std::string leftText(std::string_view text, long n) {
    if (n < 0) fail(FailureKind::IllegalFunctionCall);
    return std::string(text.substr(0, static_cast<size_t>(n)));
}

std::string rightText(std::string_view text, long n) {
    if (n < 0) fail(FailureKind::IllegalFunctionCall);
    // Without this limit the start position below would wrap around when n exceeds the length.
    size_t count = std::min(static_cast<size_t>(n), text.size());
    return std::string(text.substr(text.size() - count));
}

std::string midText(std::string_view text, long p, long n) {
    if (n < 0 || p < 1) fail(FailureKind::IllegalFunctionCall);
    // A start past the end gives the empty text; substr would throw for positions further out.
    if (static_cast<size_t>(p) > text.size()) return {};
    return std::string(text.substr(static_cast<size_t>(p - 1), static_cast<size_t>(n)));
}

std::string midText(std::string_view text, long p) {
    if (p < 1) fail(FailureKind::IllegalFunctionCall);
    if (static_cast<size_t>(p) > text.size()) return {};
    return std::string(text.substr(static_cast<size_t>(p - 1)));
}

}  // namespace zorb
