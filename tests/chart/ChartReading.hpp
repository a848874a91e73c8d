#pragma once
// Reading charts back as a second reader would: PNG pixels through libpng
// (not Cairo), other programs run under a time limit, the CSV beside them.

#include <png.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "chart/Layout.hpp"

namespace zorb::test {

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // 3 bytes a pixel, rows top down

    unsigned at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return (unsigned{rgb[i]} << 16) | (unsigned{rgb[i + 1]} << 8) | rgb[i + 2];
    }
};

inline std::optional<Image> readPng(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
    png.format = PNG_FORMAT_RGB;
    Image image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

inline bool near(unsigned a, unsigned b, int tolerance) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

// Pixels of the colour in column x from y0 to y1 (excluded).
inline int countInColumn(const Image& image, int x, int y0, int y1, unsigned colour, int tolerance = 2) {
    int n = 0;
    for (int y = y0; y < y1; ++y) n += near(image.at(x, y), colour, tolerance) ? 1 : 0;
    return n;
}

// The chart's x of a time on the day or sked axis.
inline int xOf(double hours, double axisHours) {
    return static_cast<int>(chart::kPlotLeft + hours / axisHours * (chart::kPlotRight - chart::kPlotLeft));
}

// Runs a shell command under a time limit; its exit status.
inline int runLimited(const std::string& command, int seconds = 60) {
    const std::string limited = "timeout -k 5 " + std::to_string(seconds) + " " + command;
    const int status = std::system(limited.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// CSV rows as maps of column name to field; quoted fields may hold commas.
inline std::vector<std::map<std::string, std::string>> csvRows(const std::string& text) {
    auto split = [](const std::string& line) {
        std::vector<std::string> fields(1);
        bool quoted = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '"') {
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') fields.back() += '"', ++i;
                else quoted = !quoted;
            } else if (c == ',' && !quoted) {
                fields.emplace_back();
            } else {
                fields.back() += c;
            }
        }
        return fields;
    };
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    const std::vector<std::string> names = split(line);
    std::vector<std::map<std::string, std::string>> rows;
    while (std::getline(in, line)) {
        const std::vector<std::string> fields = split(line);
        std::map<std::string, std::string>& row = rows.emplace_back();
        for (std::size_t i = 0; i < names.size() && i < fields.size(); ++i) row[names[i]] = fields[i];
    }
    return rows;
}

// Hours of an ISO UTC stamp "2026-01-04T07:20Z" after midnight of its day,
// plus whole days since `firstDay` ("2026-01-04").
inline double hoursOfStamp(const std::string& stamp, const std::string& firstDay) {
    const int day = std::stoi(stamp.substr(8, 2)) - std::stoi(firstDay.substr(8, 2));
    return day * 24 + std::stoi(stamp.substr(11, 2)) + std::stoi(stamp.substr(14, 2)) / 60.0;
}

}  // namespace zorb::test
