// zorb forecast on the published Hamburg-Barcelona Quadrantid case, in its
// three formats; spans, bands side by side, 4-character squares and every
// bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <regex>

#include "CliRun.hpp"
#include "cli/ForecastModel.hpp"
#include "cli/Output.hpp"
#include "forecast/Forecast.hpp"
#include "plan/PlanRun.hpp"
#include "support/Csv.hpp"
#include "support/TempFolder.hpp"

namespace zorb::test {
namespace {

// QTFGUI's Quadrantids of 4 January 2026, Hamburg JO53IM to Barcelona on a
// layer at 102 km (the physics notes 4.1): 07 UTC heading 252, 08 UTC no
// reflection zone, 09 UTC heading 168.
const std::vector<std::string> kPublished = {"forecast", "--own",    "JO53IM", "--partner", "41.40,2.20",
                                             "--source", "QUA",      "--height", "102",     "--date",
                                             "2026-01-04"};

// The list is taken by value, so the shared vectors kPublished and base stay as they are and each
// call builds its own command line. The extra arguments go to the end.
std::vector<std::string> with(std::vector<std::string> arguments, const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// Gives the smaller angle between two headings, 0 to 180 degrees, so a tolerance also holds across
// north. For 350 and 10 the plain difference is 340, and 360 - 340 = 20 is the smaller of the two.
double angleBetween(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

// Deleted so that a temporary cannot be searched: the result points into the vector, and
// rowAt(run.outLines(), ...) would leave it dangling once the statement ends. Callers must keep
// the lines in a named variable.
const std::string* rowAt(const std::vector<std::string>&& lines, const std::string& start) = delete;
// Returns the first line that begins with start. The pointer is good only as long as the vector
// lives unchanged.
const std::string* rowAt(const std::vector<std::string>& lines, const std::string& start) {
    for (const std::string& line : lines)
        if (line.rfind(start, 0) == 0) return &line;
    // No match is reported as null, so tests assert on the pointer before they dereference it.
    return nullptr;
}

// The glyph goes with the number beside it: a level shown as 10.0 is at 10 dB.
TEST(ForecastBar, TheGlyphFollowsTheLevelAsShown) {
    // The pairs sit on both sides of the steps at 0, 5, 10 and 15 dB after rounding to one
    // decimal. 4.94 is shown as 4.9 and keeps the lightest shade, while 4.96 is shown as 5.0 and
    // gets the next one. -0.04 rounds to zero and so has a glyph, -0.06 rounds to -0.1 and has
    // none.
    const struct {
        std::optional<double> db;
        const char* glyph;
    } cases[] = {{std::nullopt, " "}, {-0.06, " "}, {-0.04, "░"}, {4.94, "░"}, {4.96, "▒"},
                 {9.94, "▒"},         {9.996, "▓"}, {14.96, "█"}, {30.0, "█"}};
    // -999 only stands in for a missing level in the failure message; barGlyph itself receives the
    // empty optional.
    for (const auto& c : cases) EXPECT_STREQ(cli::barGlyph(c.db), c.glyph) << (c.db ? *c.db : -999);
}

// A LAT,LON label moves to the next line whole rather than split in two.
TEST(ForecastText, ALatLonLabelIsNeverSplit) {
    // The first label starts after 34 characters, so its latitude ends at column 40 and its
    // longitude at 47. The second latitude ends at column 59 and the text at 67.
    const std::string text = std::string(30, 'x') + " to 41.40N 2.20E, and (41.40S 2.20W).";
    // At widths 40 to 46 a plain word wrap would end the first line on 41.40N, and at 59 and 60 on
    // (41.40S. The range covers both cases.
    for (std::size_t width = 36; width <= 60; ++width) {
        const std::vector<std::string> lines = cli::wrapped(text, width, "  ");
        std::string joined;
        for (const std::string& l : lines) {
            // A line that ends in N or S has lost its longitude to the next line. The check also
            // needs every line to hold at least one character, since substr throws when size() - 1
            // wraps around on an empty string.
            EXPECT_NE(l.substr(l.size() - 1), "N") << width << ": " << l;
            EXPECT_NE(l.substr(l.size() - 1), "S") << width << ": " << l;
            // Lines are joined with a newline, not a space, so a label broken over two lines
            // cannot match the searches below.
            joined += l + "\n";
        }
        EXPECT_NE(joined.find("41.40N 2.20E,"), std::string::npos) << joined;
        EXPECT_NE(joined.find("(41.40S 2.20W)."), std::string::npos) << joined;
    }
}

// Reads the default text table: rows are found by their UTC and local time, then single columns
// are picked out with regular expressions. The hour without a reflection zone is compared with the
// hours before and after it.
TEST(ForecastText, PublishedCaseShowsTheHoleAndTheHeadings) {
    // Fixes the second time column. Berlin is one hour ahead of UTC in January, so the 07:00 UTC
    // row starts with "07:00 08:00".
    const ScopedTimeZone zone("Europe/Berlin");
    const CliRun run = runCli(kPublished);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = run.outLines();
    // Every step of the day, 00:00 to 24:00 UTC, each with its local time.
    ASSERT_NE(rowAt(lines, "00:00 01:00"), nullptr);
    ASSERT_NE(rowAt(lines, "23:50 00:50"), nullptr);
    // The closing step is written as 24:00, not 00:00. Its local time equals that of the first
    // row, so the UTC column is what tells the two apart.
    ASSERT_NE(rowAt(lines, "24:00 01:00"), nullptr);
    const std::string* hole = rowAt(lines, "08:00 09:00");
    ASSERT_NE(hole, nullptr);
    EXPECT_NE(hole->find("none"), std::string::npos) << *hole;
    // The reason is a single letter at the very end of the row, which the legend checked further
    // down spells out.
    EXPECT_EQ(hole->substr(hole->size() - 1), "Z") << *hole;
    // QUA is the only source asked for, yet a step without a level must not name it as leading.
    EXPECT_EQ(hole->find("QUA"), std::string::npos) << *hole;
    const std::string* h7 = rowAt(lines, "07:00 08:00");
    const std::string* h9 = rowAt(lines, "09:00 10:00");
    ASSERT_TRUE(h7 && h9);
    // Side, share, heading: "B 100%  249"
    const std::regex columns(" ([AB]) +[0-9]+%  +([0-9]+) ");
    // The matches hold iterators into the rows, which belong to lines, so lines must outlive them.
    // Group 1 is the side, group 2 the heading.
    std::smatch m7, m9;
    ASSERT_TRUE(std::regex_search(*h7, m7, columns)) << *h7;
    ASSERT_TRUE(std::regex_search(*h9, m9, columns)) << *h9;
    // The 12 degree tolerance allows for differences from the reference program: a heading of 249
    // is 3 degrees from 252 and passes.
    EXPECT_LE(angleBetween(std::stod(m7[2]), 252), 12) << *h7;
    EXPECT_LE(angleBetween(std::stod(m9[2]), 168), 12) << *h9;
    EXPECT_NE(m7[1], m9[1]) << "the hot side changes across the hole";
    // Pings in milliseconds: a few ms near the hole, not 0.01 s.
    const std::regex ping(" ([0-9.]+)  QUA");
    // Picks the number that stands two spaces before the source code, so it depends on the column
    // order and spacing of the table.
    std::smatch p7;
    ASSERT_TRUE(std::regex_search(*h7, p7, ping)) << *h7;
    EXPECT_GT(std::stod(p7[1]), 1.0) << *h7;
    EXPECT_NE(run.out.find("Ping ms"), std::string::npos);
    // The legend, read as one text whatever its wrapping.
    const std::string legend = std::regex_replace(run.out, std::regex("\\s+"), " ");
    EXPECT_NE(legend.find("Z radiant near the zenith of the midpoint"), std::string::npos);
    EXPECT_NE(run.out.find("Local time: TZ Europe/Berlin, CET +01:00"), std::string::npos);
    EXPECT_NE(run.out.find("Best windows"), std::string::npos);
    // Width is counted in code points because a shade glyph takes three bytes in UTF-8; size()
    // would call a row with several of them too long.
    for (const std::string& line : lines) EXPECT_LE(columnsOf(line), 80u) << line;
}

// Checks the same case by column name instead of position, and that the columns repeat the inputs
// on the row.
TEST(ForecastCsv, PublishedCaseCarriesEveryStepWithInputsAndNoneAsEmpty) {
    const ScopedTimeZone zone("UTC0");
    const CliRun run = runCli(with(kPublished, {"--format", "csv"}));
    ASSERT_EQ(run.status, 0) << run.err;
    const auto records = csvRecords(run.outLines());
    // Ten-minute steps give 24 * 6 = 144 per day, plus one for the closing 24:00.
    ASSERT_EQ(records.size(), 145u);
    // Time alone is a unique key here because the run has a single band; with several, later rows
    // would overwrite earlier ones.
    std::map<std::string, std::map<std::string, std::string>> byTime;
    for (const auto& r : records) byTime[r.at("utc")] = r;
    const auto& h7 = byTime.at("2026-01-04T07:00Z");
    const auto& h8 = byTime.at("2026-01-04T08:00Z");
    const auto& h9 = byTime.at("2026-01-04T09:00Z");
    EXPECT_LE(angleBetween(std::stod(h7.at("own_az_deg")), 252), 12);
    EXPECT_LE(angleBetween(std::stod(h9.at("own_az_deg")), 168), 12);
    EXPECT_LT(std::stod(h7.at("level_db")), std::stod(h9.at("level_db")));
    if (!h8.at("level_db").empty()) {
        EXPECT_LE(std::stod(h8.at("level_db")), std::stod(h7.at("level_db")) - 15);
    }
    EXPECT_EQ(h8.at("poor"), "1");
    EXPECT_EQ(h8.at("reason"), "radiant_near_zenith");
    EXPECT_EQ(h8.at("level_db"), "");
    EXPECT_EQ(h7.at("leading_source"), "QUA");
    // The schema number is written out, so raising it means editing this test, while the model
    // version follows its constant.
    EXPECT_EQ(h7.at("schema"), "2");
    EXPECT_EQ(h7.at("model"), forecast::kForecastModelVersion);
    EXPECT_EQ(h7.at("own"), "JO53IM");
    EXPECT_EQ(h7.at("partner"), "41.40,2.20");
    // The height was typed as 102 and comes back with one decimal, whereas the partner above is
    // repeated as typed.
    EXPECT_EQ(h7.at("layer_km"), "102.0");
    EXPECT_EQ(h7.at("source"), "QUA");
    EXPECT_EQ(h7.at("band_mhz"), "144");
    EXPECT_EQ(h7.at("tz"), "UTC0");
    // A none step has no echoes: nothing leads it and no share or efficiency
    // is made up for it.
    int none = 0;
    for (const auto& r : records) {
        if (!r.at("level_db").empty()) continue;
        ++none;
        for (const char* key : {"leading_source", "leading_share", "source_shares", "efficiency_db"})
            EXPECT_EQ(r.at(key), "") << r.at("utc") << " " << key;
    }
    // Without at least one empty level the loop above would have checked nothing and still passed.
    EXPECT_GT(none, 0);
}

// Searches the JSON as plain text, so key order and spacing matter as well as the values.
TEST(ForecastJson, PublishedCaseGivesNullBesideItsReason) {
    const ScopedTimeZone zone("UTC0");
    const CliRun run = runCli(with(kPublished, {"--format", "json"}));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string& j = run.out;
    const std::size_t h8 = j.find("\"utc\": \"2026-01-04T08:00Z\"");
    ASSERT_NE(h8, std::string::npos);
    // Cuts out one step, from its own time to the next "utc" key. Starting the second search 10
    // characters on skips the key just found, which would otherwise give an empty piece.
    const std::string step8 = j.substr(h8, j.find("\"utc\"", h8 + 10) - h8);
    EXPECT_NE(step8.find("\"levelDb\": null"), std::string::npos) << step8;
    EXPECT_NE(step8.find("\"reason\": \"radiant_near_zenith\""), std::string::npos) << step8;
    EXPECT_NE(step8.find("\"efficiencyDb\": null"), std::string::npos) << step8;
    EXPECT_NE(step8.find("\"leadingSource\": null"), std::string::npos) << step8;
    EXPECT_NE(step8.find("{\"code\": \"QUA\", \"share\": null"), std::string::npos) << step8;
    // Finds the step by time, then the first azimuth after it. 26 is the length of the searched
    // key text, and stod stops at the first character that is not part of the number. Use it only
    // for steps that have an azimuth: otherwise the search runs on into a later step.
    const auto azimuthAt = [&](const std::string& utc) {
        const std::size_t at = j.find("\"utc\": \"" + utc + "\"");
        const std::size_t from = j.find("\"fromOwn\": {\"azimuthDeg\": ", at);
        return std::stod(j.substr(from + 26, 8));
    };
    EXPECT_LE(angleBetween(azimuthAt("2026-01-04T07:00Z"), 252), 12);
    EXPECT_LE(angleBetween(azimuthAt("2026-01-04T09:00Z"), 168), 12);
    EXPECT_NE(j.find("\"schema\": 2"), std::string::npos);
    EXPECT_NE(j.find("\"model\": \"" + std::string(forecast::kForecastModelVersion) + "\""), std::string::npos);
    // The inputs are given back with defaults filled in: --date becomes equal from and to, and
    // band, step and lowest elevation appear although the command line leaves them out.
    EXPECT_NE(j.find("\"inputs\": {\"own\": \"JO53IM\", \"partner\": \"41.40,2.20\", \"from\": \"2026-01-04\", "
                     "\"to\": \"2026-01-04\", \"bandsMHz\": [144], \"layerHeightKm\": 102.0, \"stepMinutes\": 10, "
                     "\"source\": \"QUA\", \"minElevationDeg\": 0.0, \"steps\": false, \"tz\": \"UTC0\"}"),
              std::string::npos)
        << j.substr(0, 600);
    // The last six characters close the list and the object and end with a newline, so output cut
    // short would fail here.
    EXPECT_EQ(j.substr(j.size() - 6), "  ]\n}\n");
}

TEST(ForecastSpan, OneRowPerDayWithAnHourStripThatNeverWraps) {
    const ScopedTimeZone zone("Europe/Berlin");
    const CliRun run = runCli({"forecast", "--own", "JO53IM", "--partner", "JN11CJ", "--from", "2026-12-01", "--to",
                               "2026-12-31"});
    ASSERT_EQ(run.status, 0) << run.err;
    int days = 0;
    for (const std::string& line : run.outLines()) {
        EXPECT_LE(columnsOf(line), 80u) << line;
        if (line.rfind("2026-12-", 0) == 0) {
            ++days;
            // The strip runs from its opening bar at byte 12 to the next bar, which is searched
            // from byte 13. 24 hours and two bars make 26 columns, however many bytes the glyphs
            // take.
            EXPECT_EQ(columnsOf(line.substr(12, line.find('|', 13) - 12 + 1)), 26u) << line;
        }
    }
    EXPECT_EQ(days, 31);
    // Four characters add the undecided hours to each row, still within 80.
    const CliRun squares = runCli({"forecast", "--own", "JO53", "--partner", "JN11", "--from", "2026-12-01", "--to",
                                   "2026-12-31"});
    ASSERT_EQ(squares.status, 0) << squares.err;
    EXPECT_NE(squares.out.find("h?\n"), std::string::npos);
    for (const std::string& line : squares.outLines()) EXPECT_LE(columnsOf(line), 80u) << line;
    // The Geminid maximum is the best day of the month.
    const std::vector<std::string> lines = run.outLines();
    const std::string* peak = rowAt(lines, "2026-12-14");
    ASSERT_NE(peak, nullptr);
    EXPECT_NE(peak->find("GEM"), std::string::npos) << *peak;

    const CliRun csv = runCli({"forecast", "--own", "JO53IM", "--partner", "JN11CJ", "--from", "2026-12-01", "--to",
                               "2026-12-31", "--format", "csv"});
    const auto records = csvRecords(csv.outLines());
    ASSERT_EQ(records.size(), 31u);
    // Records start at 1 December with index 0, so index 13 is the 14th.
    EXPECT_EQ(records[13].at("date"), "2026-12-14");
    EXPECT_FALSE(records[13].at("h23_db").empty());
    EXPECT_EQ(records[13].at("h23_reason"), "");
    // Beyond one hop no hour has a level, and each says why beside it.
    const std::vector<std::string> far = {"forecast", "--own", "JO53IM", "--partner", "FN20", "--from", "2026-12-01",
                                          "--to", "2026-12-02"};
    const auto farDays = csvRecords(runCli(with(far, {"--format", "csv"})).outLines());
    ASSERT_EQ(farDays.size(), 2u);
    for (int h = 0; h < 24; ++h) {
        // Pads the hour to two digits to form the column name: 7 gives h07_db and h07_reason, 12
        // gives h12_db.
        const std::string hh = (h < 10 ? "h0" : "h") + std::to_string(h);
        EXPECT_EQ(farDays[1].at(hh + "_db"), "") << hh;
        EXPECT_EQ(farDays[1].at(hh + "_reason"), "beyond_single_hop") << hh;
    }
    const CliRun farJson = runCli(with(far, {"--format", "json"}));
    // With no usable hour in the day there is no best one either, so its fields are null rather
    // than zero or empty text.
    EXPECT_NE(farJson.out.find("\"bestSide\": null, \"bestOwnAzimuthDeg\": null, \"bestLeadingSource\": null"),
              std::string::npos);
    EXPECT_NE(farJson.out.find("\"hourlyReason\": [\"beyond_single_hop\", \"beyond_single_hop\""), std::string::npos);
    const CliRun nearJson = runCli({"forecast", "--own", "JO53IM", "--partner", "JN11CJ", "--from", "2026-12-13",
                                    "--to", "2026-12-14", "--format", "json"});
    EXPECT_NE(nearJson.out.find("\"bestSide\": \""), std::string::npos);
    EXPECT_NE(nearJson.out.find("\"bestLeadingSource\": \"GEM\""), std::string::npos);
    const CliRun steps = runCli({"forecast", "--own", "JO53IM", "--partner", "JN11CJ", "--from", "2026-12-01", "--to",
                                 "2026-12-02", "--format", "csv", "--steps"});
    // In a span each day has 144 steps and no closing 24:00 row, unlike the 145 of a single date.
    EXPECT_EQ(csvRecords(steps.outLines()).size(), 2u * 144u);
}

// The same path and hours on three bands: the sporadic echo count falls
// from 50 to 432 MHz, and the pings shorten.
TEST(ForecastBands, SideBySideShowsFewerAndShorterPingsHigherUp) {
    const ScopedTimeZone zone("UTC0");
    const CliRun run = runCli({"forecast", "--own", "JO53IM", "--partner", "JN11CJ", "--date", "2026-02-15", "--band",
                               "50,144,432", "--format", "csv"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::map<std::string, std::map<std::string, double>> rate, ping;
    for (const auto& r : csvRecords(run.outLines())) {
        // stod throws on empty text, so each row must have an echo rate. The ping length may be
        // empty and is stored only when present.
        rate[r.at("utc")][r.at("band_mhz")] = std::stod(r.at("echoes_per_hour"));
        if (!r.at("ping_s").empty()) ping[r.at("utc")][r.at("band_mhz")] = std::stod(r.at("ping_s"));
    }
    // The three bands share their times, so the outer map has one entry per step, not one per row.
    ASSERT_EQ(rate.size(), 145u);
    for (const auto& [utc, bands] : rate) {
        EXPECT_GT(bands.at("50"), bands.at("144")) << utc;
        EXPECT_GT(bands.at("144"), bands.at("432")) << utc;
        // at() throws when a band has no ping length at that time, so a missing value fails the
        // test instead of being skipped.
        EXPECT_GT(ping[utc].at("50"), ping[utc].at("432")) << utc;
    }
    const CliRun text = runCli({"forecast", "--own", "JO53IM", "--partner", "JN11CJ", "--date", "2026-02-15", "--band",
                                "50,144,432"});
    EXPECT_NE(text.out.find("Bands side by side"), std::string::npos);
    for (const std::string& line : text.outLines()) EXPECT_LE(columnsOf(line), 80u) << line;
}

// Hamburg's square JO53 against Barcelona: at the edges of the Quadrantid
// hole the level changes within the square, which the output says.
TEST(ForecastSquare, FourCharactersThatCannotBeDecidedAreMarked) {
    const ScopedTimeZone zone("UTC0");
    const std::vector<std::string> square = {"forecast", "--own",  "JO53", "--partner", "41.40,2.20", "--source",
                                             "QUA",      "--height", "102", "--date",   "2026-01-04"};
    const CliRun text = runCli(square);
    ASSERT_EQ(text.status, 0) << text.err;
    const std::vector<std::string> lines = text.outLines();
    const std::string* edge = rowAt(lines, "07:00 07:00");
    ASSERT_NE(edge, nullptr);
    // The mark is the last character of the row, and the calm hour below must end without it.
    EXPECT_EQ(edge->back(), '?') << *edge;
    const std::string* calm = rowAt(lines, "14:00 14:00");
    ASSERT_NE(calm, nullptr);
    EXPECT_NE(calm->back(), '?') << *calm;
    EXPECT_NE(text.out.find("cannot be decided"), std::string::npos);

    // Every step whose corners disagree on having a level, or spread it by
    // more than 6 dB, is marked, and some are.
    const CliRun csv = runCli(with(square, {"--format", "csv"}));
    int undecided = 0;
    for (const auto& r : csvRecords(csv.outLines())) {
        // An empty low value beside a filled high one means that part of the square has no level
        // while another part has.
        const bool mixed = r.at("square_low_db").empty() && !r.at("square_high_db").empty();
        // The emptiness test must come first because stod throws on empty text. A low of 2.0 and a
        // high of 9.0 differ by 7 and must be marked.
        const bool wide = !r.at("square_low_db").empty() &&
                          std::stod(r.at("square_high_db")) - std::stod(r.at("square_low_db")) > 6;
        // Checked in one direction only: a step may be marked without meeting either condition.
        if (mixed || wide) {
            EXPECT_EQ(r.at("undecided"), "1") << r.at("utc");
        }
        undecided += r.at("undecided") == "1" ? 1 : 0;
    }
    EXPECT_GT(undecided, 0);
    // Six characters leave nothing open and show no such column.
    const CliRun exact = runCli({"forecast", "--own", "JO53IM", "--partner", "41.40,2.20", "--source", "QUA",
                                 "--height", "102", "--date", "2026-01-04"});
    EXPECT_EQ(exact.out.find("  Sq"), std::string::npos);

    // Squares that touch at a corner or along an edge, and a point on a
    // square's corner, put two corners on one point: that pair is left out
    // and the run goes on.
    const std::vector<std::vector<std::string>> neighbours = {
        {"forecast", "--own", "FN20", "--partner", "FN31"},
        {"forecast", "--own", "FN20", "--partner", "FM19"},
        {"forecast", "--own", "FN20", "--partner", "40.0,-76.0"},
        {"sked", "--own", "FN20", "--partner", "FM19"},
    };
    // FN20 covers 40 to 41 N and 76 to 74 W. It meets FN31 at 41 N 74 W and FM19 at 40 N 76 W, and
    // the point given as coordinates is that second corner.
    for (const auto& arguments : neighbours) {
        const CliRun run = runCli(with(arguments, {"--date", "2026-01-04"}));
        EXPECT_EQ(run.status, 0) << arguments[2] << " " << arguments[4] << ": " << run.err;
        EXPECT_EQ(run.err, "");
    }
}

// Leaves out --own and --date: the locator must come from the second line of the settings file and
// the day from the fixed instant in runCli.
TEST(ForecastDefaults, OwnFromTheSettingsFileAndTodayInUtc) {
    const ScopedTimeZone zone("UTC0");
    TempFolder folder;
    const std::string settings = (folder.path() / "USER.DAT").string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before runCli reads it.
    std::ofstream(settings) << "DL1ABC\r\nJO53IM\r\n01-01-2026\r\n";
    const CliRun run = runCli({"forecast", "--partner", "JN11CJ", "--step", "60"}, settings);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("forecast 2026-01-04, 00-24 UTC"), std::string::npos);
    EXPECT_NE(run.out.find("Path JO53IM to JN11CJ"), std::string::npos);
    for (const char* command : {"forecast", "sked", "calibrate", "map"}) {
        const CliRun help = runCli({command, "--help"});
        // Help works without any of the otherwise required options, counts as success and goes to
        // standard output.
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.rfind(std::string("Usage: zorb ") + command, 0), 0u);
        for (const std::string& line : help.outLines()) EXPECT_LE(columnsOf(line), 80u) << command << ": " << line;
    }
}

TEST(ForecastErrors, EveryBadInputIsOneLineAndStatusTwo) {
    const ScopedTimeZone zone("UTC0");
    // A complete and valid path, so a case built on it can fail only through what it adds.
    const std::vector<std::string> base = {"forecast", "--own", "JO53IM", "--partner", "JN11CJ"};
    struct Case {
        std::vector<std::string> arguments;
        std::string words;
    };
    // Many cases lie just past a limit, such as 1899-12-31 and 2101-01-01. A year at one-minute
    // steps is 365 * 1440 = 525600, far over 52704. 244 days at the default ten minutes are 35136
    // steps, under that figure, but two bands double them to 70272.
    const Case cases[] = {
        {{"forecast", "--own", "JO53IM"}, "give the partner's locator"},
        {with(base, {"--bogus"}), "unrecognized option '--bogus'"},
        {with(base, {"stray"}), "unexpected argument 'stray'"},
        {with(base, {"--band"}), "option '--band' requires a value"},
        {with(base, {"--step", "5", "--step", "6"}), "is given twice"},
        {{"forecast", "--own", "JO53IM", "--partner", "JN1"}, "has 3 characters"},
        {{"forecast", "--own", "JO53IM", "--partner", "JN11CJ4"}, "has 7 characters"},
        {{"forecast", "--own", "JO53IM", "--partner", "JS11"}, "position 2 must be a letter A to R"},
        {{"forecast", "--own", "JO53IM", "--partner", "JN11CZ"}, "position 6 must be a letter A to X"},
        {{"forecast", "--own", "JO53IM", "--partner", "91,0"}, "latitude is outside"},
        {{"forecast", "--own", "JO53IM", "--partner", "45,181"}, "longitude is outside"},
        {{"forecast", "--own", "JO53IM", "--partner", "45,nan"}, "neither a locator nor LAT,LON"},
        {{"forecast", "--own", "JO53IM", "--partner", "JO53IM"}, "less than 1 km"},
        {{"forecast", "--partner", "JN11CJ"}, "no own locator: USER.DAT is missing"},
        {with(base, {"--date", "2026-02-30"}), "does not exist"},
        {with(base, {"--date", "26-01-04"}), "not of the form YYYY-MM-DD"},
        {with(base, {"--date", "1899-12-31"}), "outside the years 1900 to 2100"},
        {with(base, {"--date", "2101-01-01"}), "outside the years 1900 to 2100"},
        {with(base, {"--date", "2026-01-04", "--from", "2026-01-01", "--to", "2026-01-02"}), "not both"},
        {with(base, {"--from", "2026-01-01"}), "needs both --from and --to"},
        {with(base, {"--from", "2026-01-05", "--to", "2026-01-04"}), "before it starts"},
        {with(base, {"--from", "2026-01-01", "--to", "2027-01-02"}), "longer than a year"},
        {with(base, {"--band", "27"}), "outside 28 to 500 MHz"},
        {with(base, {"--band", "144,501"}), "outside 28 to 500 MHz"},
        {with(base, {"--band", "144,144"}), "given twice"},
        {with(base, {"--band", "50,70,144,222,432,28"}), "more than five"},
        {with(base, {"--band", "1e2"}), "not a number"},
        {with(base, {"--height", "69"}), "outside 70 to 130 km"},
        {with(base, {"--step", "0"}), "outside 1 to 60 minutes"},
        {with(base, {"--step", "7.5"}), "not a whole number"},
        {with(base, {"--source", "XYZ"}), "no shower with the code 'XYZ'"},
        {with(base, {"--source", "GEM,"}), "empty item"},
        {with(base, {"--source", "all,GEM"}), "stands alone"},
        {with(base, {"--min-elevation", "61"}), "outside 0 to 60 degrees"},
        {with(base, {"--format", "xml"}), "unknown format 'xml'"},
        {with(base, {"--steps"}), "--steps"},
        {with(base, {"--date", "2026-01-04", "--steps", "--format", "csv"}), "--steps is for a span"},
        {with(base, {"--from", "2026-01-01", "--to", "2026-01-02", "--steps", "--steps", "--format", "csv"}),
         "option '--steps' is given twice"},
        {with(base, {"--source", "sporadic,sporadic"}), "source sporadic is given twice"},
        {with(base, {"--height", "102.000000000000000000000000000001"}), "longer than 32 characters"},
        {with(base, {"--from", "2026-01-01", "--to", "2026-12-31", "--step", "1"}), "more than 52704"},
        {with(base, {"--from", "2026-01-01", "--to", "2026-09-01", "--band", "50,144"}), "steps times bands"},
        {{"forecast", "--own", "JO53IM", "--partner", "JN11\x1b]0;x"}, "JN11\\x1B]0;x"},
    };
    // The default settings file does not exist, which the case without --own relies on.
    for (const Case& c : cases) {
        const CliRun run = runCli(c.arguments);
        // 2 also differs from the -1 that runCli reports when the command returns no status at
        // all.
        EXPECT_EQ(run.status, 2) << c.words;
        // Bad input must be found before anything is printed, so that no partial forecast reaches
        // standard output.
        EXPECT_EQ(run.out, "") << c.words;
        EXPECT_EQ(run.err.rfind("zorb: ", 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(c.words), std::string::npos) << c.words << " | " << run.err;
        // Control bytes from an argument must not reach the terminal: the escape byte in the last
        // case is shown as the four characters \x1B.
        EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace zorb::test
