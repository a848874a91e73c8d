// The drawing plugin: one Cairo drawing of a chart, written as SVG, PNG or
// PDF. Loaded by the program only when a chart is asked for.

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
#include "chart/ChartAbi.h"
#include "chart/Layout.hpp"

namespace zorb::chart {
namespace {

// Text sizes in chart pixels; 12 px is the smallest, 8.4 pt on A4.
constexpr double kTextSmall = 12;
constexpr double kTextNormal = 13;
constexpr double kTextTitle = 18;

// Okabe and Ito's colours, told apart by readers with any colour vision;
// each band has its own dash pattern as well.
constexpr unsigned kBandColours[5] = {kFirstBandColour, 0xd55e00, 0x009e73, 0xcc79a7, 0xe69f00};
// Indexed by band number together with kBandColours. The lengths alternate ink and gap, so {12, 4,
// 2, 4} is a long dash, a gap, a dot and a gap. The empty first entry makes a solid line, because
// cairo_set_dash with a count of zero turns dashing off.
const std::vector<double> kBandDashes[5] = {{}, {10, 5}, {2, 4}, {12, 4, 2, 4}, {20, 6}};

// Dash-dot: no band has it.
const std::vector<double> kRateDash = {9, 3, 2, 3};

constexpr unsigned kGrid = 0xcccccc;
// Side A is dark and plain. Side B is light with upright lines, so the two stay apart without
// colour; strips() and legend() must draw them alike.
constexpr unsigned kSideA = 0x595959;
constexpr unsigned kSideB = 0xd0d0d0;

// Rounds towards minus infinity to a multiple of step, so it holds below zero too: -12 with step 5
// gives -15. A value already on a multiple stays put.
double niceFloor(double v, double step) { return std::floor(v / step) * step; }
double niceCeil(double v, double step) { return std::ceil(v / step) * step; }

// The key to the letters that poorSteps() writes from a step's reason character; a new reason
// needs its words here as well.
std::string reasonWords() {
    return "poor: H radiant below the horizon, Z near the zenith, P along the path, D beyond one hop, "
           "V no common volume, S no active source";
}

// ---- day and sked: level against time --------------------------------

class Timeline {
public:
    // Both arguments are kept by reference, so they must outlive the object. paint() uses it as a
    // temporary within one statement.
    Timeline(Canvas& c, const zorb_chart& chart) : c_(c), chart_(chart) {}

    // Works out the layout from the page bottom upwards, then paints from back to front. Each part
    // below the plot starts at y and has a height reserved beforehand, so a changed row height
    // must be changed both here and in the method that draws the rows.
    void draw() {
        titles();
        std::vector<std::string> captionLines;
        for (int i = 0; i < chart_.captionCount; ++i)
            for (const std::string& l : c_.wrap(text(chart_.caption[i]), kTextSmall, kWidth - 2 * 30))
                captionLines.push_back(l);
        // Three legend rows of 17 px, and a fourth only when legend() will draw the rate line.
        const double legendHeight = (hasRates() ? 4 : 3) * 17;
        const double stripsHeight = chart_.bandCount * 34.0;
        const double axisHeight = chart_.axisRows * 17.0 + 6;
        // The plot gets what the rest leaves over. With 2 caption lines, 3 bands, 2 axis rows and
        // no rates, 12 + 32 + 51 + 102 + 40 + 8 = 245 px are kept below it.
        double bottom = kHeight - 12 - captionLines.size() * 16.0 - legendHeight - stripsHeight - axisHeight - 8;
        bottom = std::max(bottom, kPlotTop + kPlotMinHeight);
        top_ = kPlotTop;
        bottom_ = std::floor(bottom);
        // Both ranges must be set before anything is placed by value: y() divides by high_ - low_
        // and yRate() by rateHigh_.
        levelRange();
        rateRange();
        c_.fillRect(kPlotLeft, top_, kPlotRight - kPlotLeft, bottom_ - top_, 0xffffff);
        // Windows and poor stretches are filled areas, so they come before the grid and the
        // curves, which they would otherwise cover. Where the two meet, the poor shading lies on
        // top.
        windows();
        poorSteps();
        grid();
        rateAxis();
        curves();
        rateCurve();
        windowDetails();
        // Drawn after the curves, so that no stroke along the edge covers the border.
        c_.frame(kPlotLeft, top_, kPlotRight - kPlotLeft, bottom_ - top_, kInk);
        double y = bottom_ + 4;
        axisLabels(y);
        y += axisHeight;
        strips(y);
        y += stripsHeight;
        legend(y);
        y += legendHeight;
        for (const std::string& l : captionLines) {
            y += 16;
            c_.write(l, 30, y - 3, kTextSmall);
        }
    }

private:
    // Linear from 0 at the left edge to chart_.hours at the right: hour 6 of 24 lies a quarter of
    // the way across. Nothing is clamped here; render() has already refused hours of zero or less.
    double x(double hours) const { return kPlotLeft + hours / chart_.hours * (kPlotRight - kPlotLeft); }
    // Cairo's y grows downwards, hence the subtraction from the bottom: low_ lands on bottom_ and
    // high_ on top_.
    double y(double level) const { return bottom_ - (level - low_) / (high_ - low_) * (bottom_ - top_); }
    double yRate(double rate) const { return bottom_ - rate / rateHigh_ * (bottom_ - top_); }
    // The one test for whether rates are shown. The layout, axis, curve and legend all ask it, so
    // the room reserved and the things drawn agree.
    bool hasRates() const { return chart_.kind == ZORB_CHART_DAY && chart_.rates && chart_.rateCount > 0; }
    // The stretch of the time axis that step i stands for.
    std::pair<double, double> stepSpan(int i) const {
        // A step is centred on its time and reaches half a step to either side, cut off at the
        // ends of the axis. With half-hour steps, step 3 covers 1.25 to 1.75 h, and step 0 only 0
        // to 0.25 h. Neighbours share an edge.
        const double t = i * chart_.stepHours;
        return {x(std::max(0.0, t - chart_.stepHours / 2)), x(std::min(chart_.hours, t + chart_.stepHours / 2))};
    }

