// The map's drawing plugin: the level around the own station on an
// azimuthal equidistant map, with coastlines and borders from GSHHG, as
// SVG, PNG or PDF. Loaded by the program only when a map picture is asked
// for; it brings Cairo, netCDF and GeographicLib with it.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "chart/Canvas.hpp"
#include "chart/MapAbi.h"
#include "chart/MapLayout.hpp"
#include "coast/Coastlines.hpp"

namespace zorb::chart {
namespace {

constexpr double kPi = 3.14159265358979323846;

// 17 px is the smallest text: 8.4 pt once the page is fitted to A4.
constexpr double kTextSmall = 17;
constexpr double kTextTitle = 24;

// The thin lines that tell one thing from another: white for the field boundaries, dark grey for
// the borders and a slightly darker grey for the lakes. The coasts' colour comes from the layout
// header instead.
constexpr unsigned kGridLine = 0xffffff;
constexpr unsigned kBorderColour = 0x4d4d4d;
constexpr unsigned kLakeColour = 0x404040;
// Rings beyond the reach need no filter: draw() has clipped to the map's circle by the time they
// are drawn, so with a reach of 1200 km the 1500 and 2000 km rings and their labels fall away.
constexpr double kRingsKm[] = {500, 1000, 1500, 2000};

// A point in the unit map: the centre at (0, 0), the reach at radius 1,
// north up (y down).
struct Unit {
    double x = 0, y = 0;
};
using Line = std::vector<Unit>;

// Turns latitude and longitude into the unit map. The projection underneath is set up for a
// picture 2 pixels wide, so its centre lies at (1, 1) and its reach one pixel away; taking 1 from
// both coordinates gives Unit. A Frame later scales the result, which lets one projection serve
// maps of different sizes.
class Projection {
public:
    Projection(const zorb_map& m)
        : projection_({m.centreLatitude, m.centreLongitude}, m.reachKm, 2), reachKm_(m.reachKm) {}
    Unit unit(double lat, double lon) const {
        const coast::MapProjection::Pixel p = projection_.pixelOf({lat, lon});
        return {p.x - 1, p.y - 1};
    }
    double reachKm() const { return reachKm_; }

private:
    coast::MapProjection projection_;
    double reachKm_;
};

// Lines projected once for every panel; a line breaks where it leaves the
// neighbourhood of the map, so that nothing far away is joined across it.
std::vector<Line> projected(const std::vector<coast::Polyline>& lines, const Projection& p, int onlyLevel) {
    // The limit lies a quarter beyond the edge of the map, so a segment that crosses the circle is
    // still drawn up to it, and the clip in draw() cuts the rest.
    constexpr double kNear = 1.25;
    std::vector<Line> out;
    for (const coast::Polyline& l : lines) {
        // An onlyLevel of 0 takes lines of every level; another value keeps the lines of that
        // level and drops the others.
        if (onlyLevel && l.level != onlyLevel) continue;
        Line current;
        for (const forecast::GeoPoint& g : l.points) {
            const Unit u = p.unit(g.latitudeDeg, g.longitudeDeg);
            if (std::hypot(u.x, u.y) > kNear) {
                // A run of one point draws nothing and is dropped, so every Line returned has at
                // least two points, as path() needs. The clear() matters after the move, since a
                // moved-from vector has no promised content.
                if (current.size() >= 2) out.push_back(std::move(current));
                current.clear();
                continue;
            }
            current.push_back(u);
        }
        if (current.size() >= 2) out.push_back(std::move(current));
    }
    return out;
}

// A graticule line sampled every half degree, for the field boundaries.
coast::Polyline sampled(double lat0, double lon0, double lat1, double lon1) {
    // The longer of the two spans sets the number of steps: a meridian from -80 to 80 gets 320
    // steps, a 20 degree piece of a parallel 40. The two ends must differ, as n would otherwise be
    // 0 and the division below give NaN.
    const int n = static_cast<int>(std::ceil(std::max(std::fabs(lat1 - lat0), std::fabs(lon1 - lon0)) / 0.5));
    coast::Polyline l;
    for (int i = 0; i <= n; ++i) {
        const double t = static_cast<double>(i) / n;
        double lon = lon0 + (lon1 - lon0) * t;
        // The last piece of a parallel runs from 160 to 180, and its end is written as -180, the
        // same meridian.
        if (lon >= 180) lon -= 360;
        l.points.push_back({lat0 + (lat1 - lat0) * t, lon});
    }
    return l;
}

struct Field {
    Unit at;
    std::string name;
};

// What the panels have in common, worked out once by scene() and read by MapPainter and side().
// The order counts: cells[i] belongs to point i of every panel and partners[i] to partner i of the
// map. The range low to high stays at -10 to 10 dB when no point has a level.
struct Scene {
    std::vector<Line> coasts, lakes, borders, fieldLines;
    std::vector<Field> fields;
    std::vector<Line> cells;  // one outline per grid point
    std::vector<Unit> partners;
    double low = -10, high = 10;
    std::string problem;
};

// One map: its centre on the page and its radius (the reach) in pixels.
struct Frame {
    // Unit and page both have y growing downward, so scaling and shifting are enough and nothing
    // is flipped.
    double cx, cy, radius;
    double x(const Unit& u) const { return cx + u.x * radius; }
    double y(const Unit& u) const { return cy + u.y * radius; }
};

// Draws one panel after another on the same canvas. It keeps references to the canvas, the map and
// the scene, so all three must outlive it.
class MapPainter {
public:
    MapPainter(Canvas& c, const zorb_map& m, const Scene& s) : c_(c), m_(m), s_(s) {}

