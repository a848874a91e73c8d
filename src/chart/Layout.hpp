#pragma once
// Where a chart puts things, in the units of a 1200 x 800 pixel PNG (the SVG
// has the same size in px; the PDF is A4 landscape, scaled to fit). The
// tests read pixels at these places.

namespace zorb::chart {

inline constexpr double kWidth = 1200;
inline constexpr double kHeight = 800;

// Day and sked: the time axis runs from kPlotLeft to kPlotRight.
inline constexpr double kPlotLeft = 90;
inline constexpr double kPlotRight = 1150;
inline constexpr double kPlotTop = 120;
// The plot is at least this tall, whatever lies beneath it.
inline constexpr double kPlotMinHeight = 240;

// Span: the days run down from kSpanTop, the hours across each band's panel
// from kSpanLeft; the shower marks point at their day from kMarkX.
inline constexpr double kSpanLeft = 100;
inline constexpr double kSpanTop = 100;
inline constexpr double kSpanPanelsRight = 960;
inline constexpr double kSpanPanelGap = 10;
inline constexpr double kMarkX = kSpanPanelsRight + 4;  // the marks' point
inline constexpr double kMarkSize = 8;

// Colours the tests look for, 0xRRGGBB.
inline constexpr unsigned kPoorFill = 0xe6e6e6;
inline constexpr unsigned kWindowFill = 0xffe08a;
inline constexpr unsigned kMarkColour = 0x000000;
// The first band's curve.
inline constexpr unsigned kFirstBandColour = 0x0072b2;
// The own station's echoes per hour (day, with a link budget), dash-dotted
// against the right axis; the axis's figures start here.
inline constexpr unsigned kRateColour = 0x000000;
inline constexpr double kRateAxisX = kPlotRight + 7;

}  // namespace zorb::chart
