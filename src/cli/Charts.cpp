/*
 * Turns a finished forecast or sked into a picture by flattening it into the plain zorb_chart
 * struct and handing that to drawChart. The builders for a day, a span of days and a sked night
 * share one path: fill a ChartData with texts, ticks or cells, windows or marks and caption lines,
 * then call its draw, which sets the array pointers last and returns the image's bytes. The struct
 * holds raw pointers into the ChartData, which must therefore live until draw returns. Day and
 * sked charts carry the single steps of a band, a span carries one value per band and hour. What
 * drawChart throws passes through to the caller.
 */
#include "cli/Charts.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <limits>

#include "cli/ChartPlugin.hpp"
#include "plan/PlanOutput.hpp"
#include "shell/Texts.hpp"

namespace zorb::cli {

using namespace forecast;

namespace {

// Stands for a missing level, heading or rate; NaN is unequal even to itself, so test for it with
// std::isnan.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// Any format other than SVG or PNG is drawn as PDF.
int chartFormat(OutputFormat format) {
    switch (format) {
        case OutputFormat::Svg: return ZORB_CHART_SVG;
        case OutputFormat::Png: return ZORB_CHART_PNG;
        default: return ZORB_CHART_PDF;
    }
}

// Whole frequencies lose the decimal: 50 gives "50 MHz", 70.2 gives "70.2 MHz".
std::string mhzText(double mhz) { return fixed(mhz, mhz == std::floor(mhz) ? 0 : 1) + " MHz"; }

// Fractional and signed: 90 minutes give 1.5, and a `to` before `from` gives a negative number.
double hoursBetween(Seconds from, Seconds to) { return std::chrono::duration<double>(to - from).count() / 3600.0; }

// Owns every text and array the plain chart points into.
struct ChartData {
    // Value-initialised, so fields that a builder does not set for its kind of chart stay zero or
    // null.
    zorb_chart chart{};
    std::deque<std::string> texts;  // a deque keeps the addresses
    std::vector<const char*> caption, dayLabels;
    // One inner vector per band; bands points into their buffers, which stay put when the outer
    // vector grows because the inner vectors are moved, not copied.
    std::vector<std::vector<zorb_chart_step>> steps;
    std::vector<zorb_chart_band> bands;
    std::vector<zorb_chart_tick> ticks;
    std::vector<zorb_chart_window> windows;
    // Band after band, days * 24 hourly levels each; filled for a span only.
    std::vector<double> cells;
    std::vector<unsigned char> undecided;
    std::vector<zorb_chart_mark> marks;
    // One value per step of the first band, filled by the day chart when a link is given.
    std::vector<double> rates;

    // The returned pointer is good for as long as this ChartData lives. In a vector, growth would
    // move short texts, since those are stored inside the string object itself.
    const char* keep(std::string text) { return texts.emplace_back(std::move(text)).c_str(); }

    // Pointers and counts are taken here and not while filling, since a push_back may move a
    // vector's buffer. Call it last, when everything has been added.
    std::string draw(OutputFormat format, const CivilDate& date) {
        chart.format = chartFormat(format);
        // The stamp comes from the chart's date and not from the clock, so drawing the same
        // forecast again gives the same stamp.
        chart.pdfDate = keep(isoDate(date) + "T00:00:00Z");
        chart.caption = caption.data();
        chart.captionCount = static_cast<int>(caption.size());
        chart.bands = bands.data();
        chart.bandCount = static_cast<int>(bands.size());
        chart.ticks = ticks.data();
        chart.tickCount = static_cast<int>(ticks.size());
        chart.windows = windows.data();
        chart.windowCount = static_cast<int>(windows.size());
        chart.dayLabels = dayLabels.data();
        // An empty vector's data() need not be null, so null is set outright where the chart has
        // no grid.
        chart.cells = cells.empty() ? nullptr : cells.data();
        chart.undecided = undecided.empty() ? nullptr : undecided.data();
        chart.marks = marks.data();
        chart.markCount = static_cast<int>(marks.size());
        chart.rates = rates.empty() ? nullptr : rates.data();
        chart.rateCount = static_cast<int>(rates.size());
        return drawChart(chart);
    }

