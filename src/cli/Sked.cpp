/*
 * Plans when two stations should try a contact during one night, and prints the plan as text, CSV
 * or JSON. firstPeriod settles which station transmits first, by region rule or by agreement, and
 * its result goes into planSked, which takes over the forecast run, picks the best windows and
 * puts them in time order while keeping their ranks. renderSked then hands the finished document
 * to one of three renderers, which read it without changing it. They use the first band of the
 * run, so the run must hold at least one, and they pair windows, ranks and local clocks by index.
 */
#include "cli/Sked.hpp"

#include "cli/LinkOptions.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "forecast/Constants.hpp"
#include "plan/PlanOutput.hpp"
#include "shell/Texts.hpp"

namespace zorb::cli {

using namespace forecast;

namespace {

// Adding 22.5 centres the 45-degree sectors on their names: 340 becomes 362.5, wraps to 2.5 and
// falls in sector 0, N, while 45 becomes 67.5 and falls in sector 1, NE. The clamp keeps the index
// inside the table.
const char* cardinal(double bearing) {
    static const char* const names[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    const int i = static_cast<int>(std::floor(std::fmod(bearing + 22.5, 360.0) / 45.0));
    return names[std::clamp(i, 0, 7)];
}

// Rounds halves away from zero before printing, so 2.5 gives "3"; printf alone usually takes such
// a tie to the even number, "2".
std::string whole(double v) { return fixed(std::round(v), 0); }

std::string ordinalsOf(bool first) { return first ? "1st, 3rd, 5th ..." : "2nd, 4th, 6th ..."; }

// The minutes are not wrapped at the hour: 3600 gives "60:00", which suits the end of a period.
// periodText cuts off the first three characters to get the seconds alone.
std::string mmss(int seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
    return text;
}



// The start and end of one window as wall-clock times at either station.
struct WindowClocks {
    WallClock ownStart, ownEnd, partnerStart, partnerEnd;
};

// Converts the bounds of all windows with one call per zone. They are laid out as start, end,
// start, end, so window i has its start at 2i and its end at 2i + 1; window 1 uses entries 2 and
// 3. The result has one entry per window in the same order, and an empty plan gives an empty list.
std::vector<WindowClocks> clocksOf(const SkedDocument& s) {
    std::vector<Seconds> times;
    for (const Window& w : s.windows) {
        times.push_back(w.start);
        times.push_back(w.start + std::chrono::hours(w.hours));
    }
    const std::vector<WallClock> own = wallClocks(s.ownZone, times);
    const std::vector<WallClock> partner = wallClocks(s.partnerZone, times);
    std::vector<WindowClocks> out;
    for (std::size_t i = 0; i < s.windows.size(); ++i)
        out.push_back({own[2 * i], own[2 * i + 1], partner[2 * i], partner[2 * i + 1]});
    return out;
}

// The zone shown is the one in force at the start of the span. A zone without an abbreviation is
// shown by its offset from UTC.
std::string clockSpan(const WallClock& a, const WallClock& b) {
    return hhmm(a) + "-" + hhmm(b) + " " + (a.abbreviation.empty() ? offsetText(a.offsetMinutes) : a.abbreviation);
}

// The night's most frequent reason says why there is no window.
std::optional<PoorReason> noWindowReason(const SkedDocument& s) {
    std::map<PoorReason, int> reasons;
    // Counts the poor steps of the first band by reason. A night without a poor step leaves the
    // map empty, and the result is then nullopt.
    for (const StepRow& row : s.run.bands.front().steps)
        if (row.step.poor) ++reasons[row.step.reason];
    std::optional<PoorReason> why;
    int most = 0;
    // The map is walked in ascending order of its keys and a reason takes over only with a larger
    // count, so of two reasons with 5 steps each the one that sorts first wins. The same night
    // therefore gives the same answer in every format.
    for (const auto& [reason, count] : reasons)
        if (count > most) most = count, why = reason;
    return why;
}

// Builds the whole page in memory: the path and night, the rule and transmit periods, the windows
// or the reason for having none, and the legend. Free text goes through paragraph to be wrapped,
// while the window rows go through line and keep their columns.
std::string renderText(const SkedDocument& s) {
    const ForecastInputs& in = s.run.inputs;
    const std::string own = in.own.label, partner = in.partner.label;
    std::ostringstream out;
    line(out, std::string(kProgramTitle) + " - zorb " + plan::versionNumber() + " sked, night of " + isoDate(s.night));
    line(out, "");
    const BandForecast& band = s.run.bands.front();
    // A whole frequency is printed without decimals, others with one: 50 gives "50 MHz", 50.3
    // gives "50.3 MHz".
    paragraph(out, own + " (own) and " + partner + ": " + whole(s.run.path.distanceKm) + " km, " +
                       fixed(band.frequencyMHz, band.frequencyMHz == std::floor(band.frequencyMHz) ? 0 : 1) +
                       " MHz, every active shower and the sporadic background.");
    // Both ends are converted in the own station's zone and printed with their dates, because the
    // night usually runs past midnight.
    const std::vector<WallClock> night = wallClocks(s.ownZone, {s.start, s.end});
    paragraph(out, "Night: " + isoDate(night[0].date) + " " + hhmm(night[0]) + " to " + isoDate(night[1].date) + " " +
                       hhmm(night[1]) + " local at " + own + " (TZ " + zoneName(s.ownZone) + "), " + isoUtc(s.start) +
                       " to " + isoUtc(s.end) + ".");
    if (in.link) paragraph(out, linkSentence(in));
    paragraph(out, "Rule: " + s.first.rule);
    const std::string firstName = s.first.ownFirst ? own : partner, secondName = s.first.ownFirst ? partner : own;
    line(out, "Transmit periods of " + std::to_string(s.periodSeconds) + " s counted from the full hour (UTC):");
    // The two leading spaces survive the wrapping as the indent of the first line; continuation
    // lines get four, so they stand apart from the next station's entry.
    paragraph(out, "  " + firstName + " transmits " + ordinalsOf(true) + ": " + periodText(s.periodSeconds, true), "    ");
    paragraph(out, "  " + secondName + " transmits " + ordinalsOf(false) + ": " + periodText(s.periodSeconds, false), "    ");
    line(out, "");
    if (s.windows.empty()) {
        // Without any poor step there is no reason to name, and the sentence ends after "above
        // poor".
        const std::optional<PoorReason> most = noWindowReason(s);
        const std::string why = most ? poorReasonText(*most) : "";
        paragraph(out, "No window tonight: no " + std::to_string(s.hours) +
                           "-hour window from a full hour has half its steps above poor" +
                           (why.empty() ? "." : " (mostly: " + why + ")."), "");
    } else {
        const std::vector<WindowClocks> clocks = clocksOf(s);
        for (std::size_t i = 0; i < s.windows.size(); ++i) {
            const Window& w = s.windows[i];
            const Seconds end = w.start + std::chrono::hours(w.hours);
            // An end at midnight is written 24:00, so that it reads as the end of the date printed
            // before it: 20:00-24:00, not 20:00-00:00. The CSV and JSON stamps carry their own
            // date and use 00:00 of the next day.
            const std::string endText = hhmmUtc(end) == "00:00" ? std::string("24:00") : hhmmUtc(end);
            // The number counts the windows in time order, while the rank tells how good each is,
            // so Sked 1 may have rank 3. The echo rate for the actual station is shown if there is
            // one, otherwise the level in dB; a window without that rate must therefore have a
            // levelDb. Shares are fractions and are printed as percent.
            line(out, "Sked " + std::to_string(i + 1) + " (rank " + std::to_string(s.ranks[i]) + "): " +
                          isoDate(utcDate(w.start)) + " " + hhmmUtc(w.start) + "-" + endText + " UTC, " +
                          (w.stationEchoesPerHour ? echoesText(*w.stationEchoesPerHour) + "/h" : fixed(*w.levelDb, 1) + " dB") +
                          ", side " + sideLetter(w.side) + " " + whole(w.sideShare * 100) +
                          "%, " + w.leadingSource + " " + whole(w.leadingShare * 100) + "%" + (w.undecided ? ", ?" : ""));
            // The time column of 19 holds the 11 characters of a span such as 20:00-24:00, a space
            // and a zone label of up to 7. padRight does not cut, so a longer name or label pushes
            // the rest of its row to the right.
            line(out, "  " + padRight(own, 10) + " " + padRight(clockSpan(clocks[i].ownStart, clocks[i].ownEnd), 19) +
                          "  point " + padLeft(degrees(w.fromOwn.azimuthDeg), 3) + ", elevation " +
                          whole(w.fromOwn.elevationDeg));
            // Without a zone for the partner the row falls back to UTC and says so, rather than
            // showing a local time that nobody gave.
            const std::string partnerTime = s.partnerZoneGiven
                                                ? clockSpan(clocks[i].partnerStart, clocks[i].partnerEnd)
                                                : hhmmUtc(w.start) + "-" + endText + " UTC";
            line(out, "  " + padRight(partner, 10) + " " + padRight(partnerTime, 19) + "  point " +
                          padLeft(degrees(w.fromPartner.azimuthDeg), 3) + ", elevation " +
                          whole(w.fromPartner.elevationDeg));
        }
    }
    line(out, "");
    paragraph(out, "Windows: " + std::to_string(s.hours) +
                       " h from a full UTC hour, highest mean echo rate, at least half the steps not poor, within " +
                       fixed(kWindowRangeDb, 0) + " dB of the best, at most three. Level: dB against one echo "
                       "per hour at the standard station (400 W, 14 dBi, -130 dBm). Side A lies left of the path "
                       "seen from " + own + ", B right." +
                       (s.partnerZoneGiven ? "" : " The partner's local time needs --partner-tz."),
              "");
    // The question mark is explained only if a station is given as a square.
    if (in.own.square || in.partner.square)
        paragraph(out, "?: at 4-character precision the level or the hot side changes within the square.", "");
    paragraph(out, std::string("Model: ") + kForecastModelVersion + ".", "");
    return out.str();
}

// The column order here must match both kinds of record that renderCsv writes. The link columns
// come from linkCsvColumns, and their values from linkCsvFields, so those two have to agree in
// number and order as well.
std::string csvHeader() {
    return "schema,model,own,partner,night,band_mhz,hours,period_s,region,first,rule,sked,rank,start_utc,end_utc,"
           "own_start_local,own_end_local,own_zone,partner_start_local,partner_end_local,partner_zone,level_db,"
           "echoes_per_hour,side,side_share,own_az_deg,own_el_deg,partner_az_deg,partner_el_deg,leading_source,"
           "own_periods,partner_periods,undecided,no_window_reason," +
           linkCsvColumns() + ",station_echoes_per_hour\n";
}

std::string renderCsv(const SkedDocument& s) {
    const ForecastInputs& in = s.run.inputs;
    std::ostringstream out;
    out << csvHeader();
    const std::vector<WindowClocks> clocks = clocksOf(s);
    for (std::size_t i = 0; i < s.windows.size(); ++i) {
        const Window& w = s.windows[i];
        const Seconds end = w.start + std::chrono::hours(w.hours);
        // One record per window, with the facts of the night repeated so that a record can be read
        // alone. The partner's three local columns stay empty without a zone, and undecided is
        // empty rather than 0 when neither place is a square. The double comma after it leaves
        // no_window_reason empty. The last column repeats echoes_per_hour when there is no
        // separate rate for the station. levelDb is dereferenced here in every case, so each
        // window must have one.
        out << kSkedSchemaVersion << "," << csvText(kForecastModelVersion) << "," << csvText(in.own.text) << ","
            << csvText(in.partner.text) << "," << isoDate(s.night) << "," << fixed(s.run.bands.front().frequencyMHz, 1)
            << "," << s.hours << "," << s.periodSeconds << "," << s.first.region << ","
            << (s.first.ownFirst ? "own" : "partner") << "," << csvText(s.first.rule) << "," << i + 1 << ","
            << s.ranks[i] << "," << isoUtc(w.start) << "," << isoUtc(end) << "," << isoLocal(clocks[i].ownStart) << ","
            << isoLocal(clocks[i].ownEnd) << "," << csvText(clocks[i].ownStart.abbreviation) << ","
            << (s.partnerZoneGiven ? isoLocal(clocks[i].partnerStart) : "") << ","
            << (s.partnerZoneGiven ? isoLocal(clocks[i].partnerEnd) : "") << ","
            << (s.partnerZoneGiven ? csvText(clocks[i].partnerStart.abbreviation) : "") << ","
            << fixed(*w.levelDb, 2) << "," << fixed(w.echoesPerHour, 4) << "," << sideLetter(w.side) << ","
            << fixed(w.sideShare, 4) << "," << fixed(w.fromOwn.azimuthDeg, 1) << "," << fixed(w.fromOwn.elevationDeg, 1)
            << "," << fixed(w.fromPartner.azimuthDeg, 1) << "," << fixed(w.fromPartner.elevationDeg, 1) << ","
            << w.leadingSource << "," << (s.first.ownFirst ? "odd" : "even") << ","
            << (s.first.ownFirst ? "even" : "odd") << "," << ((in.own.square || in.partner.square) ? (w.undecided ? "1" : "0") : "")
            << ",," << linkCsvFields(in) << "," << fixed(w.stationEchoesPerHour.value_or(w.echoesPerHour), 4) << "\n";
    }
    if (s.windows.empty()) {
        // One record of the night alone, so that the reason is not lost.
        const std::optional<PoorReason> why = noWindowReason(s);
        // The 20 commas after rule step over the 19 columns from sked to leading_source, which
        // have no value without a window, and land on own_periods. undecided stays empty too, then
        // comes the reason, and the final comma leaves station_echoes_per_hour empty. A column
        // added to the header between those two needs one more comma here.
        out << kSkedSchemaVersion << "," << csvText(kForecastModelVersion) << "," << csvText(in.own.text) << ","
            << csvText(in.partner.text) << "," << isoDate(s.night) << "," << fixed(s.run.bands.front().frequencyMHz, 1)
            << "," << s.hours << "," << s.periodSeconds << "," << s.first.region << ","
            << (s.first.ownFirst ? "own" : "partner") << "," << csvText(s.first.rule) << std::string(20, ',')
            << (s.first.ownFirst ? "odd" : "even") << "," << (s.first.ownFirst ? "even" : "odd") << ",,"
            << (why ? reasonKey(*why) : "") << "," << linkCsvFields(in) << ",\n";
    }
    return out.str();
}

std::string renderJson(const SkedDocument& s) {
    const ForecastInputs& in = s.run.inputs;
    std::ostringstream out;
    out << "{\n  \"schema\": " << kSkedSchemaVersion << ",\n  \"program\": " << jsonText("zorb " + plan::versionNumber())
        << ",\n  \"model\": " << jsonText(kForecastModelVersion) << ",\n";
    // This block echoes what was asked for: first is null unless it was overridden, while the
    // order in force stands under periods. The own zone is resolved with the clock at the start of
    // the night; partnerTz is null if no zone was given.
    out << "  \"inputs\": {\"own\": " << jsonText(in.own.text) << ", \"partner\": " << jsonText(in.partner.text)
        << ", \"date\": \"" << isoDate(s.night) << "\", \"bandMHz\": " << fixed(s.run.bands.front().frequencyMHz, 1)
        << ", \"hours\": " << s.hours << ", \"periodSeconds\": " << s.periodSeconds << ", \"region\": " << s.first.region
        << ", \"first\": " << (s.first.overridden ? jsonText(s.first.ownFirst ? "own" : "partner") : "null")
        << ", \"tz\": " << jsonText(effectiveZone(s.ownZone, wallClocks(s.ownZone, {s.start}).front()))
        << ", \"partnerTz\": " << (s.partnerZoneGiven && s.partnerZone ? jsonText(*s.partnerZone) : "null") << "},\n";
    out << "  \"link\": " << linkJson(in) << ",\n";
    out << "  \"path\": {\"distanceKm\": " << fixed(s.run.path.distanceKm, 1)
        << ", \"bearingFromOwnDeg\": " << fixed(s.run.path.azimuthFromOwnDeg, 1)
        << ", \"bearingFromPartnerDeg\": " << fixed(s.run.path.azimuthFromPartnerDeg, 1) << "},\n";
    out << "  \"night\": {\"startUtc\": \"" << isoUtc(s.start) << "\", \"endUtc\": \"" << isoUtc(s.end) << "\"},\n";
    // Whoever goes first has the odd periods, the 1st, 3rd and so on, and the other station the
    // even ones, so the two fields are opposite by construction.
    out << "  \"periods\": {\"seconds\": " << s.periodSeconds << ", \"first\": " << jsonText(s.first.ownFirst ? "own" : "partner")
        << ", \"ownPeriods\": " << jsonText(s.first.ownFirst ? "odd" : "even")
        << ", \"partnerPeriods\": " << jsonText(s.first.ownFirst ? "even" : "odd")
        << ", \"rule\": " << jsonText(s.first.rule) << "},\n";
    out << "  \"windows\": [";
    const std::vector<WindowClocks> clocks = clocksOf(s);
    for (std::size_t i = 0; i < s.windows.size(); ++i) {
        const Window& w = s.windows[i];
        const Seconds end = w.start + std::chrono::hours(w.hours);
        // The comma is written before every entry but the first, so none trails after the last
        // one, which JSON does not allow.
        out << (i ? ",\n    " : "\n    ") << "{\"rank\": " << s.ranks[i] << ", \"startUtc\": \"" << isoUtc(w.start)
            << "\", \"endUtc\": \"" << isoUtc(end) << "\", \"ownLocal\": [\"" << isoLocal(clocks[i].ownStart) << "\", \""
            << isoLocal(clocks[i].ownEnd) << "\"], \"partnerLocal\": ";
        if (s.partnerZoneGiven)
            out << "[\"" << isoLocal(clocks[i].partnerStart) << "\", \"" << isoLocal(clocks[i].partnerEnd) << "\"]";
        else
            out << "null";
        out << ",\n     \"levelDb\": " << fixed(*w.levelDb, 2) << ", \"echoesPerHour\": " << fixed(w.echoesPerHour, 4)
            << ", \"side\": \"" << sideLetter(w.side) << "\", \"sideShare\": " << fixed(w.sideShare, 4)
            << ",\n     \"fromOwn\": {\"azimuthDeg\": " << fixed(w.fromOwn.azimuthDeg, 1)
            << ", \"elevationDeg\": " << fixed(w.fromOwn.elevationDeg, 1) << "}, \"fromPartner\": {\"azimuthDeg\": "
            << fixed(w.fromPartner.azimuthDeg, 1) << ", \"elevationDeg\": " << fixed(w.fromPartner.elevationDeg, 1)
            << "}, \"leadingSource\": " << jsonText(w.leadingSource)
            << ", \"undecided\": " << (w.undecided ? "true" : "false")
            << ", \"stationEchoesPerHour\": " << fixed(w.stationEchoesPerHour.value_or(w.echoesPerHour), 4) << "}";
    }
    // A night with windows may well have poor steps too, so the reason is looked up only when the
    // list is empty; otherwise the field is null.
    const std::optional<PoorReason> why = s.windows.empty() ? noWindowReason(s) : std::nullopt;
    out << (s.windows.empty() ? "]" : "\n  ]") << ",\n  \"noWindowReason\": "
        << (why ? jsonText(reasonKey(*why)) : "null") << "\n}\n";
    return out.str();
}

}  // namespace

// Longitudes from 170 W to 30 W, both included, give 2 and all others 1: a station at 75 W falls
// under the Region 2 rule, one at 2.2 E under the Region 1 rule. Latitude plays no part.
int defaultRegion(const Station& own) {
    const double lon = own.position.longitudeDeg;
    return lon >= -170.0 && lon <= -30.0 ? 2 : 1;
}

FirstPeriod firstPeriod(const Path& path, int region, const std::optional<bool>& ownFirstOverride,
                        const std::string& ownName, const std::string& partnerName) {
    FirstPeriod f;
    f.region = region;
    if (region == 1) {
        // Meridians converge, so the back bearing is not the bearing + 180:
        // near the diagonals the two ends would both come out first. The
        // mean of the own bearing and the reversed far one is the same line
        // seen from either end, exactly 180 apart.
        const double reversed = path.azimuthFromPartnerDeg - 180.0;
        // Take 44 at the own station and 228 at the partner. Each alone would count as first, as
        // 44 is not above 45 and 228 is above 225. The reversed far bearing is 48, the difference
        // 4, and the mean 46, so the own station is second. Computed from the other end the mean
        // is 226, and that station is first. Wrapping the difference keeps the mean on the short
        // side of north.
        double bearing = path.azimuthFromOwnDeg + constant::wrap180Deg(reversed - path.azimuthFromOwnDeg) / 2.0;
        // fmod keeps the sign of its argument, so a mean of -2 needs the added 360 to become 358;
        // the outer fmod brings values of 360 and more back below 360.
        bearing = std::fmod(std::fmod(bearing, 360.0) + 360.0, 360.0);
        // The half circle includes 45 and excludes 225. Two bearings exactly 180 apart therefore
        // get opposite answers even on the diagonal: 45 goes first and 225 second. Changing one
        // comparison alone would give both ends the same turn.
        f.ownFirst = bearing <= 45.0 || bearing > 225.0;
        // The word in the sentence splits the same two halves once more: north up to 45 and above
        // 315, west from there down to 225, east up to 135 and south beyond. It can differ from
        // the eight-point name beside it: 50 is "NE" and "east".
        f.rule = "IARU Region 1 rule (used outside the Americas): who beams north or west transmits in the 1st "
                 "period, south or east in the 2nd; a diagonal bearing goes by its nearest cardinal point (exactly "
                 "NE counts as north, SW as south). The bearing is the mean of the path's bearing at " + ownName +
                 " and its reversed bearing at " + partnerName + ", so both ends read the same line. " +
                 ownName + " beams " + fixed(bearing, 1) + " (" + cardinal(bearing) + ", " +
                 (f.ownFirst ? (bearing <= 45.0 || bearing > 315.0 ? "north" : "west")
                             : (bearing > 135.0 ? "south" : "east")) +
                 "), so " + (f.ownFirst ? ownName : partnerName) + " goes first.";
    } else {
        // Positive when the partner lies to the east by the shorter way, which makes the own
        // station the western one. Wrapping handles the date line: from 170 E to 170 W the raw
        // difference is -340 and the wrapped one 20, so the own station goes first.
        const double east = constant::wrap180Deg(path.partner.position.longitudeDeg - path.own.position.longitudeDeg);
        // Half the world apart there is no shorter way round: as on one meridian.
        if (std::fabs(east) < 1e-9 || std::fabs(east) > 180.0 - 1e-9)
            f.ownFirst = path.own.position.latitudeDeg > path.partner.position.latitudeDeg;
        else
            f.ownFirst = east > 0;
        f.rule = "IARU Region 2: the westernmost station transmits in the 1st period (the shorter way round; on one "
                 "meridian the northernmost), so " +
                 (f.ownFirst ? ownName : partnerName) + " goes first.";
    }
    // The rule is worked out even when it is overruled, because the new sentence says whom it
    // would have put first. overridden lets the JSON output tell an agreed order from a ruled one,
    // even where both name the same station.
    if (ownFirstOverride) {
        const bool ruled = f.ownFirst;
        f.overridden = true;
        f.ownFirst = *ownFirstOverride;
        f.rule = "agreed with --first: " + (f.ownFirst ? ownName : partnerName) + " goes first (the IARU Region " +
                 std::to_string(region) + " rule would put " + (ruled ? ownName : partnerName) + " first).";
    }
    return f;
}

// Describes one station's transmit periods in words. The two stations take turns, so each repeats
// after two periods, and the second starts one period later. periodSeconds must be above zero,
// since the cycle is used as a divisor.
std::string periodText(int periodSeconds, bool first) {
    const int cycle = 2 * periodSeconds;
    const int start = first ? 0 : periodSeconds;
    // A cycle that divides a minute looks the same in every minute, so seconds are enough. With
    // periods of 30 s the first station gets "seconds 00-30 of every minute" and the second
    // "seconds 30-60"; the end is spelled 60 because the seconds part of 01:00 would read 00.
    if (60 % cycle == 0) {
        if (cycle == 60)
            return "seconds " + mmss(start).substr(3) + "-" + (start + periodSeconds == 60 ? std::string("60") : mmss(start + periodSeconds).substr(3)) +
                   " of every minute";
        std::string text = "seconds ";
        // With periods of 15 s the cycle is 30, and the second station gets "15-30, 45-60".
        for (int s = start; s < 60; s += cycle)
            text += (s == start ? "" : ", ") + mmss(s).substr(3) + "-" +
                    (s + periodSeconds == 60 ? std::string("60") : mmss(s + periodSeconds).substr(3));
        return text + " of every minute";
    }
    // Longer cycles are described within the hour, so the wording suits cycles that divide 3600
    // seconds.
    std::string text = "minutes ";
    int shown = 0;
    // At most three spans are listed. Periods of 60 s give 00:00-01:00, 02:00-03:00, 04:00-05:00,
    // and as 30 cycles fit the hour, "... (every 02:00)" follows. Periods of 600 s fit exactly
    // three cycles, so the list is complete and has no dots.
    for (int s = start; s < 3600 && shown < 3; s += cycle, ++shown)
        text += (shown ? ", " : "") + mmss(s) + "-" + (s + periodSeconds == 3600 ? std::string("60:00") : mmss(s + periodSeconds));
    return text + (3600 / cycle > 3 ? " ... (every " + mmss(cycle) + ") of every hour" : " of every hour");
}

SkedDocument planSked(ForecastRun run, const CivilDate& night, Seconds start, Seconds end, int hours,
                      int periodSeconds, const FirstPeriod& first, const Zone& ownZone, const Zone& partnerZone,
                      bool partnerZoneGiven) {
    SkedDocument s;
    // The run is moved in, so everything below must read s.run and not the parameter; the window
    // search needs it in place.
    s.run = std::move(run);
    s.night = night;
    s.start = start;
    s.end = end;
    s.hours = hours;
    s.periodSeconds = periodSeconds;
    s.first = first;
    s.ownZone = ownZone;
    s.partnerZone = partnerZone;
    s.partnerZoneGiven = partnerZoneGiven;
    std::vector<Window> best = bestWindows(s.run.bands.front(), start, end, hours);
    std::vector<std::pair<Window, int>> ranked;
    // The rank is the place in the list from bestWindows, counted from 1. It is tied to its window
    // here because the sort below loses that order.
    for (std::size_t i = 0; i < best.size(); ++i) ranked.emplace_back(best[i], static_cast<int>(i) + 1);
    // Time order is what an operator follows through the night. If the list holds starts at 05:00,
    // 01:00 and 03:00, the windows come out as 01:00, 03:00, 05:00 with ranks 2, 3, 1.
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first.start < b.first.start; });
    for (const auto& [w, r] : ranked) {
        s.windows.push_back(w);
        s.ranks.push_back(r);
    }
    return s;
}

// The switch has no default, so a compiler can warn when a new Format lacks a case; the empty
// string after it serves values outside the enum's names.
std::string renderSked(const SkedDocument& sked, Format format) {
    switch (format) {
        case Format::Text: return renderText(sked);
        case Format::Csv: return renderCsv(sked);
        case Format::Json: return renderJson(sked);
    }
    return "";
}

}  // namespace zorb::cli
