/*
 * Turns numbers, times and text into the strings that the commands print. The JSON, CSV, degree
 * and coordinate helpers build on fixed, so rounding and the sign of zero are settled in one
 * place. Running text goes through paragraph, which has wrapped break it at kWidth columns and
 * line write each piece with its newline. No result depends on an earlier call.
 */
#include "cli/Output.hpp"

#include <cmath>
#include <cstdio>
#include <ostream>
#include <regex>
#include <sstream>

#include "plan/PlanOutput.hpp"

namespace zorb::cli {

// Drops the minus sign of a number that prints as zero: -0.04 with one decimal gives "-0.0" and
// comes back as "0.0", while -0.5 holds a 5 and keeps its sign.
std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string out = text;
    if (out == "-0" || out.rfind("-0.", 0) == 0) {
        if (out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
    }
    return out;
}

// A UTF-8 continuation byte has the bits 10xxxxxx and is not counted, so a two-byte letter takes
// one column; padding by size() would leave such a line short.
std::size_t columns(const std::string& text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string padLeft(const std::string& text, std::size_t width) {
    const std::size_t n = columns(text);
    return n >= width ? text : std::string(width - n, ' ') + text;
}

std::string padRight(const std::string& text, std::size_t width) {
    const std::size_t n = columns(text);
    return n >= width ? text : text + std::string(width - n, ' ');
}

std::vector<std::string> wrapped(const std::string& text, std::size_t width, const std::string& indent) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // Leading spaces indent the first line.
    std::string line(text.size() - std::min(text.size(), text.find_first_not_of(' ') == std::string::npos
                                                             ? text.size()
                                                             : text.size() - text.find_first_not_of(' ')),
                     ' ');
    std::vector<std::string> words;
    for (std::string w; in >> w;) {
        // A latitude and its longitude ("41.40N 2.20E") stay on one line.
        static const std::regex latitude(R"(\(?[0-9]+\.[0-9]+[NS])");
        static const std::regex longitude(R"([0-9]+\.[0-9]+[EW][,.;:)]*)");
        if (!words.empty() && std::regex_match(words.back(), latitude) && std::regex_match(w, longitude))
            words.back() += " " + w;
        else
            words.push_back(w);
    }
    for (const std::string& word : words) {
        // A line that holds nothing but its indent takes the word whatever its width, so a word
        // longer than width gets a line of its own with no empty line before it.
        const bool fresh = line.find_first_not_of(' ') == std::string::npos;
        if (!fresh && columns(line) + 1 + columns(word) > width) {
            lines.push_back(line);
            line = indent;
        }
        line += (line.find_first_not_of(' ') == std::string::npos ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string hhmm(const WallClock& clock) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", clock.hour, clock.minute);
    return text;
}

CivilDate utcDate(Seconds t) { return civilOf(std::chrono::floor<std::chrono::days>(t)); }

std::string hhmmUtc(Seconds t) {
    // Flooring to the day keeps the remainder between 0 and 1439 minutes even for times before
    // 1970; the seconds are dropped, not rounded.
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(t - std::chrono::floor<std::chrono::days>(t)).count();
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(minutes / 60), static_cast<int>(minutes % 60));
    return text;
}

std::string isoUtc(Seconds t) { return isoDate(utcDate(t)) + "T" + hhmmUtc(t) + "Z"; }

std::string isoLocal(const WallClock& clock) { return isoDate(clock.date) + "T" + hhmm(clock) + offsetText(clock.offsetMinutes); }

// JSON has no NaN or infinity, so these become null just like an absent value.
std::string jsonNumber(const std::optional<double>& value, int decimals) {
    return value && std::isfinite(*value) ? fixed(*value, decimals) : "null";
}

std::string csvNumber(const std::optional<double>& value, int decimals) {
    return value && std::isfinite(*value) ? fixed(*value, decimals) : "";
}

std::string jsonText(const std::string& text) { return plan::jsonString(text); }
std::string csvText(const std::string& text) { return plan::csvField(text); }

// Rounding comes before the modulo, so 359.7 becomes 360 and then 0 instead of printing "360"; the
// added 360 lifts a bearing such as -10 to 350.
std::string degrees(double value) { return fixed(std::fmod(std::round(value) + 360.0, 360.0), 0); }

void line(std::ostream& out, const std::string& text) { out << text << "\n"; }

void paragraph(std::ostream& out, const std::string& text, const std::string& indent) {
    for (const std::string& l : wrapped(text, kWidth, indent)) line(out, l);
}

std::string latLonLabel(double latitudeDeg, double longitudeDeg) {
    return fixed(std::fabs(latitudeDeg), 2) + (latitudeDeg < 0 ? "S " : "N ") + fixed(std::fabs(longitudeDeg), 2) +
           (longitudeDeg < 0 ? "W" : "E");
}

}  // namespace zorb::cli
