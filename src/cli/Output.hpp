#pragma once
// Small pieces every command's output shares: numbers, stamps, wrapping,
// CSV and JSON values.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "cli/ForecastModel.hpp"

namespace zorb::cli {

enum class Format { Text, Csv, Json };

std::string fixed(double value, int decimals);
std::string padLeft(const std::string& text, std::size_t width);
std::string padRight(const std::string& text, std::size_t width);
// Columns a UTF-8 text takes (each code point one column).
std::size_t columns(const std::string& text);
// Words wrapped to lines of at most width columns, each after indent.
std::vector<std::string> wrapped(const std::string& text, std::size_t width, const std::string& indent = "");

std::string hhmm(const WallClock& clock);
std::string hhmmUtc(Seconds t);
std::string isoUtc(Seconds t);          // 2026-01-04T07:00Z
std::string isoLocal(const WallClock& clock);  // 2026-01-04T08:00+01:00
CivilDate utcDate(Seconds t);

std::string jsonNumber(const std::optional<double>& value, int decimals);
std::string csvNumber(const std::optional<double>& value, int decimals);
std::string jsonText(const std::string& text);
std::string csvText(const std::string& text);

// Every text line fits a terminal of this many columns.
inline constexpr std::size_t kWidth = 80;
// Whole degrees 0 to 359.
std::string degrees(double value);
void line(std::ostream& out, const std::string& text);
// The text wrapped to kWidth, the lines after the first after indent.
void paragraph(std::ostream& out, const std::string& text, const std::string& indent = "  ");

// "41.40N 2.20E".
std::string latLonLabel(double latitudeDeg, double longitudeDeg);

}  // namespace zorb::cli
