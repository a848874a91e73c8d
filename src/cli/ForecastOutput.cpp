/*
 * Renders a finished forecast as text, CSV or JSON; renderForecast picks the writer. A single day
 * is shown step by step with its best windows, a span of days as one summary per date, built by
 * daySummaries from the same rows. Nothing is forecast again here: the writers read the StepRows
 * of the run, and only windows, hourly means and daily bests are derived on the way. Text rounds
 * for reading and uses words such as "none", while CSV leaves a missing value blank and JSON
 * writes null. Column headings and row writers are separate strings, so a column must change in
 * both.
 */
#include "cli/ForecastOutput.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "cli/LinkOptions.hpp"
#include "forecast/Assumptions.hpp"
#include "plan/PlanOutput.hpp"
#include "shell/Texts.hpp"

namespace zorb::cli {

using namespace forecast;

namespace {


// Whole frequencies lose the decimal: 144 gives "144", 50.5 gives "50.5".
std::string mhzText(double mhz) { return fixed(mhz, mhz == std::floor(mhz) ? 0 : 1); }

// Milliseconds: a short ping of 0.004 s must not read 0.00.
std::string pingText(const std::optional<double>& seconds) {
    if (!seconds) return "-";
    const double ms = *seconds * 1000.0;
    // The limit is 9.95 rather than 10 because anything from there would round to "10.0": 9.94 ms
    // reads 9.9 and 9.96 ms reads 10.
    return fixed(ms, ms < 9.95 ? 1 : 0);
}


// 24:00 for the midnight that ends the day.
std::string dayEnd(Seconds t) { return hhmmUtc(t) == "00:00" ? "24:00" : hhmmUtc(t); }

// Gives the code and the rounded share, such as "GEM 63%" for 0.625; rounding before formatting
// sends the half upward. A row that nothing leads gives "-".
std::string leadingText(const StepRow& row) {
    if (row.leading < 0) return "-";
    const SourceContribution& c = row.step.sources[static_cast<std::size_t>(row.leading)];
    return std::string(c.code) + " " + fixed(std::round(c.share * 100), 0) + "%";
}



// Text names a station by its label; CSV and JSON carry the given text instead.
std::string stationLabel(const Place& p) { return p.label; }

// What the own station hears at a step: the link budget's rate, or the
// standard station's where none is given.
double stationRate(const StepRow& row, const ForecastInputs& in) {
    // runForecast fills the rate only with a link budget, so the fallback works with a budget of 0
    // dB.
    return row.stationEchoesPerHour.value_or(stationEchoesPerHour(row.step, budgetDbOf(in)));
}

std::string zoneLine(const ForecastDocument& d) {
    // Collects each distinct abbreviation and offset in order of appearance, so a run across a
    // clock change shows both, joined by "then". The first band is enough because all bands share
    // the same instants.
    std::vector<std::string> seen;
    for (const StepRow& row : d.run.bands.front().steps) {
        const std::string z = (row.local.abbreviation.empty() ? std::string("") : row.local.abbreviation + " ") +
                              offsetText(row.local.offsetMinutes);
        if (std::find(seen.begin(), seen.end(), z) == seen.end()) seen.push_back(z);
    }
    std::string text = "Local time: TZ " + zoneName(d.zone) + ", ";
    // At most three are printed, which keeps the line short on long spans.
    for (std::size_t i = 0; i < seen.size() && i < 3; ++i) text += (i ? " then " : "") + seen[i];
    return text;
}

// Puts the source option into words for the header. The two fixed words are handled first;
// anything else is read as a comma-separated list of codes.
std::string sourceWords(const ForecastInputs& in) {
    if (in.sourceText == "all") return "every active shower and the sporadic background";
    if (in.sourceText == "sporadic") return "the sporadic background alone";
    std::string text;
    std::istringstream parts(in.sourceText);
    for (std::string code; std::getline(parts, code, ',');) {
        std::string name = code == "sporadic" ? "the sporadic background" : code;
        // A code that findShower knows gets its name in brackets; any other stands as it was
        // given.
        if (const ShowerEntry* e = findShower(code)) name = code + " (" + e->name + ")";
        text += (text.empty() ? "" : ", ") + name;
    }
    return text + " alone";
}

// Writes one line of the best windows list: UTC and local times, strength, side, pointing and
// leading source.
std::string windowText(const Window& w, const BandForecast& band, const Zone&) {
    const auto end = w.start + std::chrono::hours(w.hours);
    std::string local, localEnd;
    for (const StepRow& row : band.steps) {
        // Local times are taken from the rows, not converted again, so a clock change inside the
        // window comes out right. The end needs a row exactly at that instant; for a day's last
        // hour that is the closing midnight.
        if (row.utc == w.start) local = hhmm(row.local);
        if (row.utc == end) localEnd = hhmm(row.local);
    }
    std::string text = hhmmUtc(w.start) + "-" + dayEnd(end) + " UTC";
    // Without a row at both ends the local part is dropped rather than half shown.
    if (!local.empty() && !localEnd.empty()) text += " (" + local + "-" + localEnd + " local)";
    // With a link budget the own station's rate takes the level's place.
    text += "  " + (w.stationEchoesPerHour ? echoesText(*w.stationEchoesPerHour) + "/h" : fixed(*w.levelDb, 1) + " dB") + "  side " + std::string(1, sideLetter(w.side)) + "  az " +
            degrees(w.fromOwn.azimuthDeg) + " el " + fixed(std::round(w.fromOwn.elevationDeg), 0) + "  " +
            w.leadingSource;
    // One undecided step within the window is enough for the mark.
    if (w.undecided) text += "  ?";
    return text;
}

// Needs at least one band, since hot spots and time zone are read from the first.
void writeHeader(std::ostringstream& out, const ForecastDocument& d) {
    const ForecastRun& run = d.run;
    const ForecastInputs& in = run.inputs;
    std::string title = std::string(kProgramTitle) + " - zorb " + plan::versionNumber() + " forecast ";
    title += d.span ? isoDate(d.from) + " to " + isoDate(d.to) : isoDate(d.from) + ", 00-24 UTC";
    line(out, title);
    line(out, "");
    paragraph(out,
              "Path " + stationLabel(in.own) + " to " + stationLabel(in.partner) + ": " +
                  fixed(run.path.distanceKm, 0) + " km, bearing " + degrees(run.path.azimuthFromOwnDeg) + " from " +
                  stationLabel(in.own) + ", " + degrees(run.path.azimuthFromPartnerDeg) + " from " +
                  stationLabel(in.partner) + ".");
    std::string spots;
    const BandForecast& first = run.bands.front();
    for (int s = 0; s < 2; ++s) {
        // A side without a hot spot is passed over; with neither side the whole sentence goes.
        if (!first.hotSpotOffsetDeg[s]) continue;
        const double o = *first.hotSpotOffsetDeg[s];
        // The sign becomes a word: an offset of -34.4 on side A reads "A 34 left", because offsets
        // count clockwise from the bearing.
        spots += std::string(spots.empty() ? "" : ", ") + (s ? "B " : "A ") + fixed(std::fabs(std::round(o)), 0) +
                 (o < 0 ? " left" : " right");
    }
    if (!spots.empty())
        paragraph(out, "Hot spots seen from " + stationLabel(in.own) + ": " + spots +
                           " of the path (degrees; the best placed radiant's reflection points, " +
                           mhzText(first.frequencyMHz) + " MHz).");
    paragraph(out, "Sources: " + sourceWords(in) + "; step " + std::to_string(in.stepMinutes) +
                       " min; antennas from " + fixed(in.minElevationDeg, 0) + " degrees elevation.");
    if (in.link) paragraph(out, linkSentence(in));
    line(out, zoneLine(d));
    // The question mark is explained only when an end is a square, since only then can a row be
    // undecided.
    if (in.own.square || in.partner.square)
        paragraph(out, "A 4-character locator is a square about 110 x 220 km: \"?\" marks each time the "
                       "level spreads over more than " + fixed(kUndecidedSpreadDb, 0) +
                       " dB, turns none or poor, or the hot side changes within it, so the answer cannot be "
                       "decided at that precision" + std::string(d.span ? " (a day's row: \"Nh?\" for N such hours)." : "."));
}

// The figures for bar and poor steps come from the constants, so the legend follows when a
// threshold changes.
void writeLegend(std::ostringstream& out, bool span) {
    line(out, "");
    paragraph(out, "Level: dB against one echo per hour at the standard station (400 W, 14 dBi at both ends, "
                   "-130 dBm threshold); none: nothing reflects.");
    paragraph(out, std::string("Bar: \" \" none or below ") + fixed(kBarThresholdsDb[0], 0) + " dB, \"░\" " +
                       fixed(kBarThresholdsDb[0], 0) + " to " + fixed(kBarThresholdsDb[1], 0) + ", \"▒\" " +
                       fixed(kBarThresholdsDb[1], 0) + " to " + fixed(kBarThresholdsDb[2], 0) + ", \"▓\" " +
                       fixed(kBarThresholdsDb[2], 0) + " to " + fixed(kBarThresholdsDb[3], 0) + ", \"█\" " +
                       fixed(kBarThresholdsDb[3], 0) + " dB and above" +
                       (span ? "; each hour's cell is the best of its steps." : "."));
    paragraph(out, "Side: A lies left of the path seen from the own station, B right, with the hot side's share. "
                   "Az El: heading and elevation to point at from the own station, degrees. Ping ms: mean ping "
                   "length, milliseconds. Source: the leading source and its share of the echoes.");
    // The reason letters appear in the day table only, so a span leaves them unexplained.
    if (!span) {
        paragraph(out, "Why: a poor step has no level or one below " + fixed(assumption::kPoorBelowLevelDb, 0) +
                       " dB (one echo in ten hours). H radiant below the horizon at the reflection "
                       "points, Z radiant near the zenith of the midpoint, P radiant along the path, D path "
                       "beyond the single-hop limit, V no common volume, S no active source.");
    }
    paragraph(out, std::string("Model: ") + kForecastModelVersion + ".");
}

// Writes one line per step. The widths in the heading and in the rows below must agree, including
// the optional Echo/h and Sq columns.
void writeDayRows(std::ostringstream& out, const BandForecast& band, bool squares, bool link) {
    line(out, std::string("UTC   Local   Level  Bar   ") + (link ? "Echo/h  " : "") +
                  "Side    Az  El  Ping ms  Source     Why" + std::string(squares ? "  Sq" : ""));
    for (const StepRow& row : band.steps) {
        const ForecastStep& s = row.step;
        // Only the closing row may read 24:00, and only if it falls on midnight. The second test
        // keeps a table with a single instant at 00:00, which is both first and last.
        const bool last = &row == &band.steps.back() && row.utc != band.steps.front().utc;
        std::string text = (last ? dayEnd(row.utc) : hhmmUtc(row.utc)) + " " + hhmm(row.local) + "  ";
        text += padLeft(s.levelDb ? fixed(*s.levelDb, 1) : "none", 6) + "  ";
        // The glyph is repeated once per cell, so the bar grows in length and density together: 7
        // dB passes two thresholds and gives "▒▒".
        std::string bar = barGlyph(s.levelDb);
        const int cells = barCells(s.levelDb);
        std::string bars;
        for (int i = 0; i < cells; ++i) bars += bar;
        text += padRight(bars, 4) + "  ";
        // A step without a level shows "-" rather than a rate of zero.
        if (link) text += padLeft(row.step.levelDb ? echoesText(row.stationEchoesPerHour.value_or(0)) : "-", 6) + "  ";
        if (s.levelDb) {
            text += std::string(1, sideLetter(s.hotSide)) + " " + padLeft(fixed(std::round(s.hotShare * 100), 0) + "%", 4) +
                    "  " + padLeft(degrees(s.headingFromOwn.azimuthDeg), 3) + " " +
                    padLeft(fixed(std::round(s.headingFromOwn.elevationDeg), 0), 3) + "  " +
                    padLeft(pingText(s.pingLengthS), 7);
        } else {
            text += "-     " "     -   -        -";
        }
        // The reason is padded even when empty, so that the question mark after it keeps its
        // column; the loop below strips blanks left at the end.
        text += "  " + padRight(leadingText(row), 9) + "  " + padRight(reasonCode(s.reason), 3);
        if (squares) text += row.undecided ? "  ?" : "";
        while (!text.empty() && text.back() == ' ') text.pop_back();
        line(out, text);
    }
}

// The best step of each UTC hour of one date.
struct DaySummary {
    CivilDate date;
    // The highest level among each hour's steps; nullopt when none of them has a level.
    std::array<std::optional<double>, 24> hours{};
    // Set as soon as one step of the hour is undecided.
    std::array<bool, 24> undecided{};
    // Indexed by the PoorReason value, with slot 0 (kNone) left unused. The size 7 is repeated in
    // reasonAt and in daySummaries, so a new reason must change all three.
    std::array<std::array<int, 7>, 24> reasons{};  // counts of the none steps' reasons by hour
    // Points into the band's steps, so a summary must not outlive the band, nor may its steps be
    // resized meanwhile.
    const StepRow* best = nullptr;
    // Why an hour has no level: the most frequent reason of its steps.
    std::optional<PoorReason> reasonAt(int hour) const {
        const auto& counts = reasons[static_cast<std::size_t>(hour)];
        // One step with a level is enough to leave the hour without a reason.
        if (hours[static_cast<std::size_t>(hour)]) return std::nullopt;
        int most = 0;
        std::optional<PoorReason> why;
        // A strict comparison lets the lower enum value win a tie. An hour without any counted
        // step gives nullopt.
        for (int r = 1; r < 7; ++r)
            if (counts[static_cast<std::size_t>(r)] > most) most = counts[static_cast<std::size_t>(r)], why = static_cast<PoorReason>(r);
        return why;
    }
};

// With a link budget the day's best is the own station's best step.
std::vector<DaySummary> daySummaries(const BandForecast& band, const CivilDate& from, const CivilDate& to) {
    std::vector<DaySummary> days;
    // Every date from first to last gets an entry, even one without rows, so the writers print a
    // complete calendar.
    for (auto d = daysOf(from); d <= daysOf(to); d += std::chrono::days(1)) days.push_back({civilOf(d), {}, {}, {}, nullptr});
    for (const StepRow& row : band.steps) {
        // Days and hours are cut in UTC, whatever the local zone.
        const auto day = std::chrono::floor<std::chrono::days>(row.utc);
        const long index = (day - daysOf(from)).count();
        // The midnight that closes the run belongs to the next date, one past the last entry, and
        // is dropped here.
        if (index < 0 || index >= static_cast<long>(days.size())) continue;
        DaySummary& s = days[static_cast<std::size_t>(index)];
        const int hour = static_cast<int>(std::chrono::duration_cast<std::chrono::hours>(row.utc - day).count());
        auto& cell = s.hours[static_cast<std::size_t>(hour)];
        // The hour's cell keeps the standard level even with a link budget; only the choice of the
        // day's best changes with it.
        if (row.step.levelDb && (!cell || *row.step.levelDb > *cell)) cell = row.step.levelDb;
        if (row.undecided) s.undecided[static_cast<std::size_t>(hour)] = true;
        const int reason = static_cast<int>(row.step.reason);
        // Only steps without a level are counted: a poor step that still has one fills the cell
        // instead. The range test keeps the index inside the array.
        if (!row.step.levelDb && reason > 0 && reason < 7)
            ++s.reasons[static_cast<std::size_t>(hour)][static_cast<std::size_t>(reason)];
        // A best step must have a level, and a strict comparison keeps the earlier of two equals.
        // The station rate of the old best can be read because runForecast sets it on all rows of
        // a run or on none.
        if (row.step.levelDb &&
            (!s.best || (row.stationEchoesPerHour ? *row.stationEchoesPerHour > *s.best->stationEchoesPerHour
                                                  : *row.step.levelDb > *s.best->step.levelDb)))
            s.best = &row;
    }
    return days;
}

// Writes one line per date: a strip of 24 glyphs, one for each UTC hour, then the day's best step.
void writeSpanRows(std::ostringstream& out, const BandForecast& band, const ForecastDocument& d, bool squares) {
    // Columns as the rows below set them: the longest row, "QUA 100%" with
    // 24 undecided hours, ends at column 79.
    // With a link budget the best step's echoes per hour at the own
    // station take the level's five columns.
    const bool link = d.run.inputs.link.has_value();
    std::string header = std::string("Date        Hours 00-23 UTC            Best  Local ") + (link ? "Ech/h" : "Level") +
                         " Side Az  Source";
    if (squares) header += "    Sq";
    line(out, header);
    for (const DaySummary& day : daySummaries(band, d.from, d.to)) {
        std::string strip = "|";
        int undecided = 0;
        for (int h = 0; h < 24; ++h) {
            // One glyph per hour here, whatever the level, unlike the repeated bar of the day
            // table; that keeps the strip 24 characters wide.
            strip += barGlyph(day.hours[static_cast<std::size_t>(h)]);
            undecided += day.undecided[static_cast<std::size_t>(h)] ? 1 : 0;
        }
        strip += "|";
        std::string text = isoDate(day.date) + "  " + strip + " ";
        if (day.best) {
            const ForecastStep& s = day.best->step;
            // Both values read here exist: with a link every row has a station rate, and
            // daySummaries takes only a step with a level as best.
            text += hhmmUtc(day.best->utc) + " " + hhmm(day.best->local) + " " +
                    padLeft(link ? echoesText(*day.best->stationEchoesPerHour) : fixed(*s.levelDb, 1), 5) +
                    " " + std::string(1, sideLetter(s.hotSide)) + "   " +
                    padLeft(degrees(s.headingFromOwn.azimuthDeg), 3) + "  " + padRight(leadingText(*day.best), 8);
        } else {
            text += "--    --     " + padLeft("none", 5) + " -     -  " + padRight("-", 8);
        }
        // Padded to four characters, so "3h?" and "24h?" end in the same column. A day with
        // nothing undecided leaves it blank.
        if (squares && undecided) {
            std::string hours = std::to_string(undecided);
            hours += "h?";
            text += ' ';
            text += padLeft(hours, 4);
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        line(out, text);
    }
}

// Hourly means of one band's steps: rate and ping length.
struct HourMean {
    // Mean over all steps of the hour, with steps that have no level counted as zero.
    double rate = 0;
    // Mean weighted by echo rate; nullopt when no step of the hour has both echoes and a ping
    // length.
    std::optional<double> ping;
};

// Sums the steps of the 24 hours after `from` into hourly slots and divides at the end. The result
// has 24 entries even when some hours have no steps.
std::vector<HourMean> hourMeans(const BandForecast& band, Seconds from) {
    std::vector<HourMean> hours(24);
    std::vector<int> counts(24, 0);
    std::vector<double> pingWeight(24, 0), pingSum(24, 0);
    for (const StepRow& row : band.steps) {
        const long h = std::chrono::duration_cast<std::chrono::hours>(row.utc - from).count();
        // The closing midnight lies 24 hours after the start and would need a 25th slot.
        if (h < 0 || h >= 24) continue;
        const std::size_t i = static_cast<std::size_t>(h);
        // Counted before the check for a level, so that an hour half without reflections shows
        // half the rate.
        ++counts[i];
        if (!row.step.levelDb) continue;
        hours[i].rate += row.step.echoesPerHour;
        if (row.step.pingLengthS) {
            // Weighting makes busy steps count for more: 10 echoes per hour at 0.2 s and 30 at 0.4
            // s give 14 / 40 = 0.35 s, not 0.3.
            pingWeight[i] += row.step.echoesPerHour;
            pingSum[i] += row.step.echoesPerHour * *row.step.pingLengthS;
        }
    }
    for (std::size_t i = 0; i < 24; ++i) {
        // An hour without steps keeps its rate of 0, which relativeText shows as "-".
        if (counts[i]) hours[i].rate /= counts[i];
        if (pingWeight[i] > 0) hours[i].ping = pingSum[i] / pingWeight[i];
    }
    return hours;
}

std::string relativeText(double rate, double base) {
    // The negated tests cover zero, negative and NaN alike, so there is no division by an empty
    // reference hour.
    if (!(base > 0) || !(rate > 0)) return "-";
    const double p = 100 * rate / base;
    // Three forms keep the column narrow: 12.4 reads "12%", 3.14 reads "3.1%" and 0.04 reads
    // "<0.1%". The limit 9.95 avoids "10.0%".
    if (p >= 9.95) return fixed(p, 0) + "%";
    if (p >= 0.1) return fixed(p, 1) + "%";
    return "<0.1%";
}

// Compares the bands hour by hour with the first one as reference, so the order of the bands in
// the inputs decides what 100% means. Each band needs the 12 characters that both heading lines
// reserve.
void writeBandsSideBySide(std::ostringstream& out, const ForecastDocument& d) {
    const auto& bands = d.run.bands;
    // The first step sets hour 0 for all bands, so there must be at least one.
    const Seconds from = bands.front().steps.front().utc;
    line(out, "");
    paragraph(out, "Bands side by side, hourly means: rel is the echo count against " +
                       mhzText(bands.front().frequencyMHz) + " MHz, ping the mean ping length in milliseconds.");
    std::string head = "UTC   Local ";
    for (const BandForecast& b : bands) head += padLeft(mhzText(b.frequencyMHz) + " MHz", 12);
    line(out, head);
    std::string sub = "            ";
    for (std::size_t i = 0; i < bands.size(); ++i) sub += "   rel    ms";
    line(out, sub);
    std::vector<std::vector<HourMean>> means;
    for (const BandForecast& b : bands) means.push_back(hourMeans(b, from));
    for (int h = 0; h < 24; ++h) {
        const StepRow* first = nullptr;
        for (const StepRow& row : bands.front().steps)
            if (row.utc == from + std::chrono::hours(h)) first = &row;
        if (!first) continue;
        std::string text = hhmmUtc(first->utc) + " " + hhmm(first->local) + " ";
        for (std::size_t b = 0; b < bands.size(); ++b) {
            const HourMean& m = means[b][static_cast<std::size_t>(h)];
            // The first band is measured against itself and reads 100% wherever it has echoes, "-"
            // elsewhere.
            text += padLeft(relativeText(m.rate, means[0][static_cast<std::size_t>(h)].rate), 6) +
                    padLeft(pingText(m.ping), 6);
        }
        line(out, text);
    }
}

// Puts the text report together: header, one table per band, the comparison of bands for a single
// day, and the legend last.
std::string renderText(const ForecastDocument& d) {
    std::ostringstream out;
    writeHeader(out, d);
    const bool squares = d.run.inputs.own.square || d.run.inputs.partner.square;
    for (const BandForecast& band : d.run.bands) {
        line(out, "");
        paragraph(out, mhzText(band.frequencyMHz) + " MHz, layer at " + fixed(band.layer.heightKm, 0) +
                           " km (standard deviation " + fixed(band.layer.sigmaKm, 0) + " km)" +
                           (d.run.inputs.layerHeightKm ? ", as given" : ", the band's mean height") + ":");
        // A span gets its daily rows only; the best windows belong to a single day.
        if (d.span) {
            writeSpanRows(out, band, d, squares);
            continue;
        }
        writeDayRows(out, band, squares, d.run.inputs.link.has_value());
        const Seconds from = band.steps.front().utc;
        // Candidates are one hour long within the 24 hours from the first step, and bestWindows
        // returns at most three by default.
        const std::vector<Window> windows = bestWindows(band, from, from + std::chrono::hours(24), 1);
        if (windows.empty()) {
            line(out, "Best windows: none; no hour has half its steps above poor.");
        } else {
            line(out, "");
            line(out, "Best windows (whole hours, highest mean echo rate):");
            for (std::size_t i = 0; i < windows.size(); ++i)
                line(out, "  " + std::to_string(i + 1) + ". " + windowText(windows[i], band, d.zone));
        }
    }
    // With one band there is nothing to compare, and the hourly means cover one day only.
    if (!d.span && d.run.bands.size() > 1) writeBandsSideBySide(out, d);
    writeLegend(out, d.span);
    return out.str();
}

// ---- CSV and JSON ------------------------------------------------------

std::string shares(const ForecastStep& s) {
    // Builds one field such as "GEM=0.6200;PER=0.3800". Semicolons keep the list apart from the
    // commas of the CSV.
    std::string text;
    // Without a level there is nothing to share out, so the field stays empty even if sources are
    // listed.
    if (!s.levelDb) return text;
    for (const SourceContribution& c : s.sources) {
        if (!text.empty()) text += ';';
        text += c.code;
        text += '=';
        text += fixed(c.share, 4);
    }
    return text;
}

// Gives the 13 leading fields in the order of kCsvInputColumns. They repeat on each row of the
// band, so a row still tells its inputs when it is cut out of the file.
std::string inputCsvFields(const ForecastDocument& d, const BandForecast& band) {
    const ForecastInputs& in = d.run.inputs;
    return std::to_string(kForecastSchemaVersion) + "," + csvText(kForecastModelVersion) + "," + csvText(in.own.text) +
           "," + csvText(in.partner.text) + "," + isoDate(d.from) + "," + isoDate(d.to) + "," +
           mhzText(band.frequencyMHz) + "," + fixed(band.layer.heightKm, 1) + "," + fixed(band.layer.sigmaKm, 1) + "," +
           std::to_string(in.stepMinutes) + "," + csvText(in.sourceText) + "," + fixed(in.minElevationDeg, 1) + "," +
           csvText(zoneName(d.zone));
}

// Must match inputCsvFields field for field; both CSV forms begin with it.
constexpr const char* kCsvInputColumns =
    "schema,model,own,partner,from,to,band_mhz,layer_km,layer_sd_km,step_min,source,min_elevation_deg,tz";

// Writes one row per band and step. Blocks without a value still write their commas, so every row
// has the same number of fields.
std::string renderStepsCsv(const ForecastDocument& d) {
    std::ostringstream out;
    out << kCsvInputColumns
        << ",utc,local,zone,level_db,echoes_per_hour,efficiency_db,poor,reason,hot_side,hot_share,own_az_deg,"
           "own_el_deg,partner_az_deg,partner_el_deg,ping_s,a_share,a_own_az_deg,a_own_el_deg,a_partner_az_deg,"
           "a_partner_el_deg,a_ping_s,b_share,b_own_az_deg,b_own_el_deg,b_partner_az_deg,b_partner_el_deg,b_ping_s,"
           "leading_source,leading_share,source_shares,peak_low_db,peak_high_db,square_low_db,square_high_db,"
           "undecided,"
        << linkCsvColumns() << ",station_echoes_per_hour\n";
    // The link fields are the same for the whole run and are built once.
    const std::string link = linkCsvFields(d.run.inputs);
    const bool squares = d.run.inputs.own.square || d.run.inputs.partner.square;
    for (const BandForecast& band : d.run.bands) {
        const std::string inputs = inputCsvFields(d, band);
        for (const StepRow& row : band.steps) {
            const ForecastStep& s = row.step;
            const bool level = s.levelDb.has_value();
            out << inputs << "," << isoUtc(row.utc) << "," << isoLocal(row.local) << "," << csvText(row.local.abbreviation)
                << "," << csvNumber(s.levelDb, 2) << "," << fixed(s.echoesPerHour, 4) << ","
                << csvNumber(level ? s.efficiencyDb : std::nullopt, 2) << "," << (s.poor ? 1 : 0) << ","
                << (s.reason == PoorReason::kNone ? "" : reasonKey(s.reason)) << ",";
            // Seven fields from hot_side to ping_s. The branch without a level writes six commas,
            // which makes seven empty fields.
            if (level)
                out << sideLetter(s.hotSide) << "," << fixed(s.hotShare, 4) << "," << fixed(s.headingFromOwn.azimuthDeg, 1)
                    << "," << fixed(s.headingFromOwn.elevationDeg, 1) << "," << fixed(s.headingFromPartner.azimuthDeg, 1)
                    << "," << fixed(s.headingFromPartner.elevationDeg, 1) << "," << csvNumber(s.pingLengthS, 3);
            else
                out << ",,,,,,";
            // Six fields per side, A first and then B, each block opening with its own comma. A
            // side without a share writes 0 where the step has a level, and blank where it has
            // none.
            for (const SideForecast& side : s.sides) {
                if (level && side.share > 0)
                    out << "," << fixed(side.share, 4) << "," << fixed(side.fromOwn.azimuthDeg, 1) << ","
                        << fixed(side.fromOwn.elevationDeg, 1) << "," << fixed(side.fromPartner.azimuthDeg, 1) << ","
                        << fixed(side.fromPartner.elevationDeg, 1) << "," << fixed(side.pingLengthS, 3);
                else
                    out << "," << (level ? "0" : "") << ",,,,,";
            }
            // leading is -1 when nothing leads, so it must be tested before it is used as an
            // index.
            const SourceContribution* lead = row.leading >= 0 ? &s.sources[static_cast<std::size_t>(row.leading)] : nullptr;
            // The square columns are blank for two exact places, so a 0 under undecided means it
            // was checked and decided. The closing station rate is filled even without a link
            // budget.
            out << "," << (lead ? lead->code : "") << "," << (lead ? fixed(lead->share, 4) : "") << ","
                << csvText(shares(s)) << "," << csvNumber(s.peakTimeRange.lowDb, 2) << ","
                << csvNumber(s.peakTimeRange.highDb, 2) << "," << (squares ? csvNumber(row.squareLowDb, 2) : "") << ","
                << (squares ? csvNumber(row.squareHighDb, 2) : "") << "," << (squares ? (row.undecided ? "1" : "0") : "")
                << "," << link << "," << fixed(stationRate(row, d.run.inputs), 4) << "\n";
        }
    }
    return out.str();
}

// Writes one row per band and date: the day's best step, then a level and a reason for each of the
// 24 UTC hours.
std::string renderDaysCsv(const ForecastDocument& d) {
    std::ostringstream out;
    out << kCsvInputColumns << ",date,best_utc,best_level_db,best_side,best_own_az_deg,best_leading_source";
    // The names pair up with two digits, h00_db,h00_reason to h23_db,h23_reason, in the order the
    // loop below writes them.
    for (int h = 0; h < 24; ++h) out << ",h" << (h < 10 ? "0" : "") << h << "_db,h" << (h < 10 ? "0" : "") << h << "_reason";
    out << ",undecided_hours," << linkCsvColumns() << ",best_station_echoes_per_hour\n";
    const std::string link = linkCsvFields(d.run.inputs);
    const bool squares = d.run.inputs.own.square || d.run.inputs.partner.square;
    for (const BandForecast& band : d.run.bands) {
        const std::string inputs = inputCsvFields(d, band);
        for (const DaySummary& day : daySummaries(band, d.from, d.to)) {
            out << inputs << "," << isoDate(day.date) << ",";
            // Five fields describe the best step; a day without one writes four commas, which
            // keeps the hourly columns in place.
            if (day.best) {
                const ForecastStep& s = day.best->step;
                const SourceContribution* lead =
                    day.best->leading >= 0 ? &s.sources[static_cast<std::size_t>(day.best->leading)] : nullptr;
                out << isoUtc(day.best->utc) << "," << fixed(*s.levelDb, 2) << "," << sideLetter(s.hotSide) << ","
                    << fixed(s.headingFromOwn.azimuthDeg, 1) << "," << (lead ? lead->code : "");
            } else {
                out << ",,,,";
            }
            int undecided = 0;
            for (int h = 0; h < 24; ++h) {
                // At most one field of the pair is filled, because reasonAt gives nothing for an
                // hour that has a level.
                const std::optional<PoorReason> why = day.reasonAt(h);
                out << "," << csvNumber(day.hours[static_cast<std::size_t>(h)], 2) << "," << (why ? reasonKey(*why) : "");
                undecided += day.undecided[static_cast<std::size_t>(h)] ? 1 : 0;
            }
            // Blank for exact places, whereas a number, even 0, says that corners were compared.
            out << "," << (squares ? std::to_string(undecided) : "") << "," << link << ","
                << (day.best ? fixed(stationRate(*day.best, d.run.inputs), 4) : "") << "\n";
        }
    }
    return out.str();
}

std::string pointingJson(const Pointing& p) {
    return "{\"azimuthDeg\": " + fixed(p.azimuthDeg, 1) + ", \"elevationDeg\": " + fixed(p.elevationDeg, 1) + "}";
}

// Writes one step as an object without a comma or line break after it; the caller adds those,
// since only it knows whether another step follows. `in` is the indentation.
void writeStepJson(std::ostringstream& out, const StepRow& row, bool squares, const std::string& in, double stationRate) {
    const ForecastStep& s = row.step;
    // Decides between value and null for pointing, shares, efficiency and ping length, so a step
    // without a level shows no direction that means nothing.
    const bool level = s.levelDb.has_value();
    out << in << "{\"utc\": \"" << isoUtc(row.utc) << "\", \"local\": \"" << isoLocal(row.local)
        << "\", \"zone\": " << jsonText(row.local.abbreviation) << ",\n";
    out << in << " \"levelDb\": " << jsonNumber(s.levelDb, 2) << ", \"echoesPerHour\": " << fixed(s.echoesPerHour, 4)
        << ", \"efficiencyDb\": " << jsonNumber(level ? s.efficiencyDb : std::nullopt, 2) << ", \"poor\": " << (s.poor ? "true" : "false")
        << ", \"reason\": "
        << (s.reason == PoorReason::kNone ? "null" : jsonText(reasonKey(s.reason))) << ",\n";
    out << in << " \"hotSide\": " << (level ? "\"" + std::string(1, sideLetter(s.hotSide)) + "\"" : "null")
        << ", \"hotShare\": " << (level ? fixed(s.hotShare, 4) : "null")
        << ", \"fromOwn\": " << (level ? pointingJson(s.headingFromOwn) : "null")
        << ", \"fromPartner\": " << (level ? pointingJson(s.headingFromPartner) : "null")
        << ", \"pingLengthS\": " << jsonNumber(level ? s.pingLengthS : std::nullopt, 3) << ",\n";
    out << in << " \"sides\": {";
    for (int i = 0; i < 2; ++i) {
        const SideForecast& side = s.sides[static_cast<std::size_t>(i)];
        out << (i ? ", " : "") << "\"" << (i ? 'B' : 'A') << "\": ";
        // Three cases: a side with echoes has its full object, a side without has share 0 and null
        // details, and both sides are null when the step has no level.
        if (level && side.share > 0)
            out << "{\"share\": " << fixed(side.share, 4) << ", \"fromOwn\": " << pointingJson(side.fromOwn)
                << ", \"fromPartner\": " << pointingJson(side.fromPartner)
                << ", \"pingLengthS\": " << fixed(side.pingLengthS, 3) << "}";
        else
            out << (level ? "{\"share\": 0, \"fromOwn\": null, \"fromPartner\": null, \"pingLengthS\": null}" : "null");
    }
    out << "},\n";
    out << in << " \"leadingSource\": "
        << (row.leading >= 0 ? jsonText(std::string(s.sources[static_cast<std::size_t>(row.leading)].code)) : "null")
        << ", \"sources\": [";
    // Sources are listed even when the step has no level; then only the share is null, while rate
    // and strength are still written.
    for (std::size_t i = 0; i < s.sources.size(); ++i) {
        const SourceContribution& c = s.sources[i];
        out << (i ? ", " : "") << "{\"code\": " << jsonText(std::string(c.code)) << ", \"share\": " << (level ? fixed(c.share, 4) : "null")
            << ", \"echoesPerHour\": " << fixed(c.echoesPerHour, 4) << ", \"strength\": " << fixed(c.strength, 3) << "}";
    }
    out << "],\n";
    out << in << " \"peakTimeRangeDb\": [" << jsonNumber(s.peakTimeRange.lowDb, 2) << ", "
        << jsonNumber(s.peakTimeRange.highDb, 2) << "]";
    // These keys are left out altogether for exact places, so a reader must not count on them.
    if (squares)
        out << ", \"squareRangeDb\": [" << jsonNumber(row.squareLowDb, 2) << ", " << jsonNumber(row.squareHighDb, 2)
            << "], \"undecided\": " << (row.undecided ? "true" : "false");
    out << ", \"stationEchoesPerHour\": " << fixed(stationRate, 4) << "}";
}

// Writes one window on a single line. The station rate falls back to the standard rate without a
// link budget, so the key holds a number either way.
void writeWindowJson(std::ostringstream& out, const Window& w) {
    out << "{\"start\": \"" << isoUtc(w.start) << "\", \"hours\": " << w.hours << ", \"levelDb\": "
        << jsonNumber(w.levelDb, 2) << ", \"echoesPerHour\": " << fixed(w.echoesPerHour, 4) << ", \"side\": \""
        << sideLetter(w.side) << "\", \"sideShare\": " << fixed(w.sideShare, 4)
        << ", \"fromOwn\": " << pointingJson(w.fromOwn) << ", \"fromPartner\": " << pointingJson(w.fromPartner)
        << ", \"leadingSource\": " << jsonText(w.leadingSource) << ", \"undecided\": " << (w.undecided ? "true" : "false")
        << ", \"stationEchoesPerHour\": " << fixed(w.stationEchoesPerHour.value_or(w.echoesPerHour), 4) << "}";
}

// Five decimals of a degree are about one metre on the ground, finer than any locator.
std::string placeJson(const Place& p) {
    return "{\"given\": " + jsonText(p.text) + ", \"latitudeDeg\": " + fixed(p.station.position.latitudeDeg, 5) +
           ", \"longitudeDeg\": " + fixed(p.station.position.longitudeDeg, 5) +
           ", \"square\": " + (p.square ? "true" : "false") + "}";
}

// The document is written by hand, so each loop places its own commas and free text must go
// through jsonText for quoting and escaping. Fixed-format dates and times are quoted directly.
std::string renderJson(const ForecastDocument& d) {
    const ForecastRun& run = d.run;
    const ForecastInputs& in = run.inputs;
    const bool squares = in.own.square || in.partner.square;
    std::ostringstream out;
    out << "{\n";
    out << "  \"schema\": " << kForecastSchemaVersion << ",\n";
    out << "  \"program\": " << jsonText("zorb " + plan::versionNumber()) << ",\n";
    out << "  \"model\": " << jsonText(kForecastModelVersion) << ",\n";
    out << "  \"inputs\": {\"own\": " << jsonText(in.own.text) << ", \"partner\": " << jsonText(in.partner.text)
        << ", \"from\": \"" << isoDate(d.from) << "\", \"to\": \"" << isoDate(d.to) << "\", \"bandsMHz\": [";
    for (std::size_t i = 0; i < in.bandsMHz.size(); ++i) out << (i ? ", " : "") << mhzText(in.bandsMHz[i]);
    // Null here means no height was asked for; the height in use stands with each band.
    out << "], \"layerHeightKm\": " << jsonNumber(in.layerHeightKm, 1) << ", \"stepMinutes\": " << in.stepMinutes
        << ", \"source\": " << jsonText(in.sourceText) << ", \"minElevationDeg\": " << fixed(in.minElevationDeg, 1)
        << ", \"steps\": " << (d.allSteps ? "true" : "false") << ", \"tz\": " << jsonText(effectiveZone(d.zone, run.bands.front().steps.front().local)) << "},\n";
    out << "  \"link\": " << linkJson(in) << ",\n";
    out << "  \"path\": {\"own\": " << placeJson(in.own) << ",\n           \"partner\": " << placeJson(in.partner)
        << ",\n           \"distanceKm\": " << fixed(run.path.distanceKm, 1)
        << ", \"bearingFromOwnDeg\": " << fixed(run.path.azimuthFromOwnDeg, 1)
        << ", \"bearingFromPartnerDeg\": " << fixed(run.path.azimuthFromPartnerDeg, 1) << "},\n";
    out << "  \"bands\": [\n";
    // Each band carries either "days" or "bestWindows", and then possibly "steps".
    for (std::size_t b = 0; b < run.bands.size(); ++b) {
        const BandForecast& band = run.bands[b];
        out << "    {\"frequencyMHz\": " << mhzText(band.frequencyMHz) << ", \"layerHeightKm\": "
            << fixed(band.layer.heightKm, 1) << ", \"layerSigmaKm\": " << fixed(band.layer.sigmaKm, 1)
            << ", \"hotSpotOffsetDeg\": {\"A\": " << jsonNumber(band.hotSpotOffsetDeg[0], 1)
            << ", \"B\": " << jsonNumber(band.hotSpotOffsetDeg[1], 1) << "},\n";
        if (d.span) {
            out << "     \"days\": [\n";
            // Kept in a variable because the loop needs the count to leave out the last comma. The
            // summaries point into band.steps, which stays unchanged meanwhile.
            const std::vector<DaySummary> days = daySummaries(band, d.from, d.to);
            for (std::size_t i = 0; i < days.size(); ++i) {
                const DaySummary& day = days[i];
                out << "      {\"date\": \"" << isoDate(day.date) << "\", \"bestUtc\": "
                    << (day.best ? jsonText(isoUtc(day.best->utc)) : "null") << ", \"bestLevelDb\": "
                    << jsonNumber(day.best ? day.best->step.levelDb : std::nullopt, 2);
                // Null on a day without any level, and the fields taken from the best step are
                // then null as well.
                const ForecastStep* best = day.best ? &day.best->step : nullptr;
                const SourceContribution* lead =
                    best && day.best->leading >= 0 ? &best->sources[static_cast<std::size_t>(day.best->leading)] : nullptr;
                out << ", \"bestSide\": " << (best ? jsonText(std::string(1, sideLetter(best->hotSide))) : "null")
                    << ", \"bestOwnAzimuthDeg\": " << (best ? fixed(best->headingFromOwn.azimuthDeg, 1) : "null")
                    << ", \"bestLeadingSource\": " << (lead ? jsonText(std::string(lead->code)) : "null") << ",\n       \"hourlyLevelDb\": [";
                // The two hourly arrays have 24 entries each, and index h is the UTC hour in both.
                // A reason stands only where the level is null.
                for (int h = 0; h < 24; ++h) out << (h ? ", " : "") << jsonNumber(day.hours[static_cast<std::size_t>(h)], 2);
                out << "],\n       \"hourlyReason\": [";
                for (int h = 0; h < 24; ++h) {
                    const std::optional<PoorReason> why = day.reasonAt(h);
                    out << (h ? ", " : "") << (why ? jsonText(reasonKey(*why)) : "null");
                }
                out << "]";
                if (squares) {
                    out << ", \"undecidedHours\": [";
                    // The list holds only the undecided hours, so the comma depends on whether one
                    // was written before, not on h.
                    bool firstHour = true;
                    for (int h = 0; h < 24; ++h)
                        if (day.undecided[static_cast<std::size_t>(h)]) out << (firstHour ? "" : ", ") << h, firstHour = false;
                    out << "]";
                }
                out << ", \"bestStationEchoesPerHour\": " << (day.best ? fixed(stationRate(*day.best, in), 4) : "null");
                out << "}" << (i + 1 < days.size() ? "," : "") << "\n";
            }
            out << "     ]";
        } else {
            const Seconds from = band.steps.front().utc;
            // The same call as in the text report, so both formats list the same windows.
            const std::vector<Window> windows = bestWindows(band, from, from + std::chrono::hours(24), 1);
            out << "     \"bestWindows\": [";
            for (std::size_t i = 0; i < windows.size(); ++i) {
                out << (i ? ",\n       " : "\n       ");
                writeWindowJson(out, windows[i]);
            }
            out << "]";
        }
        // A single day lists its steps in any case, a span only on request. The comma that
        // separates them from the block before is written here, so that block must end without
        // one.
        if (!d.span || d.allSteps) {
            out << ",\n     \"steps\": [\n";
            for (std::size_t i = 0; i < band.steps.size(); ++i) {
                writeStepJson(out, band.steps[i], squares, "      ", stationRate(band.steps[i], in));
                out << (i + 1 < band.steps.size() ? ",\n" : "\n");
            }
            out << "     ]";
        }
        out << "}" << (b + 1 < run.bands.size() ? "," : "") << "\n";
    }
    out << "  ]\n}\n";
    return out.str();
}

}  // namespace

// Text ignores allSteps: a span is shown by day there. A day's text and the JSON read the first
// step directly, so the run must hold at least one band with one step.
std::string renderForecast(const ForecastDocument& document, Format format) {
    switch (format) {
        case Format::Text: return renderText(document);
        // A CSV file has one kind of row: a span gives days unless all steps are wanted, and a
        // single day gives steps.
        case Format::Csv: return document.span && !document.allSteps ? renderDaysCsv(document) : renderStepsCsv(document);
        case Format::Json: return renderJson(document);
    }
    // Reached only by a value outside the enum.
    return "";
}

}  // namespace zorb::cli