    // Paints from the bottom up: coloured cells, field lines, borders, lakes, coasts, then rings
    // and bearings, each over the one before. These are clipped to the circle. The edge, the
    // bearing figures, the partners and the own station follow without the clip. A small map
    // leaves out the lakes and every text.
    void draw(const Frame& f, const zorb_map_panel& panel, bool small) {
        cairo_t* cr = c_.cr();
        cairo_save(cr);
        cairo_arc(cr, f.cx, f.cy, f.radius, 0, 2 * kPi);
        cairo_clip(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cells(f, panel);
        fields(f, small);
        lines(f, s_.borders, kBorderColour, small ? 0.8 : 1.2, true);
        // Lakes would blot the small maps of a night.
        if (!small) lines(f, s_.lakes, kLakeColour, 0.7, false);
        lines(f, s_.coasts, kCoastColour, small ? 1.0 : 1.6, false);
        ringsAndBearings(f, small);
        // This lifts the clip. With it, the outer half of the 1.5 px edge would be cut off, and so
        // would the diamond and label of a partner near the edge.
        cairo_restore(cr);
        c_.colour(kInk);
        cairo_set_line_width(cr, 1.5);
        cairo_arc(cr, f.cx, f.cy, f.radius, 0, 2 * kPi);
        cairo_stroke(cr);
        bearingLabels(f, small);
        partners(f, small);
        // The own station.
        c_.colour(kInk);
        cairo_arc(cr, f.cx, f.cy, small ? 2.5 : 4, 0, 2 * kPi);
        cairo_fill(cr);
    }

private:
    // Adds the line to the current path without stroking or filling, so a caller can gather many
    // lines and draw them in one go. The line must not be empty, because front() is read first.
    void path(const Frame& f, const Line& l) {
        cairo_move_to(c_.cr(), f.x(l.front()), f.y(l.front()));
        for (std::size_t i = 1; i < l.size(); ++i) cairo_line_to(c_.cr(), f.x(l[i]), f.y(l[i]));
    }

    void cells(const Frame& f, const zorb_map_panel& panel) {
        cairo_t* cr = c_.cr();
        // Cells edge to edge: without antialiasing no seam shows between them.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        for (int i = 0; i < m_.pointCount; ++i) {
            const double level = panel.points[i].level;
            // The level's place in the scale picks the colour: with a scale from -10 to 10 dB, a
            // level of 5 gives 15 / 20 = 0.75. NaN has no place there and takes the fill for no
            // level.
            if (std::isnan(level)) c_.colour(kNoLevelFill);
            else c_.colour(viridis((level - s_.low) / (s_.high - s_.low)));
            path(f, s_.cells[static_cast<std::size_t>(i)]);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
        // Antialiasing comes back before the hatching, whose slanting edges would look jagged
        // without it.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
        // No level and poor: hatched over their colour, in one pass.
        bool any = false;
        for (int i = 0; i < m_.pointCount; ++i)
            if (std::isnan(panel.points[i].level) || panel.points[i].poor) {
                path(f, s_.cells[static_cast<std::size_t>(i)]);
                cairo_close_path(cr);
                any = true;
            }
        if (!any) return;
        cairo_save(cr);
        // The gathered cells become a single clip, and one set of hatch lines is laid across the
        // whole map beneath it. The lines therefore run on from cell to cell instead of starting
        // anew in each.
        cairo_clip(cr);
        c_.hatchLines(f.cx - f.radius, f.cy - f.radius, 2 * f.radius, 2 * f.radius, kHatch, 1.0);
        cairo_restore(cr);
    }

    void lines(const Frame& f, const std::vector<Line>& ls, unsigned hex, double width, bool dashed) {
        cairo_t* cr = c_.cr();
        c_.colour(hex);
        cairo_set_line_width(cr, width);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        const double dash[] = {5, 3};
        if (dashed) cairo_set_dash(cr, dash, 2, 0);
        for (const Line& l : ls) path(f, l);
        cairo_stroke(cr);
        // The dash pattern is part of Cairo's state and would carry over to the next stroke, so it
        // is reset even after a solid line.
        cairo_set_dash(cr, nullptr, 0, 0);
    }

    void fields(const Frame& f, bool small) {
        lines(f, s_.fieldLines, kGridLine, small ? 0.8 : 1.4, false);
        if (small) return;
        // On a map of radius 600 px, 0.93 is 558 px. Field names further out are left off, which
        // keeps them away from the edge and from the bearing figures at 578 px.
        for (const Field& fl : s_.fields)
            if (std::hypot(fl.at.x, fl.at.y) < 0.93) c_.label(fl.name, f.x(fl.at), f.y(fl.at) + 6, kTextSmall, Canvas::Centre);
    }

    void ringsAndBearings(const Frame& f, bool small) {
        cairo_t* cr = c_.cr();
        c_.colour(kInk);
        cairo_set_line_width(cr, small ? 0.5 : 0.8);
        const double dash[] = {2, 3};
        cairo_set_dash(cr, dash, 2, 0);
        for (double km : kRingsKm) {
            // Without a new sub-path Cairo would join the end of one ring to the start of the next
            // with a straight line.
            cairo_new_sub_path(cr);
            cairo_arc(cr, f.cx, f.cy, f.radius * km / s_reach(), 0, 2 * kPi);
        }
        for (int a = 0; a < 360; a += 30) {
            const double r = a * kPi / 180;
            cairo_move_to(cr, f.cx, f.cy);
            // Bearings run clockwise from north, hence the sine for x and minus the cosine for y:
            // 90 degrees gives (1, 0), a spoke to the right, which is east.
            cairo_line_to(cr, f.cx + f.radius * std::sin(r), f.cy - f.radius * std::cos(r));
        }
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        if (small) return;
        // Ring distances along the bearing of 15 degrees, between two spokes.
        const double r = 15 * kPi / 180;
        for (double km : kRingsKm) {
            const double d = f.radius * km / s_reach();
            c_.label(whole(km) + " km", f.cx + d * std::sin(r), f.cy - d * std::cos(r) + 6, kTextSmall, Canvas::Centre);
        }
    }

    void bearingLabels(const Frame& f, bool small) {
        if (small) return;
        for (int a = 0; a < 360; a += 30) {
            const double r = a * kPi / 180, d = f.radius - 22;
            c_.label(std::to_string(a) + "\xc2\xb0", f.cx + d * std::sin(r), f.cy - d * std::cos(r) + 6, kTextSmall,
                     Canvas::Centre);
        }
    }

    void partners(const Frame& f, bool small) {
        cairo_t* cr = c_.cr();
        for (int i = 0; i < m_.partnerCount; ++i) {
            const Unit u = s_.partners[static_cast<std::size_t>(i)];
            // A partner beyond the reach is not shown at all. One exactly on the edge is, and
            // whole, as the clip is gone by now.
            if (std::hypot(u.x, u.y) > 1) continue;
            const double x = f.x(u), y = f.y(u), size = small ? 3 : 6;
            // A diamond, white-edged, filled black where the level is usable
            // and white where it is poor or none: shape and fill, not colour.
            cairo_move_to(cr, x, y - size);
            cairo_line_to(cr, x + size, y);
            cairo_line_to(cr, x, y + size);
            cairo_line_to(cr, x - size, y);
            cairo_close_path(cr);
            if (m_.partners[i].poor) cairo_set_source_rgb(cr, 1, 1, 1);
            else c_.colour(kInk);
            cairo_fill_preserve(cr);
            c_.colour(kInk);
            cairo_set_line_width(cr, 1.2);
            cairo_stroke(cr);
            if (!small) c_.label(text(m_.partners[i].label), x + size + 4, y + 6, kTextSmall, Canvas::Left);
        }
    }

    double s_reach() const { return m_.reachKm; }

    Canvas& c_;
    const zorb_map& m_;
    const Scene& s_;
};

// Gathers and projects everything that does not change with the instant. Cell positions are read
// from the first panel alone, so the panels must list the same grid points in the same order.
Scene scene(const zorb_map& m) {
    const Projection p(m);
    Scene s;
    // Failing to read the outlines does not stop the picture: the three line lists stay empty, the
    // rest is drawn, and the reason goes into problem for the captions and for the caller.
    const coast::OutlineReading reading = coast::readOutlines(text(m.shoreFile), text(m.borderFile));
    if (reading.outlines) {
        s.coasts = projected(reading.outlines->coastlines, p, coast::kShoreOfLand);
        std::vector<coast::Polyline> lakes;
        for (const coast::Polyline& l : reading.outlines->coastlines)
            if (l.level != coast::kShoreOfLand) lakes.push_back(l);
        s.lakes = projected(lakes, p, 0);
        s.borders = projected(reading.outlines->borders, p, coast::kNationalBorder);
    } else {
        s.problem = reading.problem;
    }
    // Maidenhead fields, 20 by 10 degrees: the boundaries within the reach
    // and the two letters at each field's middle.
    std::vector<coast::Polyline> graticule;
    // Meridians stop at 80 degrees north and south, where the outermost parallels lie. There is no
    // line at 180, since it is the one at -180.
    for (int lon = -180; lon < 180; lon += 20) graticule.push_back(sampled(-80, lon, 80, lon));
    for (int lat = -80; lat <= 80; lat += 10)
        for (int lon = -180; lon < 180; lon += 20) graticule.push_back(sampled(lat, lon, lat, lon + 20));
    s.fieldLines = projected(graticule, p, 0);
    for (int i = 0; i < 18; ++i)
        for (int j = 0; j < 18; ++j) {
            // The middle of field i, j: i = 9 and j = 13 give longitude 10 and latitude 45, the
            // field JN.
            const double lon = -180 + i * 20 + 10, lat = -90 + j * 10 + 5;
            const Unit u = p.unit(lat, lon);
            if (std::hypot(u.x, u.y) < 1) s.fields.push_back({u, std::string{static_cast<char>('A' + i), static_cast<char>('A' + j)}});
        }
    // Each grid point's square, its edges sampled so that they follow the
    // projection's curves.
    const double hl = m.squareLatDeg / 2, ho = m.squareLonDeg / 2;
    for (int i = 0; i < m.pointCount; ++i) {
        const double lat = m.panels[0].points[i].latitude, lon = m.panels[0].points[i].longitude;
        Line cell;
        // Four loops walk round the square, south, east, north, west, four points to a side. Each
        // loop stops one step short of its corner, which the next one begins with, so the 16
        // points hold each corner once; path() leaves the closing to its caller.
        for (int k = 0; k < 4; ++k) cell.push_back(p.unit(lat - hl, lon - ho + k * ho / 2));
        for (int k = 0; k < 4; ++k) cell.push_back(p.unit(lat - hl + k * hl / 2, lon + ho));
        for (int k = 0; k < 4; ++k) cell.push_back(p.unit(lat + hl, lon + ho - k * ho / 2));
        for (int k = 0; k < 4; ++k) cell.push_back(p.unit(lat + hl - k * hl / 2, lon - ho));
        s.cells.push_back(std::move(cell));
    }
    for (int i = 0; i < m.partnerCount; ++i) s.partners.push_back(p.unit(m.partners[i].latitude, m.partners[i].longitude));
    // The colour scale: whole 5 dB steps around every level shown, 10 dB at least.
    double low = INFINITY, high = -INFINITY;
    // The range spans all panels, so that a colour means the same level on each map of a night.
    for (int k = 0; k < m.panelCount; ++k)
        for (int i = 0; i < m.pointCount; ++i)
            if (const double v = m.panels[k].points[i].level; !std::isnan(v)) {
                low = std::min(low, v);
                high = std::max(high, v);
            }
    // With no level anywhere, low is still above high and the default range stays. Otherwise
    // levels of -3 to 4 dB give a scale from -5 to 5, and 1 to 3 dB give 0 to 10. The span is thus
    // never 0, and later steps divide by it.
    if (low <= high) {
        s.low = std::floor(low / 5) * 5;
        s.high = std::max(std::ceil(high / 5) * 5, s.low + 10);
    }
    return s;
}

// The legend, the title and the captions in the column right of the maps.
void side(Canvas& c, const zorb_map& m, const Scene& s) {
    const double x = kMapSideLeft, width = kMapPageWidth - x - 20;
    double y = 40;
    for (const std::string& l : c.wrap(text(m.title), kTextTitle, width)) {
        c.write(l, x, y, kTextTitle);
        y += 30;
    }
    y += 4;
    for (const std::string& l : c.wrap(text(m.subtitle), kTextSmall, width)) {
        c.write(l, x, y, kTextSmall);
        y += 22;
    }
    std::vector<std::string> captions;
    // The missing outlines are told first, since captions that run off the page are cut from the
    // end.
    if (!s.problem.empty()) captions.push_back("Coastlines and borders are not drawn: " + s.problem + ".");
    for (int i = 0; i < m.captionCount; ++i) captions.push_back(text(m.caption[i]));
    std::vector<std::vector<std::string>> captionLines;
    double captionsHeight = 0;
    // Captions are wrapped before the bar is drawn because their height decides how tall the bar
    // may be.
    for (const std::string& caption : captions) {
        captionLines.push_back(c.wrap(caption, kTextSmall, width));
        captionsHeight += 22.0 * static_cast<double>(captionLines.back().size()) + 8;
    }
    // The scale: dB up the bar, with the poor part hatched; shorter where
    // the captions need its room (the legend below it takes 230 px).
    y += 20;
    c.write("Level, dB", x, y, kTextSmall);
    const double top = y + 14, barWidth = 30;
    // With top at 150, the room is 840 px less the captions: 600 px of them leave a bar of 240,
    // while 540 or fewer reach the full 300.
    const double height = std::clamp(kMapPageHeight - 10 - (top + 230) - captionsHeight + 30, 120.0, 300.0);
    cairo_t* cr = c.cr();
    for (int i = 0; i < static_cast<int>(height); ++i) {
        c.colour(viridis(1 - i / height));
        cairo_rectangle(cr, x, top + i, barWidth, 1);
        cairo_fill(cr);
    }
    const double dbPerPixel = (s.high - s.low) / height;
    // On a scale from -5 to 5 dB and 300 px tall, a poor level of 0 lies 150 px above the bottom,
    // and the lower half is hatched.
    const double poorY = top + height - (m.poorBelowDb - s.low) / dbPerPixel;
    if (poorY > top) {
        cairo_save(cr);
        // Where poor begins under the scale's low end, poorY falls below the bar; the min() turns
        // that into a height of 0, and nothing is hatched.
        cairo_rectangle(cr, x, std::min(poorY, top + height), barWidth, top + height - std::min(poorY, top + height));
        cairo_clip(cr);
        c.hatchLines(x, top, barWidth, height, kHatch, 1.0);
        cairo_restore(cr);
    }
    c.colour(kInk);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, x + 0.5, top + 0.5, barWidth, height);
    cairo_stroke(cr);
    const double step = s.high - s.low > 30 ? 10 : 5;
    for (double v = s.low; v <= s.high + 1e-9; v += step) {
        const double ty = top + height - (v - s.low) / dbPerPixel;
        cairo_move_to(cr, x + barWidth, std::floor(ty) + 0.5);
        cairo_line_to(cr, x + barWidth + 6, std::floor(ty) + 0.5);
        cairo_stroke(cr);
        c.write(whole(v), x + barWidth + 10, ty + 6, kTextSmall);
    }
    y = top + height + 30;
    c.colour(kNoLevelFill);
    cairo_rectangle(cr, x, y, barWidth, 18);
    cairo_fill(cr);
    c.hatch(x, y, barWidth, 18, kHatch, 1.0);
    c.write("none: nothing reflects", x + barWidth + 10, y + 15, kTextSmall);
    y += 28;
    c.write("hatched: poor, under " + whole(m.poorBelowDb) + " dB or", x, y + 15, kTextSmall);
    c.write("with a reason", x, y + 37, kTextSmall);
    y += 70;
    const std::string sideNotes[] = {"solid line: coast; dashed: border",
                                     "white lines: Maidenhead fields",
                                     "dotted: 500 km rings, 30\xc2\xb0 bearings",
                                     "diamond: partner, open where poor"};
    for (const std::string& l : sideNotes) {
        c.write(l, x, y, kTextSmall);
        y += 22;
    }
    y += 14;
    for (const std::vector<std::string>& lines : captionLines) {
        for (const std::string& l : lines) {
            // Nothing is written below 10 px from the page's bottom edge: the rest of the captions
            // is left out.
            if (y > kMapPageHeight - 10) return;
            c.write(l, x, y, kTextSmall);
            y += 22;
        }
        y += 8;
    }
}

void paint(const zorb_map& m, const Scene& s, Canvas& c) {
    cairo_set_source_rgb(c.cr(), 1, 1, 1);
    cairo_rectangle(c.cr(), 0, 0, kMapPageWidth, kMapPageHeight);
    cairo_fill(c.cr());
    MapPainter painter(c, m, s);
    if (m.panelCount == 1) {
        painter.draw({kMapSize / 2.0, kMapSize / 2.0, kMapSize / 2.0}, m.panels[0], false);
    } else {
        // The night: the hours in rows across the square, each under its label.
        const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(m.panelCount))));
        // Integer division rounded up. Eight hours need 3 columns and 3 rows, so a cell is 400 px
        // wide and each map has a radius of (400 - 24 - 8) / 2 = 184 px.
        const int rows = (m.panelCount + columns - 1) / columns;
        const double cell = static_cast<double>(kMapSize) / std::max(columns, rows);
        const double labelHeight = 24, radius = (cell - labelHeight - 8) / 2;
        for (int k = 0; k < m.panelCount; ++k) {
            const double left = (k % columns) * cell, top = (k / columns) * cell;
            c.write(text(m.panels[k].label), left + cell / 2, top + 19, kTextSmall, Canvas::Centre);
            painter.draw({left + cell / 2, top + labelHeight + 4 + radius, radius}, m.panels[k], true);
        }
    }
    side(c, m, s);
}