    void titles() {
        c_.write(text(chart_.title), 30, 34, kTextTitle);
        c_.write(text(chart_.subtitle), 30, 58, kTextNormal);
    }

    // One range over all bands, so that their curves can be compared on the same axis.
    void levelRange() {
        double lo = INFINITY, hi = -INFINITY;
        for (int b = 0; b < chart_.bandCount; ++b)
            for (int i = 0; i < chart_.bands[b].stepCount; ++i) {
                const double v = chart_.bands[b].steps[i].level;
                if (std::isnan(v)) continue;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        // With no level at all, lo and hi are still the infinities and the comparison fails; a
        // range around zero then keeps the axis drawable.
        if (!(lo <= hi)) lo = -10, hi = 10;
        // The extra 1 dB keeps a curve off the frame even when its extreme is a multiple of 5.
        // Levels from -3 to 12 give an axis from -5 to 15; a lowest level of exactly -5 gives -10.
        low_ = niceFloor(lo - 1, 5);
        high_ = niceCeil(hi + 1, 5);
        // Keeps a flat curve from filling the height with tiny changes: a constant 2 dB gives 0 to
        // 5 above, widened here to 0 to 10.
        if (high_ - low_ < 10) high_ = low_ + 10;
    }

    // The rate's own scale, linear from zero: the dB axis is already the
    // logarithmic one, and a count from zero reads as what is heard.
    void rateRange() {
        if (!hasRates()) return;
        double most = 0;
        for (int i = 0; i < chart_.rateCount; ++i)
            if (std::isfinite(chart_.rates[i])) most = std::max(most, chart_.rates[i]);
        // Five steps of 1, 2 or 5 times a power of ten, the top a little clear.
        const double raw = std::max(most * 1.08, 1e-3) / 5;
        // For a highest rate of 100, raw is 108 / 5 = 21.6 and the magnitude 10. That is above 20
        // but not above 50, so the step becomes 50 and the top 150. The lower limit of 1e-3 keeps
        // the logarithm finite when every rate is zero.
        const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
        rateStep_ = magnitude * (raw <= magnitude ? 1 : raw <= 2 * magnitude ? 2 : raw <= 5 * magnitude ? 5 : 10);
        // Rounds the top up to a whole number of steps. The small subtraction stops a rounding
        // error on an exact multiple from adding one more step.
        rateHigh_ = std::ceil(std::max(most * 1.08, 1e-3) / rateStep_ - 1e-9) * rateStep_;
    }

    // Thousands are shortened to save width: 1500 becomes "1.5k" and 250 stays "250". The %g
    // format drops trailing zeros.
    static std::string rateFigure(double v) {
        char buffer[32];
        if (v >= 1000) {
            std::snprintf(buffer, sizeof buffer, "%gk", v / 1000);
        } else {
            std::snprintf(buffer, sizeof buffer, "%g", v);
        }
        return buffer;
    }

    void rateAxis() {
        if (!hasRates()) return;
        // Each tick is computed as k times the step, so errors do not add up, and the small
        // allowance keeps the top tick when rounding puts it just past rateHigh_.
        for (int k = 0; k * rateStep_ <= rateHigh_ + rateStep_ * 1e-6; ++k) {
            const double v = k * rateStep_, py = yRate(v);
            c_.hline(kPlotRight, kPlotRight + 4, py, kRateColour);
            c_.write(rateFigure(std::round(v / rateStep_) * rateStep_), kRateAxisX, py + 4, kTextSmall);
        }
        // Read downwards, clear of the figures.
        cairo_save(c_.cr());
        // The origin moves to the middle of the plot's height before the quarter turn, so the
        // centred text is centred on the axis. The restore below undoes both for later drawing.
        cairo_translate(c_.cr(), kWidth - 13, (top_ + bottom_) / 2);
        cairo_rotate(c_.cr(), M_PI / 2);
        c_.write("echoes per hour", 0, 0, kTextNormal, Canvas::Centre);
        cairo_restore(c_.cr());
    }

    // Drawn as curves() draws a band, but against yRate(), and an infinite rate breaks the line
    // just as a missing one does.
    void rateCurve() {
        if (!hasRates()) return;
        cairo_t* cr = c_.cr();
        cairo_save(cr);
        cairo_rectangle(cr, kPlotLeft, top_, kPlotRight - kPlotLeft, bottom_ - top_);
        cairo_clip(cr);
        c_.colour(kRateColour);
        cairo_set_line_width(cr, 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_dash(cr, kRateDash.data(), static_cast<int>(kRateDash.size()), 0);
        // True while the previous step had a value, so the next point continues the line; after a
        // gap it starts a new piece instead of bridging the gap.
        bool open = false;
        for (int i = 0; i < chart_.rateCount; ++i) {
            const double v = chart_.rates[i];
            if (!std::isfinite(v)) {
                open = false;
                continue;
            }
            const double px = x(i * chart_.stepHours), py = yRate(v);
            if (open) {
                cairo_line_to(cr, px, py);
            } else {
                cairo_move_to(cr, px, py);
                if (i + 1 >= chart_.rateCount || !std::isfinite(chart_.rates[i + 1])) cairo_line_to(cr, px + 1, py);
            }
            open = true;
        }
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        cairo_restore(cr);
    }

    void grid() {
        const double span = high_ - low_;
        // Keeps the number of lines readable: a span of 25 dB is divided by 5, one of 45 by 10 and
        // one of 70 by 20.
        const double step = span > 60 ? 20 : span > 30 ? 10 : 5;
        // Starts at the first multiple of the step inside the range: from -15 with step 10 the
        // first line is at -10. The 1e-9 keeps the top line despite rounding.
        for (double v = niceCeil(low_, step); v <= high_ + 1e-9; v += step) {
            // Lines at the very edges are left to the frame, but their figures are still written.
            if (v > low_ && v < high_) c_.hline(kPlotLeft + 1, kPlotRight - 1, y(v), kGrid);
            c_.write(whole(v), kPlotLeft - 8, y(v) + 4, kTextSmall, Canvas::Right);
        }
        cairo_save(c_.cr());
        cairo_translate(c_.cr(), 24, (top_ + bottom_) / 2);
        cairo_rotate(c_.cr(), -M_PI / 2);
        c_.write("level, dB", 0, 0, kTextNormal, Canvas::Centre);
        cairo_restore(c_.cr());
        for (int t = 0; t < chart_.tickCount; ++t) {
            const double at = chart_.ticks[t].at;
            // Ticks at either end would fall on the frame, so only inner ones get a line;
            // axisLabels() still writes the labels of them all.
            if (at > 0 && at < chart_.hours) c_.vline(x(at), top_ + 1, bottom_ - 1, kGrid);
        }
    }

    // Where every band is poor: shaded, hatched and lettered.
    void poorSteps() {
        // The first band sets how many steps are looked at and which letter is shown. render()
        // makes sure that there is at least one band.
        const zorb_chart_band& first = chart_.bands[0];
        auto poorEverywhere = [&](int i) {
            // A band whose data ends before step i counts as not poor there, so the shading never
            // reaches past the shortest band.
            for (int b = 0; b < chart_.bandCount; ++b)
                if (i >= chart_.bands[b].stepCount || !chart_.bands[b].steps[i].poor) return false;
            return true;
        };
        int i = 0;
        // Joins neighbouring poor steps with the same reason into one stretch with one letter.
        // Reasons H, H, H, P give two stretches, steps 0 to 2 and step 3.
        while (i < first.stepCount) {
            if (!poorEverywhere(i)) {
                ++i;
                continue;
            }
            const char reason = first.steps[i].reason;
            int j = i;
            while (j + 1 < first.stepCount && poorEverywhere(j + 1) && first.steps[j + 1].reason == reason) ++j;
            const double x0 = stepSpan(i).first, x1 = stepSpan(j).second;
            c_.fillRect(x0, top_, x1 - x0, bottom_ - top_, kPoorFill);
            c_.hatch(x0, top_, x1 - x0, bottom_ - top_, kHatch);
            // The letter is left out when the stretch is under 9 px wide or the reason is zero.
            // The shading and hatching stay.
            if (reason && x1 - x0 >= 9) {
                const double w = c_.width(std::string(1, reason), kTextSmall);
                // A white patch 2 px wider than the letter on each side, so that the hatching does
                // not run through it.
                c_.fillRect((x0 + x1) / 2 - w / 2 - 2, top_ + 3, w + 4, 15, 0xffffff);
                c_.write(std::string(1, reason), (x0 + x1) / 2, top_ + 15, kTextSmall, Canvas::Centre);
            }
            i = j + 1;
        }
    }

    void windows() {
        for (int w = 0; w < chart_.windowCount; ++w) {
            const zorb_chart_window& win = chart_.windows[w];
            const double x0 = x(win.from), x1 = x(win.to);
            c_.fillRect(x0, top_, x1 - x0, bottom_ - top_, kWindowFill);
            // The label above the plot, so that no colour alone tells it.
            c_.fillRect(x0, top_ - 24, x1 - x0, 22, kWindowFill);
            c_.frame(x0, top_ - 24, x1 - x0, 22, kInk);
            std::string label = text(win.label);
            const std::string detail = text(win.detail);
            // The detail joins the label only if both fit with 4 px to spare. windowDetails()
            // makes the same measurement to find the details left over, so the two tests must stay
            // alike.
            if (!detail.empty() && c_.width(label + "  " + detail, kTextSmall) < x1 - x0 - 4) {
                label += "  " + detail;
            }
            c_.write(label, (x0 + x1) / 2, top_ - 8, kTextSmall, Canvas::Centre);
        }
        if (chart_.windowCount > 0)
            c_.write(chart_.kind == ZORB_CHART_SKED ? "skeds" : "best", kPlotLeft - 8, top_ - 8, kTextSmall, Canvas::Right);
    }

    // A detail too long for its label runs down the window, over the curve
    // with a rim of the window's colour.
    void windowDetails() {
        cairo_t* cr = c_.cr();
        for (int w = 0; w < chart_.windowCount; ++w) {
            const zorb_chart_window& win = chart_.windows[w];
            const double x0 = x(win.from), x1 = x(win.to);
            const std::string label = text(win.label), detail = text(win.detail);
            // Skips details already shown by windows(), and windows under 16 px, which are too
            // narrow for a line of text running down.
            if (detail.empty() || x1 - x0 < 16 || c_.width(label + "  " + detail, kTextSmall) < x1 - x0 - 4) continue;
            cairo_save(cr);
            cairo_translate(cr, (x0 + x1) / 2 + 4, top_ + 8);
            cairo_rotate(cr, M_PI / 2);
            // The text is added as a path here and not through Canvas::write(), so the size has to
            // be set by hand.
            cairo_set_font_size(cr, kTextSmall);
            cairo_move_to(cr, 0, 0);
            cairo_text_path(cr, detail.c_str());
            c_.colour(kWindowFill);
            cairo_set_line_width(cr, 3);
            // Strokes the rim and keeps the path, so that the same outline can be filled with ink.
            // In the other order the 3 px rim would eat into the letters.
            cairo_stroke_preserve(cr);
            c_.colour(kInk);
            cairo_fill(cr);
            cairo_restore(cr);
        }
    }

    void curves() {
        cairo_t* cr = c_.cr();
        cairo_save(cr);
        cairo_rectangle(cr, kPlotLeft, top_, kPlotRight - kPlotLeft, bottom_ - top_);
        cairo_clip(cr);
        // From last to first, so that the first band lies on top where curves cross.
        for (int b = chart_.bandCount - 1; b >= 0; --b) {
            const zorb_chart_band& band = chart_.bands[b];
            c_.colour(kBandColours[b]);
            cairo_set_line_width(cr, 2.5);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_set_dash(cr, kBandDashes[b].data(), static_cast<int>(kBandDashes[b].size()), 0);
            bool open = false;
            for (int i = 0; i < band.stepCount; ++i) {
                const double v = band.steps[i].level;
                // A NaN level means that the step has none; the curve stops and starts afresh at
                // the next level.
                if (std::isnan(v)) {
                    open = false;
                    continue;
                }
                const double px = x(i * chart_.stepHours), py = y(v);
                if (open) {
                    cairo_line_to(cr, px, py);
                } else {
                    cairo_move_to(cr, px, py);
                    // A lone step shows as a short mark.
                    if (i + 1 >= band.stepCount || std::isnan(band.steps[i + 1].level)) cairo_line_to(cr, px + 1, py);
                }
                open = true;
            }
            cairo_stroke(cr);
        }
        cairo_set_dash(cr, nullptr, 0, 0);
        cairo_restore(cr);
    }

    // Rows are 17 px apart, the figure draw() uses for axisHeight.
    void axisLabels(double y0) {
        for (int row = 0; row < chart_.axisRows; ++row) {
            const double baseline = y0 + 13 + row * 17;
            c_.write(text(chart_.axisNames[row]), kPlotLeft - 26, baseline, kTextSmall, Canvas::Right);
            for (int t = 0; t < chart_.tickCount; ++t)
                c_.write(text(chart_.ticks[t].labels[row]), x(chart_.ticks[t].at), baseline, kTextSmall, Canvas::Centre);
        }
    }

    // The hot side of each band, with the heading every two hours.
    void strips(double y0) {
        for (int b = 0; b < chart_.bandCount; ++b) {
            const zorb_chart_band& band = chart_.bands[b];
            const double top = y0 + b * 34.0 + 4;
            c_.write(text(band.label), kPlotLeft - 8, top + 11, kTextSmall, Canvas::Right);
            c_.hline(kPlotLeft, kPlotRight, top + 12, kGrid);
            for (int i = 0; i < band.stepCount; ++i) {
                const zorb_chart_step& s = band.steps[i];
                // A step without a side or a level leaves a gap with only the guide line showing.
                if (!s.side || std::isnan(s.level)) continue;
                // The span of the whole step, so that equal neighbours join into one bar.
                const auto [x0, x1] = stepSpan(i);
                if (s.side == 'A') {
                    c_.fillRect(x0, top, x1 - x0, 12, kSideA);
                } else {
                    c_.fillRect(x0, top, x1 - x0, 12, kSideB);
                    cairo_save(c_.cr());
                    cairo_rectangle(c_.cr(), x0, top, x1 - x0, 12);
                    cairo_clip(c_.cr());
                    // The lines sit on multiples of 4 px across the page and not relative to the
                    // step, so the pattern runs on evenly over neighbouring steps. With x0 at
                    // 101.5 the first is at 100, and the clip hides what lies outside the bar.
                    for (double px = std::floor(x0 / 4) * 4; px < x1; px += 4) c_.vline(px, top, top + 12, kInk);
                    cairo_restore(c_.cr());
                }
            }
            // Steps in two hours: 8 for quarter-hour steps. For steps longer than four hours the
            // rounding gives 0, and the lower limit of 1 keeps the loop below moving.
            const int every = std::max(1, static_cast<int>(std::lround(2.0 / chart_.stepHours)));
            for (int i = 0; i < band.stepCount; i += every) {
                const zorb_chart_step& s = band.steps[i];
                const std::string h = std::isnan(s.heading) || std::isnan(s.level) ? "-" : whole(s.heading) + "\u00b0";
                c_.write(h, x(i * chart_.stepHours), top + 26, kTextSmall, Canvas::Centre);
            }
        }
    }

    // Rows lie 17 px apart, and their number must match legendHeight in draw(). In the first row
    // lx moves on by the measured width of each label, so entries follow one another whatever the
    // names.
    void legend(double y0) {
        double lx = 30;
        const double base1 = y0 + 14;
        cairo_t* cr = c_.cr();
        for (int b = 0; b < chart_.bandCount; ++b) {
            c_.colour(kBandColours[b]);
            cairo_set_line_width(cr, 2.5);
            cairo_set_dash(cr, kBandDashes[b].data(), static_cast<int>(kBandDashes[b].size()), 0);
            cairo_move_to(cr, lx, base1 - 4);
            cairo_line_to(cr, lx + 36, base1 - 4);
            cairo_stroke(cr);
            cairo_set_dash(cr, nullptr, 0, 0);
            lx += 42;
            c_.write(text(chart_.bands[b].label), lx, base1, kTextSmall);
            lx += c_.width(text(chart_.bands[b].label), kTextSmall) + 16;
        }
        c_.fillRect(lx, base1 - 11, 24, 12, kWindowFill);
        c_.frame(lx, base1 - 11, 24, 12, kInk);
        lx += 30;
        const std::string windowWords = chart_.kind == ZORB_CHART_SKED
                                            ? "sked windows, headings from both ends"
                                            : "best windows (whole hours, highest mean echo rate)";
        c_.write(windowWords, lx, base1, kTextSmall);

        const double base2 = base1 + 17;
        c_.fillRect(30, base2 - 11, 24, 12, kPoorFill);
        c_.hatch(30, base2 - 11, 24, 12, kHatch);
        c_.write(reasonWords(), 60, base2, kTextSmall);

        const double base3 = base2 + 17;
        c_.fillRect(30, base3 - 11, 24, 12, kSideA);
        c_.write("hot side A, left of the path seen from the own station", 60, base3, kTextSmall);
        const double bx = 60 + c_.width("hot side A, left of the path seen from the own station", kTextSmall) + 20;
        c_.fillRect(bx, base3 - 11, 24, 12, kSideB);
        for (double px = bx; px < bx + 24; px += 4) c_.vline(px, base3 - 11, base3 + 1, kInk);
        c_.write("B, right; figures: heading from the own station", bx + 30, base3, kTextSmall);

        // The fourth row, for which draw() reserves height under the same condition.
        if (!hasRates()) return;
        const double base4 = base3 + 17;
        c_.colour(kRateColour);
        cairo_set_line_width(cr, 2);
        cairo_set_dash(cr, kRateDash.data(), static_cast<int>(kRateDash.size()), 0);
        cairo_move_to(cr, 30, base4 - 4);
        cairo_line_to(cr, 66, base4 - 4);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        c_.write(text(chart_.rateLabel), 72, base4, kTextSmall);
    }

    Canvas& c_;
    const zorb_chart& chart_;
    // The plot's edges in pixels, the level range in dB and the rate scale, all filled in by
    // draw(). Without rates the last two keep these values and are not used.
    double top_ = 0, bottom_ = 0, low_ = 0, high_ = 0, rateHigh_ = 1, rateStep_ = 0.2;
};

// ---- span: days down, hours across -------------------------------------

class HeatMap {
public:
    HeatMap(Canvas& c, const zorb_chart& chart) : c_(c), chart_(chart) {}

    // Sets the row height, the level range and the panel width before drawing, since the panels,
    // day labels, marks and scale all place themselves by them.
    void draw() {
        c_.write(text(chart_.title), 30, 34, kTextTitle);
        c_.write(text(chart_.subtitle), 30, 58, kTextNormal);
        std::vector<std::string> captionLines;
        for (int i = 0; i < chart_.captionCount; ++i)
            for (const std::string& l : c_.wrap(text(chart_.caption[i]), kTextSmall, kWidth - 2 * 30))
                captionLines.push_back(l);
        // Kept free below the panels: 12 px of margin, 16 px for each caption line, 17 for the
        // fixed note and 40 for the hour figures with their title.
        const double bottom = kHeight - 12 - captionLines.size() * 16.0 - 17 - 40;
        // All days share the height there is, so rows grow thin over a long span. render() has
        // already refused fewer than one day.
        rowHeight_ = (bottom - kSpanTop) / chart_.days;
        bottom_ = kSpanTop + rowHeight_ * chart_.days;
        range();
        const int bands = std::max(1, chart_.bandCount);
        panelWidth_ = (kSpanPanelsRight - kSpanLeft - (bands - 1) * kSpanPanelGap) / bands;
        for (int b = 0; b < chart_.bandCount; ++b) panel(b);
        dayLabels();
        marks();
        scale();
        double y = bottom_ + 40 + 17;
        c_.write("white: no level; hatched: undecided at the precision of a 4-character locator; each cell the best "
                 "step of its UTC hour",
                 30, y - 3, kTextSmall);
        for (const std::string& l : captionLines) {
            y += 16;
            c_.write(l, 30, y - 3, kTextSmall);
        }
    }

private:
    // The cells lie in one flat array by band, then day, then hour. With 10 days, band 1, day 2,
    // hour 3 is at (10 + 2) * 24 + 3 = 291. The cast comes first, so that the product is not
    // computed in int.
    double cell(int b, int d, int h) const { return chart_.cells[(static_cast<std::size_t>(b) * chart_.days + d) * 24 + h]; }
    bool undecided(int b, int d, int h) const {
        // The array is optional: a null pointer means that no cell is hatched. It is laid out as
        // the cells are.
        return chart_.undecided && chart_.undecided[(static_cast<std::size_t>(b) * chart_.days + d) * 24 + h];
    }
    double left(int b) const { return kSpanLeft + b * (panelWidth_ + kSpanPanelGap); }
    double rowY(int d) const { return kSpanTop + d * rowHeight_; }

    // One range for all panels, so that a colour means the same level in each. Unlike the
    // timeline's there is no extra 1 dB, as a cell may well take the end colour of the scale.
    void range() {
        double lo = INFINITY, hi = -INFINITY;
        for (int b = 0; b < chart_.bandCount; ++b)
            for (int d = 0; d < chart_.days; ++d)
                for (int h = 0; h < 24; ++h) {
                    const double v = cell(b, d, h);
                    if (std::isnan(v)) continue;
                    lo = std::min(lo, v), hi = std::max(hi, v);
                }
        if (!(lo <= hi)) lo = -10, hi = 10;
        low_ = niceFloor(lo, 5);
        high_ = niceCeil(hi, 5);
        if (high_ - low_ < 10) high_ = low_ + 10;
    }
    Rgb colourOf(double v) const { return viridis((v - low_) / (high_ - low_)); }

    void panel(int b) {
        const double x0 = left(b), hourWidth = panelWidth_ / 24;
        c_.write(text(chart_.bands[b].label), x0 + panelWidth_ / 2, kSpanTop - 8, kTextNormal, Canvas::Centre);
        for (int d = 0; d < chart_.days; ++d)
            for (int h = 0; h < 24; ++h) {
                const double v = cell(b, d, h);
                // Cells on whole pixels, so that no seam shows between them.
                const double cx = std::round(x0 + h * hourWidth), cy = std::round(rowY(d));
                // The width is the distance between two rounded edges, not a rounded width. For
                // hours 10.4 px wide the edges fall at 0, 10, 21 and 31, so cells are 10, 11 and
                // 10 px wide and neither gap nor overlap appears.
                const double cw = std::round(x0 + (h + 1) * hourWidth) - cx, ch = std::round(rowY(d + 1)) - cy;
                if (std::isnan(v)) {
                    c_.fillRect(cx, cy, cw, ch, 0xffffff);
                } else {
                    c_.colour(colourOf(v));
                    cairo_rectangle(c_.cr(), cx, cy, cw, ch);
                    cairo_fill(c_.cr());
                }
                if (undecided(b, d, h)) c_.hatch(cx, cy, cw, ch, kHatch, 1.4);
            }
        c_.frame(x0, kSpanTop, panelWidth_, bottom_ - kSpanTop, kInk);
        // A figure every 3 hours if that leaves at least 26 px between them, otherwise every 6.
        // Both divide 24, so the closing tick is always reached.
        const int every = hourWidth * 3 >= 26 ? 3 : 6;
        for (int h = 0; h <= 24; h += every) {
            const double px = x0 + h * hourWidth;
            c_.vline(px, bottom_, bottom_ + 4, kInk);
            // 24 would run into the next panel's 00.
            if (h == 24 && b + 1 < chart_.bandCount) continue;
            char hour[12];  // room for any int, as -Wformat-truncation asks
            std::snprintf(hour, sizeof hour, "%02d", h);
            c_.write(hour, px, bottom_ + 17, kTextSmall, Canvas::Centre);
        }
        c_.write("hour, UTC", x0 + panelWidth_ / 2, bottom_ + 33, kTextSmall, Canvas::Centre);
    }

    void dayLabels() {
        // The number of rows that 13 px of text needs: 4 for rows 4 px high.
        const int every = std::max(1, static_cast<int>(std::ceil(13.0 / rowHeight_)));
        // Rounds that up to whole weeks, so that labels fall on the same weekday: 4 rows become 7.
        // Beyond 14 it goes to the next multiple of 28, so 33 becomes 28 * (60 / 28) = 56 in whole
        // numbers.
        const int step = every <= 1 ? 1 : every <= 7 ? 7 : every <= 14 ? 14 : 28 * ((every + 27) / 28);
        for (int d = 0; d < chart_.days; d += step)
            c_.write(text(chart_.dayLabels[d]), kSpanLeft - 6, rowY(d) + rowHeight_ / 2 + 4, kTextSmall, Canvas::Right);
    }

    // Each shower's maximum: a mark at its day, the code beside it; codes
    // that would overlap are pushed apart (down, then up from the bottom
    // where they would run past it) with a line to their day.
    void marks() {
        cairo_t* cr = c_.cr();
        std::vector<const zorb_chart_mark*> shown;
        // Marks outside the days shown are dropped. The spacing below follows the order of the
        // list, so it expects marks in day order; one with an earlier day than its predecessor
        // would still be placed beneath it.
        for (int m = 0; m < chart_.markCount; ++m)
            if (chart_.marks[m].day >= 0 && chart_.marks[m].day < chart_.days) shown.push_back(&chart_.marks[m]);
        // Leaves before the division by the number of marks, and without writing the column's
        // heading.
        if (shown.empty()) return;
        const double span = bottom_ - kSpanTop;
        // Codes stand 14 px apart when there is room and move closer as marks increase, but no
        // nearer than 12.
        const double gap = std::clamp(span / shown.size(), 12.0, 14.0);
        std::vector<double> at(shown.size()), labels(shown.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            at[i] = rowY(shown[i]->day) + rowHeight_ / 2;
            // The downward pass: each code stays at its day unless the one above is too near. Days
            // at 100, 105 and 130 with a gap of 14 give codes at 100, 114 and 130.
            labels[i] = i == 0 ? std::max(at[i], kSpanTop + 6) : std::max(at[i], labels[i - 1] + gap);
        }
        // The upward pass: the last code is held 4 px above the bottom, and each earlier one at
        // least a gap above the next. The test comes before the decrement because the index is
        // unsigned.
        for (std::size_t i = shown.size(); i-- > 0;)
            labels[i] = std::min(labels[i], i + 1 == shown.size() ? bottom_ - 4 : labels[i + 1] - gap);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const double cy = at[i];
            c_.colour(kMarkColour);
            cairo_move_to(cr, kMarkX, cy);
            cairo_line_to(cr, kMarkX + kMarkSize, cy - kMarkSize / 2);
            cairo_line_to(cr, kMarkX + kMarkSize, cy + kMarkSize / 2);
            cairo_close_path(cr);
            cairo_fill(cr);
            // The joining line is drawn only for a code that was really moved; half a pixel is
            // ignored.
            if (std::fabs(labels[i] - cy) > 0.5) {
                cairo_set_line_width(cr, 1);
                cairo_move_to(cr, kMarkX + kMarkSize, cy);
                cairo_line_to(cr, kMarkX + kMarkSize + 10, labels[i]);
                cairo_stroke(cr);
            }
            c_.write(text(shown[i]->code), kMarkX + kMarkSize + 12, labels[i] + 4, kTextSmall);
        }
        c_.write("maxima", kMarkX, kSpanTop - 8, kTextSmall);
    }

    void scale() {
        // The bar is at most 360 px high and leaves 60 px beneath it for the two key boxes, the
        // lower of which ends 50 px below the bar.
        const double x0 = 1080, w = 22, top = kSpanTop, height = std::min(360.0, bottom_ - kSpanTop - 60);
        const int slices = 120;
        for (int i = 0; i < slices; ++i) {
            // Slices run from the top down, so the value is turned round: the highest level is on
            // top. Each takes the colour at its middle.
            c_.colour(viridis(1.0 - (i + 0.5) / slices));
            // Half a pixel of extra height hides the seam to the next slice, which is then painted
            // over it.
            cairo_rectangle(c_.cr(), x0, top + i * height / slices, w, height / slices + 0.5);
            cairo_fill(c_.cr());
        }
        c_.frame(x0, top, w, height, kInk);
        const double step = high_ - low_ > 40 ? 10 : 5;
        for (double v = low_; v <= high_ + 1e-9; v += step) {
            const double py = top + (high_ - v) / (high_ - low_) * height;
            c_.hline(x0 + w, x0 + w + 4, py, kInk);
            c_.write(whole(v), x0 + w + 8, py + 4, kTextSmall);
        }
        c_.write("dB", x0, top - 8, kTextSmall);
        const double ny = top + height + 14;
        c_.fillRect(x0, ny, w, 14, 0xffffff);
        c_.frame(x0, ny, w, 14, kInk);
        c_.write("none", x0 + w + 8, ny + 11, kTextSmall);
        c_.fillRect(x0, ny + 22, w, 14, 0x21918c);
        c_.hatch(x0, ny + 22, w, 14, kHatch, 1.4);
        c_.frame(x0, ny + 22, w, 14, kInk);
        c_.write("undecided", x0 + w + 8, ny + 33, kTextSmall);
    }

    Canvas& c_;
    const zorb_chart& chart_;
    double rowHeight_ = 0, bottom_ = 0, panelWidth_ = 0, low_ = 0, high_ = 0;
};

// The font is set first, because the drawing classes measure text on this context to wrap captions
// and place labels. The white ground covers the page in chart pixels, before anything else is
// drawn.
void paint(const zorb_chart& chart, cairo_t* cr, const Font& font) {
    font.use(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, kWidth, kHeight);
    cairo_fill(cr);
    Canvas canvas(cr);
    if (chart.kind == ZORB_CHART_SPAN) {
        HeatMap(canvas, chart).draw();
    } else {
        Timeline(canvas, chart).draw();
    }
}

void render(const zorb_chart& chart, Sink& sink) {
    // Checked before any other field is read: with a different version or size, the fields could
    // lie elsewhere in the struct.
    if (chart.abi != ZORB_CHART_ABI_VERSION || chart.size != sizeof(zorb_chart))
        throw Failure("the drawing plugin does not match this zorb");
    // What each kind needs to be drawn at all. The drawing code relies on it: it divides by days,
    // hours and stepHours and reads the first band without asking again.
    if (chart.kind == ZORB_CHART_SPAN ? chart.days < 1 || chart.bandCount < 1 || !chart.cells
                                      : chart.bandCount < 1 || chart.hours <= 0 || chart.stepHours <= 0)
        throw Failure("nothing to draw");
    // Declared before the page, so that it is destroyed after it: the page's context uses this
    // font until it is gone.
    const Font font(chart.fontConfigFile);
    Page page(chart.format, kWidth, kHeight, sink, chart.pdfDate, false, "unknown chart format");
    paint(chart, page.cr(), font);
    // The picture reaches the sink here, so a failure while painting leaves before this step.
    page.finish();
}

}  // namespace
}  // namespace zorb::chart

// The entry has C linkage, so no exception may leave it: guarded() catches them, copies the
// message into error, cut to errorSize, and returns 1. Success returns 0 and leaves error
// untouched.
extern "C" __attribute__((visibility("default"))) int zorb_chart_render_v2(const zorb_chart* chart, zorb_chart_sink sink,
                                                                            void* closure, char* error,
                                                                            size_t errorSize) {
    return zorb::chart::guarded(error, errorSize, [&] {
        // Inside the guarded call, so that a null argument ends as a message too, and before chart
        // is dereferenced below.
        if (!chart || !sink) throw zorb::chart::Failure("nothing to draw");
        zorb::chart::Sink s{sink, closure};
        zorb::chart::render(*chart, s);
    });
}
