#pragma once
// The program's CSV read back: fields with quotes and doubled quotes, and
// lines as records of column name to value under the header line.

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace zorb::test {

inline std::vector<std::string> csvFields(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// Every record has as many fields as the header has names.
inline std::vector<std::map<std::string, std::string>> csvRecords(const std::vector<std::string>& lines) {
    std::vector<std::map<std::string, std::string>> records;
    if (lines.empty()) return records;
    const std::vector<std::string> names = csvFields(lines[0]);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> fields = csvFields(lines[i]);
        EXPECT_EQ(fields.size(), names.size()) << lines[i];
        std::map<std::string, std::string> r;
        for (std::size_t k = 0; k < names.size() && k < fields.size(); ++k) r[names[k]] = fields[k];
        records.push_back(r);
    }
    return records;
}

}  // namespace zorb::test
