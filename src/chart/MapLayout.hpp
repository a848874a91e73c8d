#pragma once
// Where the map's picture puts things, in the pixels of its PNG (the SVG
// has the same size in px; the PDF is A4 landscape, scaled to fit). The
// tests read pixels at these places.

namespace zorb::chart {

inline constexpr double kMapPageWidth = 1600;
inline constexpr double kMapPageHeight = 1200;
// One instant: the map fills the square at the top left, the reach at the
// middle of each edge; the legend and the captions lie to its right.
inline constexpr int kMapSize = 1200;
inline constexpr double kMapSideLeft = 1220;

// Colours the tests look for, 0xRRGGBB.
inline constexpr unsigned kCoastColour = 0x000000;
inline constexpr unsigned kNoLevelFill = 0xe6e6e6;

}  // namespace zorb::chart
