#pragma once
// The 80 x 25 page: one code-page-437 byte and one PC attribute byte a cell.

#include <array>
#include <cstdint>

namespace zorb {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

// Attribute byte as the PC holds it: bits 0-3 foreground 0-15,
// bits 4-6 background 0-7, bit 7 blink.
struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;

    int foreground() const { return attr & 0x0F; }
    int background() const { return (attr >> 4) & 0x07; }
    bool blink() const { return (attr & 0x80) != 0; }
    bool operator==(const Cell&) const = default;
};

inline constexpr std::uint8_t makeAttribute(int foreground, int background, bool blink) {
    return static_cast<std::uint8_t>((foreground & 0x0F) | ((background & 0x07) << 4) | (blink ? 0x80 : 0));
}

struct Page {
    std::array<Cell, kRows * kColumns> cells{};

    // Rows and columns 1-based.
    Cell& at(int row, int column) { return cells[static_cast<size_t>((row - 1) * kColumns + (column - 1))]; }
    const Cell& at(int row, int column) const {
        return cells[static_cast<size_t>((row - 1) * kColumns + (column - 1))];
    }
    bool operator==(const Page&) const = default;
};

}  // namespace zorb
