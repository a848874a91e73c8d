#pragma once
// The built-in shower catalogue (232 fixed-column text records) and the
// constant table (20 numbers), filled by loadStartupTables at every start.

#include <array>
#include <string>
#include <string_view>

#include "shell/MathConstants.hpp"

namespace zorb {

// One catalogue line: 27 fixed columns, then the name (columns 28 on).
class ShowerRecord {
public:
    ShowerRecord() = default;
    explicit ShowerRecord(std::string text) : text_(std::move(text)) {}

    const std::string& text() const { return text_; }
    // Text of columns first .. first + width - 1 (1-based); shorter at the end.
    std::string columnText(int first, int width) const;
    // Numeric value of that range: leading blanks skipped, an optional sign,
    // the digits that follow; a range of blanks is 0.
    double columnValue(int first, int width) const;

    double rightAscension() const { return columnValue(1, 3); }
    double declination() const { return columnValue(5, 3); }
    double rate() const { return columnValue(9, 3); }
    double startDay() const { return columnValue(13, 2); }
    double startMonth() const { return columnValue(15, 2); }
    double endDay() const { return columnValue(18, 2); }
    double endMonth() const { return columnValue(20, 2); }
    double peakDay() const { return columnValue(23, 2); }
    double peakMonth() const { return columnValue(25, 2); }
    double peak() const { return columnValue(23, 4); }  // 0: no known maximum
    std::string name() const { return columnText(28, 99); }

    // The record as the pages show it.
    bool knownPeak() const { return peak() != 0; }
    bool variableRate() const { return rate() == 0; }
    std::string activityText() const;  // "dd.mm.-dd.mm." from the start and end columns
    std::string peakText() const;      // "dd.mm." of the maximum; empty when none is known
    std::string rateText() const;      // the three rate columns, "var" for a variable rate

private:
    std::string text_;
};

inline constexpr int kShowerCount = 232;

class ShowerCatalogue {
public:
    // Position 1 to 232.
    const ShowerRecord& at(int position) const;
    ShowerRecord& at(int position);
    void clear() { records_ = {}; }

private:
    std::array<ShowerRecord, kShowerCount + 1> records_{};  // position 0 unused
};

inline constexpr int kConstantCount = 20;

class ConstantTable {
public:
    // Slot 1 to 20.
    float at(int slot) const;
    void set(int slot, float value);
    void clear() { slots_ = {}; }

private:
    std::array<float, kConstantCount + 1> slots_{};  // slot 0 unused
};

// The three tables the start-up builds.
struct StartupTables {
    MathConstants constants;
    ShowerCatalogue catalogue;
    ConstantTable table;
};

// The one loader: freshly filled tables on every call, so a restart reads
// the data again.
StartupTables loadStartupTables();

}  // namespace zorb