    // The band's steps as the chart takes them, from `from`.
    void addBand(const BandForecast& band, Seconds from) {
        std::vector<zorb_chart_step>& out = steps.emplace_back();
        for (const StepRow& row : band.steps) {
            if (row.utc < from) continue;
            const ForecastStep& s = row.step;
            zorb_chart_step step{};
            step.level = s.levelDb ? *s.levelDb : kNone;
            step.heading = s.levelDb ? s.headingFromOwn.azimuthDeg : kNone;
            step.reason = *reasonCode(s.reason);
            // Level, heading and side go together: without a level the first two are NaN and the
            // side is 0.
            step.side = s.levelDb ? sideLetter(s.hotSide) : 0;
            step.poor = s.poor ? 1 : 0;
            step.undecided = row.undecided ? 1 : 0;
            out.push_back(step);
        }
        // data() is taken only now that `out` is full; a push_back after this could move the
        // buffer and leave the band pointing at freed memory.
        bands.push_back({keep(mhzText(band.frequencyMHz)), out.data(), static_cast<int>(out.size())});
    }
};

std::string sourceTitle(const ForecastInputs& in) {
    if (in.sourceText == "all") return "every active shower and the sporadic background";
    if (in.sourceText == "sporadic") return "the sporadic background alone";
    return in.sourceText + " alone";
}

std::string bandList(const ForecastRun& run) {
    std::string text;
    for (const BandForecast& b : run.bands) text += (text.empty() ? "" : ", ") + fixed(b.frequencyMHz, b.frequencyMHz == std::floor(b.frequencyMHz) ? 0 : 1);
    return text + " MHz";
}

std::string pathSubtitle(const ForecastRun& run) {
    const ForecastInputs& in = run.inputs;
    return "Path " + in.own.label + " to " + in.partner.label + ": " + fixed(run.path.distanceKm, 0) + " km, bearing " +
           degrees(run.path.azimuthFromOwnDeg) + "\u00b0; " + bandList(run) + "; sources: " + sourceTitle(in) +
           "; step " + std::to_string(in.stepMinutes) + " min";
}

std::string levelCaption() {
    return "Level: dB against one echo per hour at the standard station (400 W, 14 dBi at both ends, -130 dBm "
           "threshold); none: nothing reflects. Poor: no level or one below -10 dB.";
}

std::string modelCaption() { return std::string("Model: ") + kForecastModelVersion + "."; }

// Tests the offsets at the given instants, not the zone's name, so London in winter counts as UTC.
// An empty list gives true.
bool allUtc(const std::vector<WallClock>& clocks) {
    return std::all_of(clocks.begin(), clocks.end(), [](const WallClock& c) { return c.offsetMinutes == 0; });
}

// "local CET": the zone's abbreviation where it is short.
std::string zoneLabel(const std::vector<WallClock>& clocks) {
    // The abbreviation is the one in force at the first instant, even if the clocks change later
    // on the axis.
    std::string text = "local";
    if (!clocks.empty() && !clocks.front().abbreviation.empty() && clocks.front().abbreviation.size() <= 5)
        text += " " + clocks.front().abbreviation;
    return text;
}

// Needs at least one band, because the rates, the best windows and the caption are taken from
// bands.front().
std::string dayChart(const ForecastDocument& d, OutputFormat format) {
    ChartData data;
    zorb_chart& c = data.chart;
    const ForecastRun& run = d.run;
    const Seconds start{daysOf(d.from)};
    c.kind = ZORB_CHART_DAY;
    c.title = data.keep(std::string(kProgramTitle) + " - zorb " + plan::versionNumber() + " forecast " +
                        isoDate(d.from) + ", 00-24 UTC");
    c.subtitle = data.keep(pathSubtitle(run));
    c.hours = 24;
    c.stepHours = run.inputs.stepMinutes / 60.0;
    for (const BandForecast& band : run.bands) data.addBand(band, start);
    const ForecastInputs& in = run.inputs;
    if (in.link) {
        // The first band's, as its best windows are; none where nothing reflects.
        for (const StepRow& row : run.bands.front().steps)
            if (row.utc >= start)
                data.rates.push_back(row.step.levelDb ? row.stationEchoesPerHour.value_or(0) : kNone);
        c.rateLabel = data.keep("echoes per hour " + in.own.label + " hears while " + in.partner.label + " sends, " +
                                mhzText(run.bands.front().frequencyMHz) + " (right axis); link budget " +
                                fixed(linkBudgetDb(*in.link), 1) + " dB against the standard station" +
                                (in.link->calibratedReceivingSideDb ? ", as calibrated" : ""));
    }

    std::vector<Seconds> tickTimes;
    // Thirteen instants, 0 to 24 inclusive; tick.at below is 2 * i and depends on this spacing of
    // two hours.
    for (int h = 0; h <= 24; h += 2) tickTimes.push_back(start + std::chrono::hours(h));
    const std::vector<WallClock> local = wallClocks(d.zone, tickTimes);
    const bool localRow = !allUtc(local);
    c.axisRows = localRow ? 2 : 1;
    c.axisNames[0] = "UTC";
    if (localRow) c.axisNames[1] = data.keep(zoneLabel(local));
    for (std::size_t i = 0; i < tickTimes.size(); ++i) {
        zorb_chart_tick tick{};
        tick.at = static_cast<double>(2 * i);
        // The last tick is the next day's midnight, so its label is written out to end the axis at
        // 24:00 instead of 00:00.
        tick.labels[0] = data.keep(i + 1 == tickTimes.size() ? "24:00" : hhmmUtc(tickTimes[i]));
        if (localRow) tick.labels[1] = data.keep(hhmm(local[i]));
        data.ticks.push_back(tick);
    }
    const std::vector<Window> best = bestWindows(run.bands.front(), start, start + std::chrono::hours(24), 1);
    for (std::size_t i = 0; i < best.size(); ++i) {
        const Window& w = best[i];
        // Positions are hours from the day's start: a window from 21:00 UTC lasting 3 hours runs
        // from 21 to 24.
        const double from = hoursBetween(start, w.start);
        // The heading stands in the strip beneath.
        data.windows.push_back({from, from + w.hours, data.keep(std::to_string(i + 1)), nullptr});
    }
    data.caption.push_back(data.keep(levelCaption() + " Hatched: poor in every band drawn, lettered by the first "
                                     "band's reason. Best windows of " + mhzText(run.bands.front().frequencyMHz) +
                                     (in.link ? " by the own station's echoes per hour" : "") + ", numbered best first." +
                                     (in.link ? " Echoes per hour: each source scaled by its own (s - 1) / 2 power of "
                                                "the link budget, so the curve is no fixed offset of the level."
                                              : "")));
    if (localRow) data.caption.push_back(data.keep("Local time: TZ " + zoneName(d.zone) + "."));
    data.caption.push_back(data.keep(modelCaption()));
    return data.draw(format, d.from);
}

// The maxima of the selected showers that fall within [from, until).
std::vector<std::pair<int, std::string>> showerMaxima(const ForecastInputs& in, Seconds from, Seconds until) {
    std::vector<std::pair<int, std::string>> marks;
    const Instant start = instantOf(from);
    const double minutes = hoursBetween(from, until) * 60;
    for (const ShowerEntry& e : showerTable()) {
        if (!std::isfinite(e.lambdaMaxDeg)) continue;
        const bool wanted = in.selection.allShowers ||
                            std::find(in.selection.codes.begin(), in.selection.codes.end(), e.code) != in.selection.codes.end();
        if (!wanted) continue;
        Instant t = instantOfSolarLongitude(e.lambdaMaxDeg, start);
        // Relies on instantOfSolarLongitude searching forward from the instant it is given. The
        // next search starts 300 days on, past the maximum just found and well short of the next
        // one about 365 days later, so a span of over a year can mark a shower again without
        // skipping a year.
        while (minutesBetween(start, t) < minutes) {
            // Whole days counted from 0: a maximum 3600 minutes after the start is 3600 / 1440 =
            // 2.5, so day 2.
            marks.emplace_back(static_cast<int>(std::floor(minutesBetween(start, t) / 1440)), e.code);
            // The same longitude comes back a year later.
            t = instantOfSolarLongitude(e.lambdaMaxDeg, addMinutes(t, 300 * 1440.0));
        }
    }
    // Pairs sort by day and then by code, which fixes the order of showers that share a day.
    std::sort(marks.begin(), marks.end());
    return marks;
}

std::string spanChart(const ForecastDocument& d, OutputFormat format) {
    ChartData data;
    zorb_chart& c = data.chart;
    const ForecastRun& run = d.run;
    const Seconds start{daysOf(d.from)};
    // Both ends count: 1 to 3 March is a difference of 2, so 3 days.
    const int days = static_cast<int>((daysOf(d.to) - daysOf(d.from)).count()) + 1;
    c.kind = ZORB_CHART_SPAN;
    c.title = data.keep(std::string(kProgramTitle) + " - zorb " + plan::versionNumber() + " forecast " +
                        isoDate(d.from) + " to " + isoDate(d.to));
    c.subtitle = data.keep(pathSubtitle(run));
    c.days = days;
    for (int i = 0; i < days; ++i) data.dayLabels.push_back(data.keep(isoDate(civilOf(daysOf(d.from) + std::chrono::days(i)))));
    data.cells.assign(run.bands.size() * static_cast<std::size_t>(days) * 24, kNone);
    data.undecided.assign(data.cells.size(), 0);
    for (std::size_t b = 0; b < run.bands.size(); ++b) {
        const BandForecast& band = run.bands[b];
        // A span hands over no steps; its levels go into cells, so the bands must be pushed in the
        // order of the cell blocks.
        data.bands.push_back({data.keep(mhzText(band.frequencyMHz)), nullptr, 0});
        // Each hour's cell holds the best of its steps.
        for (const StepRow& row : band.steps) {
            const long hour = std::chrono::duration_cast<std::chrono::hours>(row.utc - start).count();
            if (hour < 0 || hour >= static_cast<long>(days) * 24) continue;
            // Band first, then hours since the start: in a span of 3 days, band 1 at hour 26 lands
            // at 1 * 3 * 24 + 26 = 98.
            const std::size_t i = b * static_cast<std::size_t>(days) * 24 + static_cast<std::size_t>(hour);
            // The isnan test lets the first level in, since a comparison with NaN is false; an
            // hour without any level stays NaN.
            if (row.step.levelDb && (std::isnan(data.cells[i]) || *row.step.levelDb > data.cells[i]))
                data.cells[i] = *row.step.levelDb;
            // One undecided step marks the whole hour, even if the level kept came from another
            // step.
            if (row.undecided) data.undecided[i] = 1;
        }
    }
    for (const auto& [day, code] : showerMaxima(run.inputs, start, start + std::chrono::days(days)))
        data.marks.push_back({day, data.keep(code)});
    data.caption.push_back(data.keep(levelCaption() + " Marks: the showers' maxima, on their UTC day."));
    data.caption.push_back(data.keep(modelCaption()));
    return data.draw(format, d.from);
}

}  // namespace

std::string renderForecastChart(const ForecastDocument& document, OutputFormat format) {
    return document.span ? spanChart(document, format) : dayChart(document, format);
}

// Draws the run's first band only. ranks[i] belongs to windows[i], so the two vectors must be
// equally long.
std::string renderSkedChart(const SkedDocument& s, OutputFormat format) {
    ChartData data;
    zorb_chart& c = data.chart;
    const ForecastRun& run = s.run;
    const ForecastInputs& in = run.inputs;
    const BandForecast& band = run.bands.front();
    c.kind = ZORB_CHART_SKED;
    c.title = data.keep(std::string(kProgramTitle) + " - zorb " + plan::versionNumber() + " sked, night of " +
                        isoDate(s.night));
    c.subtitle = data.keep(in.own.label + " (own) and " + in.partner.label + ": " + fixed(run.path.distanceKm, 0) +
                           " km, " + mhzText(band.frequencyMHz) + ", every active shower and the sporadic background");
    c.hours = hoursBetween(s.start, s.end);
    c.stepHours = in.stepMinutes / 60.0;
    data.addBand(band, s.start);

    // Ticks on the own clock's even hours, with UTC and the partner's clock beneath.
    std::vector<Seconds> candidates;
    // Quarter hours, because some zones stand off UTC by 30 or 45 minutes and their even hours
    // then fall between UTC's full hours; the end itself is included.
    for (Seconds t = s.start; t <= s.end; t += std::chrono::minutes(15)) candidates.push_back(t);
    const std::vector<WallClock> own = wallClocks(s.ownZone, candidates);
    std::vector<Seconds> tickTimes;
    std::vector<WallClock> ownTicks;
    // Picked by what the own clock shows and not by counting two hours on, so the ticks stay on
    // even hours when the clocks change; the gap at the change can then be one or three real
    // hours.
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (own[i].minute == 0 && own[i].hour % 2 == 0) {
            tickTimes.push_back(candidates[i]);
            ownTicks.push_back(own[i]);
        }
    const std::vector<WallClock> partner = wallClocks(s.partnerZone, tickTimes);
    c.axisRows = s.partnerZoneGiven ? 3 : 2;
    c.axisNames[0] = "own";
    c.axisNames[1] = "UTC";
    if (s.partnerZoneGiven)
        c.axisNames[2] = "partner";
    for (std::size_t i = 0; i < tickTimes.size(); ++i) {
        zorb_chart_tick tick{};
        tick.at = hoursBetween(s.start, tickTimes[i]);
        tick.labels[0] = data.keep(hhmm(ownTicks[i]));
        tick.labels[1] = data.keep(hhmmUtc(tickTimes[i]));
        if (s.partnerZoneGiven) tick.labels[2] = data.keep(hhmm(partner[i]));
        data.ticks.push_back(tick);
    }
    // Whoever starts takes the periodText call with true below, so these names and that flag must
    // stay paired.
    const std::string firstName = s.first.ownFirst ? in.own.label : in.partner.label;
    const std::string secondName = s.first.ownFirst ? in.partner.label : in.own.label;
    for (std::size_t i = 0; i < s.windows.size(); ++i) {
        const Window& w = s.windows[i];
        const double from = hoursBetween(s.start, w.start);
        const std::string headings = in.own.label + " " + degrees(w.fromOwn.azimuthDeg) + "\u00b0, " + in.partner.label +
                                     " " + degrees(w.fromPartner.azimuthDeg) + "\u00b0";
        // The window on the picture carries its rank, while the caption numbers the windows in
        // their stored order and repeats the rank, so the two can be matched.
        data.windows.push_back({from, from + w.hours, data.keep(std::to_string(s.ranks[i])), data.keep(headings)});
        const Seconds end = w.start + std::chrono::hours(w.hours);
        // Each window needs a level here, as levelDb is read without a fallback. An end at
        // midnight is written 24:00: 22:00 plus 2 hours reads 22:00-24:00.
        data.caption.push_back(data.keep("Sked " + std::to_string(i + 1) + " (rank " + std::to_string(s.ranks[i]) +
                                         "): " + hhmmUtc(w.start) + "-" + (hhmmUtc(end) == "00:00" ? std::string("24:00") : hhmmUtc(end)) +
                                         " UTC, " + fixed(*w.levelDb, 1) + " dB, side " + sideLetter(w.side) +
                                         "; point " + headings + "."));
    }
    if (s.windows.empty()) data.caption.push_back(data.keep("No window tonight: no hour has half its steps above poor."));
    data.caption.push_back(data.keep("Rule: " + s.first.rule));
    data.caption.push_back(data.keep("Periods of " + std::to_string(s.periodSeconds) + " s from the full hour: " +
                                     firstName + " transmits " + periodText(s.periodSeconds, true) + "; " + secondName +
                                     " " + periodText(s.periodSeconds, false) + "."));
    data.caption.push_back(data.keep("Clocks: own TZ " + zoneName(s.ownZone) +
                                     (s.partnerZoneGiven ? ", partner TZ " + zoneName(s.partnerZone) : std::string(", the partner's needs --partner-tz")) +
                                     ". " + levelCaption() + " " + modelCaption()));
    return data.draw(format, s.night);
}

}  // namespace zorb::cli
