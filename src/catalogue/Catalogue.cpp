/*
 * Builds the start-up tables from text held in the program and gives access to them by 1-based
 * number. Each shower record stays one line of fixed columns; numbers and display texts are cut
 * from it on demand. Loading checks that the records are complete and in sequence, so a bad table
 * stops with an exception instead of shifting showers to wrong positions.
 */
#include "catalogue/Catalogue.hpp"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "catalogue/CatalogueTable.hpp"

namespace zorb {

// Columns count from 1. A range starting past the end gives an empty text, and one running over
// the end is cut short, so lines may lack trailing blanks.
std::string ShowerRecord::columnText(int first, int width) const {
    if (first < 1 || width < 0 || static_cast<size_t>(first) > text_.size()) return {};
    return text_.substr(static_cast<size_t>(first - 1), static_cast<size_t>(width));
}

// Skips blanks, takes one optional sign and then digits up to the first other character: " -12"
// gives -12, "3.5" gives 3, and a blank or missing field 0.
double ShowerRecord::columnValue(int first, int width) const {
    const std::string range = columnText(first, width);
    size_t i = 0;
    while (i < range.size() && range[i] == ' ') ++i;
    bool negative = false;
    if (i < range.size() && (range[i] == '-' || range[i] == '+')) negative = range[i++] == '-';
    double value = 0;
    while (i < range.size() && range[i] >= '0' && range[i] <= '9') value = value * 10 + (range[i++] - '0');
    return negative ? -value : value;
}

// Column 17 between the two dates is skipped: "1207" from column 13 and "1708" from column 18 give
// "12.07.-17.08.".
std::string ShowerRecord::activityText() const {
    return columnText(13, 2) + "." + columnText(15, 2) + ".-" + columnText(18, 2) + "." + columnText(20, 2) + ".";
}

std::string ShowerRecord::peakText() const {
    return knownPeak() ? columnText(23, 2) + "." + columnText(25, 2) + "." : std::string{};
}

std::string ShowerRecord::rateText() const { return variableRate() ? "var" : columnText(9, 3); }

const ShowerRecord& ShowerCatalogue::at(int position) const {
    if (position < 1 || position > kShowerCount) throw std::out_of_range("catalogue position");
    // The position is used as the index unshifted, so element 0 is never handed out.
    return records_[static_cast<size_t>(position)];
}

ShowerRecord& ShowerCatalogue::at(int position) {
    if (position < 1 || position > kShowerCount) throw std::out_of_range("catalogue position");
    return records_[static_cast<size_t>(position)];
}

float ConstantTable::at(int slot) const {
    if (slot < 1 || slot > kConstantCount) throw std::out_of_range("constant slot");
    return slots_[static_cast<size_t>(slot)];
}

void ConstantTable::set(int slot, float value) {
    if (slot < 1 || slot > kConstantCount) throw std::out_of_range("constant slot");
    slots_[static_cast<size_t>(slot)] = value;
}

namespace {

// Day counts before each month, sidereal base values for the four years of
// the leap cycle, the four antenna directions; as decimal texts.
const char* const kConstantTexts[kConstantCount] = {
    "0",        "31",       "59",       "90",       "120", "151", "181", "212", "243", "273",
    "304",      "334",      "6.622408", "6.606493", "6.590579", "6.640374",
    "45",       "90",       "135",      "180",
};

void loadBuiltInTables(ShowerCatalogue& catalogue, ConstantTable& constants) {
    std::string_view table = kCatalogueTable;
    int expected = 1;
    while (!table.empty()) {
        size_t end = table.find('\n');
        std::string_view line = table.substr(0, end);
        // Without a final newline the whole rest is removed; end + 1 would wrap to 0 there, and
        // the loop would never finish.
        table.remove_prefix(end == std::string_view::npos ? table.size() : end + 1);
        size_t bar = line.find('|');
        if (bar == std::string_view::npos) continue;  // blank or comment line
        std::string_view text = line.substr(bar + 1);
        // A comment needs two blanks before its #, so a # after a single blank stays part of the
        // record.
        if (size_t comment = text.find("  #"); comment != std::string_view::npos) text = text.substr(0, comment);
        while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
        const int position = std::atoi(std::string(line.substr(0, bar)).c_str());
        // Catches gaps, duplicates and swapped lines alike. A number that cannot be read comes out
        // of atoi as 0, which never matches, since counting starts at 1.
        if (position != expected || position > kShowerCount) throw std::logic_error("catalogue table out of order");
        catalogue.at(position) = ShowerRecord(std::string(text));
        ++expected;
    }
    // The counter stands one past the last record stored, so a table that ends early is caught
    // here.
    if (expected != kShowerCount + 1) throw std::logic_error("catalogue table incomplete");
    for (int slot = 1; slot <= kConstantCount; ++slot)
        constants.set(slot, std::strtof(kConstantTexts[slot - 1], nullptr));
}

}  // namespace

StartupTables loadStartupTables() {
    StartupTables tables;
    tables.constants = computeMathConstants();
    loadBuiltInTables(tables.catalogue, tables.table);
    return tables;
}

}  // namespace zorb