void render(const zorb_map& m, Sink& sink) {
    // Version and size come first, as no other field can be relied on when the two sides disagree
    // on the layout.
    if (m.abi != ZORB_MAP_ABI_VERSION || m.size != sizeof(zorb_map))
        throw Failure("the map's drawing plugin does not match this zorb");
    // Written as !(x > 0) so that NaN is refused along with zero and negative values.
    if (m.panelCount < 1 || !m.panels || m.pointCount < 0 || !(m.reachKm > 0) || !(m.squareLatDeg > 0) ||
        !(m.squareLonDeg > 0) || (m.partnerCount > 0 && !m.partners))
        throw Failure("nothing to draw");
    for (int k = 0; k < m.panelCount; ++k)
        if (m.pointCount > 0 && !m.panels[k].points) throw Failure("nothing to draw");
    const Font font(m.fontConfigFile);
    const Scene s = scene(m);
    // The reason is handed over before the page is begun, so the caller has it even if drawing
    // fails later. It is cut to the buffer's size, and is empty when the outlines were read.
    if (m.outlineProblem && m.outlineProblemSize)
        std::snprintf(m.outlineProblem, m.outlineProblemSize, "%s", s.problem.c_str());
    Page page(m.format, kMapPageWidth, kMapPageHeight, sink, m.pdfDate, true, "unknown picture format");
    font.use(page.cr());
    Canvas canvas(page.cr());
    paint(m, s, canvas);
    page.finish();
}

}  // namespace
}  // namespace zorb::chart

// The name must stay the one in ZORB_MAP_ENTRY, and the visibility attribute keeps it exported
// even if the plugin is built with hidden symbols. The work runs inside guarded(), as a C caller
// has no way to deal with a C++ exception.
extern "C" __attribute__((visibility("default"))) int zorb_map_render_v1(const zorb_map* map, zorb_map_sink sink,
                                                                          void* closure, char* error, size_t errorSize) {
    return zorb::chart::guarded(error, errorSize, [&] {
        if (!map || !sink) throw zorb::chart::Failure("nothing to draw");
        zorb::chart::Sink s{sink, closure};
        zorb::chart::render(*map, s);
    });
}
