/*
 * Computes where to beam from one station, as the forecast level for a partner in the squares of a
 * grid, at one instant or for the full UTC hours of a night, and writes it as text, CSV, JSON or a
 * picture. runMap turns the options into a MapDocument and a MapSetup, has the map engine fill the
 * grid's values, lets rankPartners work out and sort the listed partners, and passes the document
 * to one renderer. The renderers read the document without changing it and return the finished
 * output as one string, which is delivered last. The document's lists are parallel: maps[t][i]
 * belongs to times[t] and grid[i], and locals[t] to times[t].
 */
#include "cli/Map.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <optional>
#include <ostream>
#include <sstream>

#include "base/VisibleText.hpp"
#include "cli/ChartPlugin.hpp"
#include "cli/CommandParts.hpp"
#include "cli/LinkOptions.hpp"
#include "cli/OutputFile.hpp"
#include "cli/Partners.hpp"
#include "forecast/Assumptions.hpp"
#include "map/Grid.hpp"
#include "map/Map.hpp"
#include "plan/PlanOutput.hpp"
#include "shell/Texts.hpp"

namespace zorb::cli {

using namespace forecast;
using map::GridPoint;
using map::MapValue;

namespace {

// The rose: 16 compass sectors of 22.5 degrees centred on N, NNE ...; four
// distance bands, the last to the reach.
constexpr int kSectors = 16;
// Lower edges of the bands. The last band has no upper edge here: bandOf puts everything from 1500
// km on into it, and the rose's head prints map::reachKm() as its end. kBands must equal the
// number of entries.
constexpr double kBandEdgesKm[] = {0.0, 500.0, 1000.0, 1500.0};
constexpr int kBands = 4;
// Clockwise from north, so that the index sectorOf gives is also the index of the name, and index
// times 22.5 is the sector's centre: 5 is ESE at 112.5 degrees.
const char* const kSectorNames[kSectors] = {"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                                            "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};
// A night's partner windows are found at the sked's step.
constexpr int kNightStepMinutes = 10;

// Whole frequencies print without decimals, others with one: 144 gives "144", 144.5 gives "144.5".
// The CSV and JSON outputs use this form too.
std::string mhzText(double mhz) { return fixed(mhz, mhz == std::floor(mhz) ? 0 : 1); }

// Adding half a sector (11.25 degrees) before dividing centres the sectors on their names, and
// fmod brings the north sector's western half back to 0: 350 becomes 361.25, then 1.25, sector 0
// (N). A border belongs to the next sector clockwise: 11.25 becomes 22.5, sector 1 (NNE). The
// bearing must not be below -11.25, as fmod keeps the sign and the index could turn negative.
int sectorOf(double bearingDeg) {
    return static_cast<int>(std::floor(std::fmod(bearingDeg + 360.0 / kSectors / 2, 360.0) / (360.0 / kSectors))) % kSectors;
}
// A band includes its lower edge: 499.9 km is band 0, 500 km is band 1. The bound on band + 1
// comes first, so the edge table is not read past its end, and 2200 km stops at band 3.
int bandOf(double distanceKm) {
    int band = 0;
    while (band + 1 < kBands && distanceKm >= kBandEdgesKm[band + 1]) ++band;
    return band;
}

// The short form for the text table. The same place is tested first because there is no path that
// a reason could describe; a value that is not poor gives an empty string.
std::string reasonWords(const MapValue& v) {
    if (v.samePlace) return "same place";
    return v.poor ? reasonCode(v.reason) : "";
}
// The machine-readable counterpart of reasonWords for CSV and JSON, with the same order of tests.
// valueJson turns the empty result into null.
std::string reasonKeyOf(const MapValue& v) {
    if (v.samePlace) return "same_place";
    return v.poor ? reasonKey(v.reason) : "";
}

// A partner's answer: at the instant, or its best window of the night.
struct PartnerResult {
    Partner partner;
    double distanceKm = 0, bearingDeg = 0;
    // For a night this is not one step's value: rankPartners fills it from the best window, or
    // with just a reason when there is no window.
    MapValue value;
    std::optional<Seconds> windowStart;  // a night: the best window's hour
};

// What the renderers need, gathered by runMap before one of them is called. They read
// times.front(), and renderJson and renderPicture also locals.front(), so both lists must have at
// least one entry by then.
struct MapDocument {
    Place own;
    double mhz = 144;
    // Empty unless --height was given; the engine gets the same optional through MapSetup.
    std::optional<double> layerHeightKm;
    std::string sourceText;
    double minElevationDeg = 0;
    Zone zone;
    bool night = false;
    CivilDate nightDate;
    // Noon local time on nightDate and noon on the day after, as instants; set for a night and not
    // used otherwise.
    Seconds nightStart, nightEnd;
    // One instant, or the full hours from nightStart up to but not including nightEnd.
    std::vector<Seconds> times;
    std::vector<WallClock> locals;
    std::vector<GridPoint> grid;
    std::vector<std::vector<MapValue>> maps;  // per time, per grid point
    // Kept apart from partners.empty(), so that the text output prints the table's heading and
    // legend whenever a list was named, even if it yields no rows.
    bool partnersGiven = false;
    std::vector<PartnerResult> partners;      // ranked
    // The link budget as the other commands state it: own is the own
    // station, partner "each partner"; link nullopt without one.
    ForecastInputs link;
    // Goes together with setup.linkBudgetDb: runMap sets that from the same link, so a linked
    // document also has its partners ranked by rate.
    bool linked() const { return link.link.has_value(); }
};

// What the own station hears from a partner there: the budget's rate, the
// standard rate without one.
double stationRate(const MapValue& v) { return v.stationEchoesPerHour.value_or(v.echoesPerHour); }

// Spells out just the word "all"; a list of codes or another choice is shown as it stands.
std::string sourceWords(const std::string& text) {
    if (text == "all") return "every active shower and the sporadic background";
    return text;
}

// Sorts the points of map t into 16 by 4 cells and keeps the highest level of each cell with its
// square. The cell's two fields give three outcomes: no square fell there ("-"), squares but none
// with a level ("none"), or the best level with its bar and locator.
void writeRose(std::ostringstream& out, const MapDocument& d, std::size_t t) {
    struct Cell {
        bool any = false;
        std::optional<double> best;
        std::string locator;
    };
    std::array<std::array<Cell, kBands>, kSectors> cells{};
    for (std::size_t i = 0; i < d.grid.size(); ++i) {
        const GridPoint& g = d.grid[i];
        const MapValue& v = d.maps[t][i];
        // Skipped before the sector is worked out: at the own station's place there is no
        // direction to sort by. Such a square does not set any, so it cannot turn a "-" into
        // "none".
        if (v.samePlace) continue;
        Cell& c = cells[static_cast<std::size_t>(sectorOf(g.bearingDeg))][static_cast<std::size_t>(bandOf(g.distanceKm))];
        c.any = true;
        // Strictly greater, so that of equal levels the first in grid order stays. The test of
        // c.best has to come before it is dereferenced.
        if (v.levelDb && (!c.best || *v.levelDb > *c.best)) {
            c.best = v.levelDb;
            c.locator = g.locator;
        }
    }
    // Eleven characters, as wide as what precedes the cells in each row: 4 for the name, 5 for the
    // bearing and 2 blanks. A change to one needs the other.
    std::string head = "Toward     ";
    for (int b = 0; b < kBands; ++b) {
        const std::string from = fixed(kBandEdgesKm[b], 0);
        const std::string to = b + 1 < kBands ? fixed(kBandEdgesKm[b + 1], 0) : fixed(map::reachKm(), 0);
        // Sixteen characters per band, the same width the rows pad their cells to below.
        head += padRight(from + "-" + to + " km", 16);
    }
    while (!head.empty() && head.back() == ' ') head.pop_back();
    line(out, head);
    for (int s = 0; s < kSectors; ++s) {
        std::string text = padRight(kSectorNames[s], 4) + padLeft(fixed(s * 360.0 / kSectors, 1), 5) + "  ";
        for (int b = 0; b < kBands; ++b) {
            const Cell& c = cells[static_cast<std::size_t>(s)][static_cast<std::size_t>(b)];
            std::string cell;
            // The order of the tests matters: best is empty in both of the first two cases, and
            // only any tells an empty cell from one where nothing reflects.
            if (!c.any) cell = "-";
            else if (!c.best) cell = "none";
            else cell = padLeft(fixed(*c.best, 1), 5) + " " + barGlyph(c.best) + " " + c.locator;
            text += padRight(cell, 16);
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        line(out, text);
    }
}

// One line of the partner table. The widths here belong with the heading line in renderText, which
// must be changed along with them; night adds the UTC column in both places.
std::string partnerRow(int rank, const PartnerResult& r, bool night, bool link) {
    std::string text = padLeft(std::to_string(rank), 4) + "  " + padRight(r.partner.callsign, 12) + " " +
                       padRight(r.partner.place.label, 13) + " " + padLeft(fixed(r.distanceKm, 0), 5) + " " +
                       padLeft(degrees(r.bearingDeg), 3) + "  ";
    // A dash stands for a night in which no window was found.
    if (night) text += padRight(r.windowStart ? hhmmUtc(*r.windowStart) : "-", 5) + "  ";
    const MapValue& v = r.value;
    // The share is a fraction and is rounded to a whole percentage: 0.625 becomes 62.5, then 63%.
    // The bar shows the standard level even when the column before it shows the rate.
    if (v.levelDb) {
        // With a link budget the own station's rate takes the level's place.
        text += padLeft(link ? echoesText(stationRate(v)) : fixed(*v.levelDb, 1), 6) + " " + barGlyph(v.levelDb) + "  " +
                std::string(1, sideLetter(v.hotSide)) + " " + padLeft(fixed(std::round(v.hotShare * 100), 0) + "%", 4) + "  " + padLeft(degrees(v.heading.azimuthDeg), 3) +
                " " + padLeft(fixed(std::round(v.heading.elevationDeg), 0), 3);
    } else if (v.samePlace) {
        // No path: nothing to point, and the reason's words need the room.
        text += padLeft("none", 6);
    } else {
        // The dashes stand for side, azimuth and elevation, so that the reason still ends up under
        // its heading's part of the line.
        text += padLeft("none", 6) + "    -        -   -";
    }
    // Added to rows with a level as well, since a value can have a level and still be poor. Where
    // there is nothing to say, the two blanks are trimmed again.
    text += "  " + reasonWords(v);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Builds the title, the inputs, one rose for each time and then the partners. Both legends come
// last; the one for Side, Az El and Why is printed only along with the partner table.
std::string renderText(const MapDocument& d) {
    std::ostringstream out;
    std::string title = std::string(kProgramTitle) + " - zorb " + plan::versionNumber() + " map ";
    title += d.night ? "for the night of " + isoDate(d.nightDate) : isoUtc(d.times.front());
    line(out, title);
    line(out, "");
    paragraph(out, "Own station " + d.own.label + ", " + mhzText(d.mhz) + " MHz; sources: " + sourceWords(d.sourceText) +
                       "; antennas from " + fixed(d.minElevationDeg, 0) + " degrees elevation. Each cell: the best "
                       "level of the 4-character squares in that direction and distance band, with its square.");
    if (d.linked()) paragraph(out, linkSentence(d.link));
    for (std::size_t t = 0; t < d.times.size(); ++t) {
        line(out, "");
        line(out, isoUtc(d.times[t]) + " (" + isoLocal(d.locals[t]) + " local)");
        writeRose(out, d, t);
    }
    if (d.partnersGiven) {
        line(out, "");
        const std::string by = d.linked() ? "echoes per hour" : "level";
        // For a night the times differ from row to row and stand in a column of their own, so the
        // heading names no instant.
        line(out, d.night ? "Partners by their best hour of the night (sked windows, 10-minute steps):"
                          : "Partners by " + by + " at " + isoUtc(d.times.front()) + ":");
        line(out, std::string("Rank  Callsign     Place            km Brg  ") + (d.night ? "UTC    " : "") +
                      (d.linked() ? "Echo/h" : " Level") + "    Side    Az  El  Why");
        // Ranks are simply the position in the list, because rankPartners has sorted it already.
        int rank = 0;
        for (const PartnerResult& r : d.partners) line(out, partnerRow(++rank, r, d.night, d.linked()));
    }
    line(out, "");
    // The limits of the bar are taken from kBarThresholdsDb rather than written out, so the legend
    // follows a change of that table.
    paragraph(out, "Level: dB against one echo per hour at the standard station (400 W, 14 dBi at both ends, "
                   "-130 dBm threshold); none: nothing reflects; -: no square there. Bar: \" \" below " +
                       fixed(kBarThresholdsDb[0], 0) + " dB, \"░\" from " + fixed(kBarThresholdsDb[0], 0) + ", \"▒\" " +
                       fixed(kBarThresholdsDb[1], 0) + ", \"▓\" " + fixed(kBarThresholdsDb[2], 0) + ", \"█\" " +
                       fixed(kBarThresholdsDb[3], 0) + " dB and above.");
    if (d.partnersGiven)
        paragraph(out, "Side: A left of the path seen from the own station, B right, with its share; Az El: where to "
                       "point. Why: H radiant below the horizon, Z near the zenith, P along the path, D beyond the "
                       "single-hop limit, V no common volume, S no active source; same place: under 1 km away.");
    paragraph(out, std::string("Model: ") + kForecastModelVersion + "; " + map::kMapModelVersion + ".");
    return out.str();
}

// Six fields in the order of the header from level_db to heading_el_deg. Without a level the last
// four are empty but their commas stay, which keeps the later columns in place.
std::string valueCsv(const MapValue& v) {
    const bool level = v.levelDb.has_value();
    return csvNumber(v.levelDb, 2) + "," + csvText(reasonKeyOf(v)) + "," +
           (level ? std::string(1, sideLetter(v.hotSide)) : "") + "," + (level ? fixed(v.hotShare, 3) : "") + "," +
           (level ? fixed(v.heading.azimuthDeg, 1) : "") + "," + (level ? fixed(v.heading.elevationDeg, 1) : "");
}

// Grid rows and partner rows share one set of columns, told apart by kind: grid rows leave
// callsign empty, and partner rows put the place as given into locator. A new column has to be
// added to the header and to both kinds of row at the same position.
std::string renderCsv(const MapDocument& d) {
    std::ostringstream out;
    out << "schema,model,map_model,own,band_mhz,source,min_elevation_deg,kind,callsign,time_utc,latitude,longitude,"
           "locator,distance_km,bearing_deg,level_db,reason,hot_side,hot_share,heading_az_deg,heading_el_deg,"
        << linkCsvColumns() << ",station_echoes_per_hour\n";
    // The budget and the own station's rate close each row (none where the
    // point is the own station's place).
    const std::string link = linkCsvFields(d.link);
    // Closes a row with the budget's fields and the rate. At the own station's place the rate is
    // left empty but its comma is written, so the number of fields does not change.
    const auto tail = [&](const MapValue& v) { return "," + link + "," + (v.samePlace ? "" : fixed(stationRate(v), 4)); };
    // The first seven columns are the same in each row and are therefore built once, ending in a
    // comma that the row's kind follows.
    const std::string inputs = std::to_string(kMapSchemaVersion) + "," + csvText(kForecastModelVersion) + "," +
                               csvText(map::kMapModelVersion) + "," + csvText(d.own.text) + "," + mhzText(d.mhz) + "," +
                               csvText(d.sourceText) + "," + fixed(d.minElevationDeg, 1) + ",";
    // The rows grow with times and squares: a night of 24 maps writes each square 24 times,
    // grouped by hour.
    for (std::size_t t = 0; t < d.times.size(); ++t)
        for (std::size_t i = 0; i < d.grid.size(); ++i) {
            const GridPoint& g = d.grid[i];
            out << inputs << "grid,," << isoUtc(d.times[t]) << "," << fixed(g.position.latitudeDeg, 4) << ","
                << fixed(g.position.longitudeDeg, 4) << "," << g.locator << "," << fixed(g.distanceKm, 1) << ","
                << fixed(g.bearingDeg, 1) << "," << valueCsv(d.maps[t][i]) << tail(d.maps[t][i]) << "\n";
        }
    for (const PartnerResult& r : d.partners) {
        const GeoPoint& p = r.partner.place.station.position;
        // The best window's start for a night, left empty if there was none; otherwise the one
        // instant of the map.
        const std::string time = d.night ? (r.windowStart ? isoUtc(*r.windowStart) : "") : isoUtc(d.times.front());
        out << inputs << "partner," << csvText(r.partner.callsign) << "," << time << "," << fixed(p.latitudeDeg, 4) << ","
            << fixed(p.longitudeDeg, 4) << "," << csvText(r.partner.place.text) << "," << fixed(r.distanceKm, 1) << ","
            << fixed(r.bearingDeg, 1) << "," << valueCsv(r.value) << tail(r.value) << "\n";
    }
    return out.str();
}

// Returns members without the enclosing braces, so that grid points and partners can put them
// after their own. The same keys are written whether or not there is a level, with null for what
// is missing.
std::string valueJson(const MapValue& v) {
    const bool level = v.levelDb.has_value();
    std::string text = "\"levelDb\": " + jsonNumber(v.levelDb, 2) + ", \"reason\": " +
                       (reasonKeyOf(v).empty() ? std::string("null") : jsonText(reasonKeyOf(v)));
    if (level)
        text += ", \"hotSide\": \"" + std::string(1, sideLetter(v.hotSide)) + "\", \"hotShare\": " + fixed(v.hotShare, 3) +
                ", \"headingAzDeg\": " + fixed(v.heading.azimuthDeg, 1) + ", \"headingElDeg\": " +
                fixed(v.heading.elevationDeg, 1);
    else
        text += ", \"hotSide\": null, \"hotShare\": null, \"headingAzDeg\": null, \"headingElDeg\": null";
    // Null just for the same place. Where no level was found the rate is still written as a
    // number, so a reader should test levelDb to learn whether anything reflects.
    text += ", \"stationEchoesPerHour\": " + (v.samePlace ? std::string("null") : fixed(stationRate(v), 4));
    return text;
}

// Writes the JSON by hand, so the commas between list entries are set from the index: one after
// each entry but the last in maps and points, one before each entry but the first in partners.
std::string renderJson(const MapDocument& d) {
    std::ostringstream out;
    out << "{\n  \"schema\": " << kMapSchemaVersion << ",\n";
    out << "  \"program\": " << jsonText("zorb " + plan::versionNumber()) << ",\n";
    out << "  \"model\": " << jsonText(kForecastModelVersion) << ",\n";
    out << "  \"mapModel\": " << jsonText(map::kMapModelVersion) << ",\n";
    out << "  \"inputs\": {\"own\": " << jsonText(d.own.text) << ", \"bandMHz\": " << mhzText(d.mhz)
        << ", \"layerHeightKm\": " << jsonNumber(d.layerHeightKm, 1) << ", \"source\": " << jsonText(d.sourceText)
        << ", \"minElevationDeg\": " << fixed(d.minElevationDeg, 1) << ", \"night\": "
        << (d.night ? "\"" + isoDate(d.nightDate) + "\"" : std::string("null"))
        << ", \"tz\": " << jsonText(effectiveZone(d.zone, d.locals.front())) << "},\n";
    out << "  \"link\": " << linkJson(d.link) << ",\n";
    out << "  \"maps\": [\n";
    for (std::size_t t = 0; t < d.times.size(); ++t) {
        out << "    {\"utc\": \"" << isoUtc(d.times[t]) << "\", \"local\": \"" << isoLocal(d.locals[t]) << "\", \"points\": [\n";
        for (std::size_t i = 0; i < d.grid.size(); ++i) {
            const GridPoint& g = d.grid[i];
            out << "      {\"latitude\": " << fixed(g.position.latitudeDeg, 4) << ", \"longitude\": "
                << fixed(g.position.longitudeDeg, 4) << ", \"locator\": \"" << g.locator << "\", \"distanceKm\": "
                << fixed(g.distanceKm, 1) << ", \"bearingDeg\": " << fixed(g.bearingDeg, 1) << ", "
                << valueJson(d.maps[t][i]) << "}" << (i + 1 < d.grid.size() ? "," : "") << "\n";
        }
        out << "    ]}" << (t + 1 < d.times.size() ? "," : "") << "\n";
    }
    // The list is written even when no partner file was given, and is then "[]".
    out << "  ],\n  \"partners\": [";
    for (std::size_t i = 0; i < d.partners.size(); ++i) {
        const PartnerResult& r = d.partners[i];
        const GeoPoint& p = r.partner.place.station.position;
        // The break is written before the entry: a bare one ahead of the first, a comma with one
        // ahead of the others. The rank relies on the order rankPartners left.
        out << (i ? ",\n" : "\n") << "    {\"rank\": " << i + 1 << ", \"callsign\": " << jsonText(r.partner.callsign)
            << ", \"place\": " << jsonText(r.partner.place.text) << ", \"line\": " << r.partner.line
            << ", \"latitude\": " << fixed(p.latitudeDeg, 4) << ", \"longitude\": " << fixed(p.longitudeDeg, 4)
            << ", \"distanceKm\": " << fixed(r.distanceKm, 1) << ", \"bearingDeg\": " << fixed(r.bearingDeg, 1)
            << ", \"utc\": "
            << (d.night ? (r.windowStart ? "\"" + isoUtc(*r.windowStart) + "\"" : std::string("null"))
                        : "\"" + isoUtc(d.times.front()) + "\"")
            << ", " << valueJson(r.value) << "}";
    }
    // An empty list closes on the line that opened it; otherwise the bracket goes on a line of its
    // own after the last entry.
    out << (d.partners.empty() ? "]\n" : "\n  ]\n") << "}\n";
    return out.str();
}

// The coastline files: GSHHG's, or those in the folder ZORB_COASTLINES names.
std::string coastFile(const char* name) {
    // A variable that is set but empty counts as not set. Whether the file exists is not looked at
    // here.
    const char* folder = std::getenv("ZORB_COASTLINES");
    return std::string(folder && *folder ? folder : "/usr/share/gmt-gshhg") + "/" + name;
}

// The label beside a partner on the picture: callsign, level, then the own station's rate with a
// link budget and the window's start for a night. A level of 3.24 reads "3.2 dB". The two cases
// without a level return early, as levelDb is dereferenced after them.
std::string partnerLabel(const PartnerResult& r, bool night, bool link) {
    std::string text = r.partner.callsign + " ";
    if (r.value.samePlace) return text + "same place";
    if (!r.value.levelDb) return text + "none" + (r.value.reason != PoorReason::kNone ? " " + std::string(reasonCode(r.value.reason)) : "");
    text += fixed(*r.value.levelDb, 1) + " dB";
    if (link) text += " " + echoesText(stationRate(r.value)) + "/h";
    if (night && r.windowStart) text += " " + hhmmUtc(*r.windowStart);
    return text;
}

// The budget in few words, for the picture's narrow column: the colour
// stays the standard level, the partners' labels add the own rate.
std::string linkCaption(const MapDocument& d) {
    // Dereferenced without a test: call this only when linked() holds, as renderPicture does.
    const LinkBudget& l = *d.link.link;
    const auto watts = [](double w) { return fixed(w, w == std::floor(w) ? 0 : 1) + " W"; };
    std::string text = "Link: each partner " + watts(l.partnerPowerW) + " into " + fixed(l.partnerGainDbi, 1) + " dBi, " +
                       d.own.label + " ";
    // A calibrated receiving side takes the place of the own gain and threshold in the sentence,
    // so those two are shown only without a calibration.
    text += l.calibratedReceivingSideDb ? "as calibrated (receiving side " + fixed(*l.calibratedReceivingSideDb, 1) + " dB)"
                                        : fixed(l.ownGainDbi, 1) + " dBi above " + fixed(l.ownThresholdDbm, 1) + " dBm";
    text += ": " + fixed(linkBudgetDb(l), 1) + " dB against the standard station.";
    if (d.partnersGiven) text += " Labels: level and echoes per hour at " + d.own.label + ".";
    return text;
}

// The picture through the map's plugin; why the coastlines are missing, if
// they are, goes to warnings.
std::string renderPicture(const MapDocument& d, OutputFormat format, std::ostream& warnings) {
    // The plugin takes plain structs with raw pointers into the strings and vectors built here.
    // These must all stay alive and unchanged until drawMap has returned, and a pointer may be
    // taken only once its container has stopped growing.
    std::vector<std::vector<zorb_map_point>> values(d.times.size());
    std::vector<std::string> labels;
    std::vector<zorb_map_panel> panels;
    for (std::size_t t = 0; t < d.times.size(); ++t) {
        for (std::size_t i = 0; i < d.grid.size(); ++i) {
            const MapValue& v = d.maps[t][i];
            // A square without a level is passed as NaN, since the plain struct has no empty
            // value; the flag marks poor squares and the own station's place.
            values[t].push_back({d.grid[i].position.latitudeDeg, d.grid[i].position.longitudeDeg,
                                 v.levelDb ? *v.levelDb : std::numeric_limits<double>::quiet_NaN(),
                                 static_cast<unsigned char>(v.poor || v.samePlace)});
        }
        labels.push_back(hhmmUtc(d.times[t]) + " UTC");
    }
    // A second loop on purpose: while labels still grows, its strings can move, and a c_str()
    // taken in the loop above could be left dangling.
    for (std::size_t t = 0; t < d.times.size(); ++t) panels.push_back({labels[t].c_str(), values[t].data()});
    // Completed before the partner structs are built, for the same reason as the panel labels.
    std::vector<std::string> partnerLabels;
    for (const PartnerResult& r : d.partners) partnerLabels.push_back(partnerLabel(r, d.night, d.linked()));
    std::vector<zorb_map_partner> partners;
    for (std::size_t i = 0; i < d.partners.size(); ++i) {
        const PartnerResult& r = d.partners[i];
        // The flag is also set for a partner without a level, whatever its poor field says.
        partners.push_back({r.partner.place.station.position.latitudeDeg, r.partner.place.station.position.longitudeDeg,
                            partnerLabels[i].c_str(), static_cast<unsigned char>(!r.value.levelDb || r.value.poor)});
    }
    const std::string title = std::string(kProgramTitle) + ": where to beam from " + d.own.label;
    const std::string subtitle =
        (d.night ? "The night of " + isoDate(d.nightDate) + ", each full UTC hour from 12:00 local to 12:00 local"
                 : isoUtc(d.times.front()) + " (" + isoLocal(d.locals.front()) + " local)") +
        "; " + mhzText(d.mhz) + " MHz; sources: " + sourceWords(d.sourceText) + "; antennas from " +
        fixed(d.minElevationDeg, 0) + " degrees elevation.";
    std::vector<std::string> captionTexts = {
        "Azimuthal equidistant about the own station, out to " + fixed(map::reachKm(), 0) +
            " km; each 4-character square coloured by the forecast level for a partner there.",
        "Level: dB against one echo per hour at the standard station (400 W, 14 dBi at both ends, -130 dBm "
        "threshold).",
        "Coastlines and borders: GSHHG (low resolution).",
        std::string("Model: ") + kForecastModelVersion + "; " + map::kMapModelVersion + "; zorb " +
            plan::versionNumber() + "."};
    // Goes in as the third text, after the explanation of the level and before the coastlines. It
    // has to happen before the pointers are collected, because the insertion moves strings.
    if (d.linked()) captionTexts.insert(captionTexts.begin() + 2, linkCaption(d));
    std::vector<const char*> caption;
    for (const std::string& c : captionTexts) caption.push_back(c.c_str());
    const std::string shore = coastFile("binned_GSHHS_l.nc"), border = coastFile("binned_border_l.nc");
    // Taken from the first map's instant and not from the clock, so a map for a given instant
    // carries the same date whenever it is drawn: 02:00 on 14 December 2026 gives
    // 2026-12-14T02:00:00Z.
    const std::string pdfDate = isoDate(utcDate(d.times.front())) + "T" + hhmmUtc(d.times.front()) + ":00Z";
    // Zeroed, so that an empty string means no trouble was reported; the first character is tested
    // after drawing.
    char problem[512] = {};
    // Value-initialised, so that a field not set below is zero or null instead of indeterminate.
    zorb_map m{};
    m.format = format == OutputFormat::Svg ? ZORB_MAP_SVG : format == OutputFormat::Png ? ZORB_MAP_PNG : ZORB_MAP_PDF;
    m.pdfDate = pdfDate.c_str();
    m.shoreFile = shore.c_str();
    m.borderFile = border.c_str();
    m.centreLatitude = d.own.station.position.latitudeDeg;
    m.centreLongitude = d.own.station.position.longitudeDeg;
    m.reachKm = map::reachKm();
    m.poorBelowDb = assumption::kPoorBelowLevelDb;
    m.title = title.c_str();
    m.subtitle = subtitle.c_str();
    m.caption = caption.data();
    m.captionCount = static_cast<int>(caption.size());
    // A 4-character Maidenhead square is 1 degree of latitude by 2 degrees of longitude.
    m.squareLatDeg = 1;
    m.squareLonDeg = 2;
    // One count serves for all panels, as each was filled with one entry per grid point.
    m.pointCount = static_cast<int>(d.grid.size());
    m.panels = panels.data();
    m.panelCount = static_cast<int>(panels.size());
    m.partners = partners.data();
    m.partnerCount = static_cast<int>(partners.size());
    m.outlineProblem = problem;
    m.outlineProblemSize = sizeof problem;
    std::string bytes;
    // Both of the plugin's errors become WriteFailure, the type runMap also throws when the plugin
    // cannot be loaded, so its callers see one kind of failure for pictures.
    try {
        bytes = drawMap(m);
    } catch (const ChartUnavailable& e) {
        throw WriteFailure{e.message};
    } catch (const ChartFailed& e) {
        throw WriteFailure{e.message};
    }
    // Missing coastlines are a warning and not a failure: the picture has been drawn and is still
    // returned.
    if (problem[0]) warnings << "zorb: " << visibleText(problem) << "; the map is drawn without coastlines\n";
    return bytes;
}

// Each thread builds one square's table after another, each with buffers
// of several MB. glibc hands such buffers back to the kernel when they are
// freed and faults them in again for the next table: a third of a map's
// CPU time went to the kernel that way. The map keeps them instead; its
// peak memory stays that of one build per thread.
void keepFreedMemory() {
#if defined(__GLIBC__)
    constexpr int kKeepBelowBytes = 64 << 20;  // allocations served from the heap, not mmap
    constexpr int kTrimAboveBytes = 1 << 30;   // free memory at the heap's top kept up to this
    // These settings hold for the whole process, so what is allocated after the map is subject to
    // them as well.
    mallopt(M_MMAP_THRESHOLD, kKeepBelowBytes);
    mallopt(M_TRIM_THRESHOLD, kTrimAboveBytes);
#endif
}

// YYYY-MM-DDTHH:MM in UTC (a trailing Z allowed).
Seconds checkedInstant(const std::string& given) {
    // Works on a copy, so that the messages can show the text as it was typed, with its Z.
    std::string text = given;
    if (!text.empty() && (text.back() == 'Z' || text.back() == 'z')) text.pop_back();
    // Does not check the length itself; it may be called only once the text is known to reach from
    // + count.
    const auto digitsAt = [&](std::size_t from, std::size_t count) {
        for (std::size_t i = from; i < from + count; ++i)
            if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        return true;
    };
    // The length is tested first and && stops there, which keeps the fixed positions after it
    // within the text. The date's ten characters are left to checkedDate.
    if (!(text.size() == 16 && (text[10] == 'T' || text[10] == 't') && text[13] == ':' && digitsAt(11, 2) &&
          digitsAt(14, 2)))
        refuse("time " + shown(given) + " is not of the form YYYY-MM-DDTHH:MM (UTC)");
    const CivilDate date = checkedDate(text.substr(0, 10), "time's date");
    // Two digits each have been verified above, so stoi can neither fail nor overflow. This relies
    // on refuse not returning.
    const int hour = std::stoi(text.substr(11, 2)), minute = std::stoi(text.substr(14, 2));
    // The form alone would let 24:00 or 12:60 through, and the sum below would silently roll them
    // into the next day or hour.
    if (hour > 23 || minute > 59) refuse("time " + shown(given) + " has no such hour or minute");
    // Midnight of the date plus the time of day: 2026-12-14T02:30 is 9000 seconds after that day's
    // midnight.
    return Seconds{daysOf(date)} + std::chrono::hours(hour) + std::chrono::minutes(minute);
}

// The partners through the map's engine: at the instant, or over the night
// at 10-minute steps with the sked's window rule.
std::vector<PartnerResult> rankPartners(const std::vector<Partner>& partners, const map::MapSetup& setup,
                                        const MapDocument& d) {
    // Sized in advance, since the engine's callback writes to results[i] by the partner's index;
    // the order in which the points are reported therefore does not matter.
    std::vector<PartnerResult> results(partners.size());
    std::vector<GeoPoint> points;
    for (std::size_t i = 0; i < partners.size(); ++i) {
        results[i].partner = partners[i];
        points.push_back(partners[i].place.station.position);
        map::distanceAndBearing(d.own.station, points.back(), results[i].distanceKm, results[i].bearingDeg);
    }
    // For a night both ends are included, unlike the hourly maps: 24 hours in steps of 10 minutes
    // are 145 instants. They are kept beside the instants because the window search needs them
    // again as Seconds.
    std::vector<Seconds> times;
    if (d.night)
        for (Seconds t = d.nightStart; t <= d.nightEnd; t += std::chrono::minutes(kNightStepMinutes)) times.push_back(t);
    else
        times.push_back(d.times.front());
    std::vector<Instant> instants;
    for (const Seconds t : times) instants.push_back(instantOf(t));
    map::forEachPoint(setup, points, instants, [&](std::size_t i, std::vector<ForecastStep>&& steps) {
        PartnerResult& r = results[i];
        // No steps at all is how the engine reports a partner at the own station's place. It must
        // be handled first, as steps.front() below needs an entry.
        if (steps.empty()) {
            r.value.samePlace = true;
            return;
        }
        if (!d.night) {
            r.value = map::mapValue(steps.front(), setup.linkBudgetDb);
            return;
        }
        // The window search works on a whole band's steps, so the partner's steps are wrapped into
        // one; steps[k] belongs to times[k], and is moved because it is not needed afterwards.
        BandForecast band;
        band.frequencyMHz = setup.frequencyMHz;
        for (std::size_t k = 0; k < steps.size(); ++k) {
            StepRow row;
            row.utc = times[k];
            row.step = std::move(steps[k]);
            // Set before bestWindows is called, so that the windows carry the own station's rate
            // that is copied from them below.
            if (setup.linkBudgetDb) row.stationEchoesPerHour = stationEchoesPerHour(row.step, *setup.linkBudgetDb);
            band.steps.push_back(std::move(row));
        }
        const std::vector<Window> best = bestWindows(band, d.nightStart, d.nightEnd, 1, 1);
        if (best.empty()) {
            // No window: the night's reason is that of its steps' majority.
            std::array<int, 8> counts{};
            // The reason serves as the index, so counts must have room for each value of
            // PoorReason; a longer list of reasons needs a larger array.
            for (const StepRow& row : band.steps) ++counts[static_cast<std::size_t>(row.step.reason)];
            // The count at index 0 is left out of the vote. max_element returns the first of equal
            // counts, so a tie goes to the reason with the lower value: with 60 steps at 1 and 85
            // at 3 the result is 3, with 70 at each it is 1.
            r.value.reason = static_cast<PoorReason>(std::max_element(counts.begin() + 1, counts.end()) - counts.begin());
            return;
        }
        const Window& w = best.front();
        r.windowStart = w.start;
        // The window's figures are copied into a MapValue so that the renderers can treat a
        // night's partner just like one at an instant.
        r.value.levelDb = w.levelDb;
        r.value.echoesPerHour = w.echoesPerHour;
        r.value.stationEchoesPerHour = w.stationEchoesPerHour;
        // Judged on the standard level even with a link budget, against the same limit the picture
        // is given.
        r.value.poor = w.levelDb && *w.levelDb < assumption::kPoorBelowLevelDb;
        r.value.reason = PoorReason::kNone;
        r.value.hotSide = w.side;
        r.value.hotShare = w.sideShare;
        r.value.heading = w.fromOwn;
    });
    // Best first, those without a level last; ties keep the file's order.
    // With a link budget the sources weigh differently at the own station,
    // so its own rate ranks them, as it ranks the sked's windows.
    const bool link = setup.linkBudgetDb.has_value();
    // Two partners without a level compare as equal, which a strict ordering requires and which
    // keeps their file order. After that test both levels exist and may be dereferenced.
    std::stable_sort(results.begin(), results.end(), [link](const PartnerResult& a, const PartnerResult& b) {
        if (a.value.levelDb.has_value() != b.value.levelDb.has_value()) return a.value.levelDb.has_value();
        if (!a.value.levelDb) return false;
        if (link) return stationRate(a.value) > stationRate(b.value);
        return *a.value.levelDb > *b.value.levelDb;
    });
    return results;
}

}  // namespace

// Checks the whole input before the costly part begins, and renders the output completely before
// anything is delivered, so an error on the way leaves no half-written map. Bad input and write
// failures leave as exceptions; 0 is returned for a finished map and for the help text.
int runMap(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& warnings, Seconds now,
           const std::string& settingsFile, bool stdoutIsTerminal) {
    // The first list holds the options that take a value, the second those that stand alone.
    const Options o = parse("map", arguments,
                            withLinkOptions({"--own", "--at", "--date", "--band", "--source", "--height", "--min-elevation",
                                             "--partners", "--format", "--output"}),
                            {"--help", "--night"});
    // Answered before the other options are checked, so help is shown even next to a value that
    // would be refused.
    if (o.flags.count("--help")) {
        out << mapUsage();
        return 0;
    }
    const OutputCheck check = checkOutput(o.get("--format"), o.get("--output"), stdoutIsTerminal);
    if (!check.choice) throw UsageError{check.refusal};
    const OutputChoice output = *check.choice;
    // A missing plugin is told before the map is computed.
    if (isChart(output.format)) {
        try {
            loadMapPlugin();
        } catch (const ChartUnavailable& e) {
            throw WriteFailure{e.message};
        }
    }
    const Zone zone = checkedOwnZone();
    MapDocument d;
    d.zone = zone;
    d.night = o.flags.count("--night") > 0;
    // The two refusals make sure that exactly one way of choosing the time applies, and that a
    // date is not ignored silently when --night is missing.
    if (d.night && o.get("--at")) refuse("give either --at for an instant or --night, not both");
    if (!d.night && o.get("--date")) refuse("--date names a night; give --night with it, or --at for an instant");
    // Has to come before ownPlace and readPartnersFile, which are both given the elevation.
    if (const std::string* e = o.get("--min-elevation"))
        d.minElevationDeg = checkedNumber("minimum elevation", *e, 0, 60, "degrees");
    d.own = ownPlace(o, settingsFile, d.minElevationDeg);
    ForecastInputs in;
    if (const std::string* b = o.get("--band")) in.bandsMHz = checkedBands(*b, true);
    // The map is for one frequency, so the first of the list is taken; without --band that is the
    // default ForecastInputs brings along.
    d.mhz = in.bandsMHz.front();
    if (const std::string* h = o.get("--height"))
        d.layerHeightKm =
            checkedNumber("layer height", *h, assumption::kLayerMinHeightKm, assumption::kLayerMaxHeightKm, "km");
    if (const std::string* s = o.get("--source")) checkedSources(*s, in);
    // Read back after checkedSources, which may have changed the inputs.
    d.sourceText = in.sourceText;
    in.own = d.own;
    in.partner.label = "each partner";
    checkedLink(o, in);
    // Copied after the last change to the inputs, because the renderers state the link budget from
    // this copy.
    d.link = in;

    if (d.night) {
        if (const std::string* date = o.get("--date")) {
            d.nightDate = checkedDate(*date, "date");
        } else {
            // Without --date the night begins at noon of today's local date, even if it is still
            // early morning: at 02:00 on the 14th it is the night from the 14th to the 15th, not
            // the one in progress.
            d.nightDate = wallClocks(zone, {now}).front().date;
            if (d.nightDate.year < 1900 || d.nightDate.year > 2100)
                refuse("today's date " + isoDate(d.nightDate) + " is outside the years 1900 to 2100; give --date");
        }
        // Each noon is converted through the zone on its own day instead of adding 24 hours, so a
        // night with a clock change comes out an hour shorter or longer.
        d.nightStart = instantOfWallClock(zone, d.nightDate, 12, 0);
        d.nightEnd = instantOfWallClock(zone, civilOf(daysOf(d.nightDate) + std::chrono::days(1)), 12, 0);
        // Rounded up to a full UTC hour for zones with a broken offset: at 5:30 ahead of UTC noon
        // is 06:30, so the maps run from 07:00 to 06:00 the next day, 24 of them. The end is
        // excluded, or a zone with whole hours would get a 25th.
        for (Seconds t = std::chrono::ceil<std::chrono::hours>(d.nightStart); t < d.nightEnd; t += std::chrono::hours(1))
            d.times.push_back(t);
    } else if (const std::string* at = o.get("--at")) {
        d.times.push_back(checkedInstant(*at));
    } else {
        // Cut to the minute, the resolution --at has too: 02:10:47 becomes 02:10.
        const Seconds minute = std::chrono::floor<std::chrono::minutes>(now);
        const CivilDate today = utcDate(minute);
        if (today.year < 1900 || today.year > 2100)
            refuse("the present date " + isoDate(today) + " is outside the years 1900 to 2100; give --at");
        d.times.push_back(minute);
    }
    // Read before the map is computed, so that a bad list is refused without the wait.
    std::vector<Partner> partners;
    if (const std::string* file = o.get("--partners")) {
        d.partnersGiven = true;
        partners = readPartnersFile(*file, d.minElevationDeg);
    }
    d.locals = wallClocks(zone, d.times);

    // One setup serves the grid and the partners, so both are computed for the same station,
    // frequency, layer height, sources and budget.
    map::MapSetup setup;
    setup.own = d.own.station;
    setup.frequencyMHz = d.mhz;
    setup.layerHeightKm = d.layerHeightKm;
    setup.selection = in.selection;
    // Stays empty without a link budget, and rankPartners then sorts by level instead of rate.
    if (in.link) setup.linkBudgetDb = linkBudgetDb(*in.link);
    d.grid = map::squareGrid(d.own.station);
    // In the order of the grid, because the results are matched to the squares by index alone.
    std::vector<GeoPoint> points;
    for (const GridPoint& g : d.grid) points.push_back(g.position);
    std::vector<Instant> instants;
    for (const Seconds t : d.times) instants.push_back(instantOf(t));
    // Before the first table is built, so that the buffers of the grid and of the partners are
    // both allocated under these settings.
    keepFreedMemory();
    d.maps = map::computeMaps(setup, points, instants);
    // Needs own, times and the night's limits in the document, so it cannot move up before they
    // are set.
    if (d.partnersGiven) d.partners = rankPartners(partners, setup, d);

    std::string bytes;
    if (isChart(output.format)) bytes = renderPicture(d, output.format, warnings);
    else if (output.format == OutputFormat::Csv) bytes = renderCsv(d);
    else if (output.format == OutputFormat::Json) bytes = renderJson(d);
    else bytes = renderText(d);
    // The first point at which map output leaves the program; it is complete by now.
    deliver(output, bytes, out);
    return 0;
}

// Several figures are written out here that the code holds elsewhere: 16 sectors, four bands, the
// reach, the elevation and height limits and the default band. They have to be changed by hand
// along with it. The link options' text comes from linkUsage, as the options themselves come from
// withLinkOptions.
std::string mapUsage() {
    return "Usage: zorb map [--own LOC] [--at YYYY-MM-DDTHH:MM | --night [--date D]]\n"
           "         [--band MHZ] [--source all|sporadic|CODE[,CODE...]] [--height KM]\n"
           "         [--min-elevation DEG] [--partners FILE]\n"
           "         [--power W] [--gain DBI] [--threshold DBM]\n"
           "         [--partner-power W] [--partner-gain DBI] [--calibration FILE]\n"
           "         [--format text|csv|json|svg|png|pdf] [--output FILE]\n"
           "\n"
           "Where to beam: the forecast level for a partner in every 4-character square\n"
           "within 2300 km of the own station, as a rose of 16 compass sectors by four\n"
           "distance bands (text), every square (CSV, JSON), or a picture: an azimuthal\n"
           "equidistant map with coastlines, borders, Maidenhead fields, distance rings\n"
           "and bearings, the level as colour and the partners marked (SVG, PNG, PDF;\n"
           "for --night the hourly maps on one page).\n"
           "\n"
           "  --own LOC          own station (default: the locator in USER.DAT in this\n"
           "                     folder, which is only read)\n"
           "  --at T             the instant, UTC (default: now)\n"
           "  --night            one map for each full UTC hour of the night, 12:00 local\n"
           "                     on the date to 12:00 the next day (TZ)\n"
           "  --date D           with --night: the night's first day (default: today's\n"
           "                     local date)\n"
           "  --band MHZ         28 to 500 MHz (default 144)\n"
           "  --source S         all (default), sporadic, or IAU shower codes (QUA,GEM)\n"
           "  --height KM        layer height 70 to 130 km (default: the band's mean)\n"
           "  --min-elevation D  lowest antenna elevation 0 to 60 degrees (default 0)\n"
           "  --partners FILE    partners ranked after the rose: by level at the instant,\n"
           "                     or for a night by their best hour (as zorb sked); with\n"
           "                     a link budget by the own station's echoes per hour\n" +
           linkUsage(19) +
           "  --format F         text (default), csv, json, svg, png or pdf\n"
           "  --output FILE      write to FILE (replaced whole, or left untouched);\n"
           "                     its ending names the format unless --format is given\n"
           "\n"
           "The partner list: a callsign and a locator or LAT,LON a line, by blanks or\n"
           "as CSV (a header callsign,locator allowed); # starts a comment. A callsign\n"
           "given again with the same place counts once; with another place each is a\n"
           "partner of its own. At most 10000 lines.\n"
           "\n"
           "Coastlines and borders: GSHHG from the package gmt-gshhg-low, or the files\n"
           "binned_GSHHS_l.nc and binned_border_l.nc in the folder ZORB_COASTLINES\n"
           "names. Without them the map is drawn bare and says so.\n"
           "\n"
           "Examples:\n"
           "  zorb map --own JO53IM --at 2026-12-14T02:00\n"
           "  zorb map --own JO53IM --night --date 2026-12-13 --partners partners.txt\n"
           "  zorb map --own JO53IM --at 2026-12-14T02:00 --output map.png\n"
           "\n"
           "Exit status: 0 success; 1 the output could not be written; 2 bad input\n"
           "(one line on stderr).\n";
}

}  // namespace zorb::cli
