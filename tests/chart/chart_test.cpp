// The charts drawn and read back: where the poor steps, the curve's top,
// the shower marks and the sked windows land, read from the pixels at the
// places the CSV of the same run gives; each format opened by a reader of
// its own (libpng, rsvg-convert, pdftoppm, Chromium).

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "chart/ChartReading.hpp"
#include "cli/CliRun.hpp"
#include "support/ChildProcess.hpp"
#include "support/TempFolder.hpp"

namespace zorb::test {
namespace {

using namespace zorb::chart;

// The published Hamburg-Barcelona Quadrantid case.
const std::vector<std::string> kQuadrantids = {"forecast", "--own",    "JO53IM", "--partner", "41.40,2.20", "--date",
                                               "2026-01-04", "--source", "QUA",    "--height",  "102"};

// Takes the base by value, so a shared list such as kQuadrantids stays as it is. The additions go
// to the end, and calls can be nested to add several groups.
std::vector<std::string> with(std::vector<std::string> base, const std::vector<std::string>& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

// Rows of the plot every chart has, whatever lies beneath it.
constexpr int kRowsFrom = static_cast<int>(kPlotTop) + 20;
constexpr int kRowsTo = static_cast<int>(kPlotTop + kPlotMinHeight);

// TZ for one test, put back afterwards.
class ZoneFor {
public:
    // The old value is copied into a string before setenv runs, as the pointer from getenv may no
    // longer hold it afterwards.
    explicit ZoneFor(const char* value) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", value, 1);
    }
    // An unset TZ is not the same as an empty one, so a variable that was absent before is removed
    // again instead of being set to an empty text.
    ~ZoneFor() {
        if (old_) ::setenv("TZ", old_->c_str(), 1);
        else ::unsetenv("TZ");
    }

private:
    std::optional<std::string> old_;
};

// One CSV row. The hours count from midnight of the day handed to stepsOf, and the level is empty
// where the CSV leaves its field blank, which keeps "no level" apart from a level of 0 dB.
struct Step {
    double hours;
    std::optional<double> level;
    bool poor;
    std::string reason;
};

std::vector<Step> stepsOf(const CliRun& csv, const std::string& day) {
    std::vector<Step> steps;
    for (const auto& row : csvRows(csv.out)) {
        // The at() calls throw when a column is missing, so a renamed column fails the test
        // instead of reading as an empty field.
        Step s{hoursOfStamp(row.at("utc"), day), std::nullopt, row.at("poor") == "1", row.at("reason")};
        if (!row.at("level_db").empty()) s.level = std::stod(row.at("level_db"));
        steps.push_back(s);
    }
    return steps;
}

// Draws through the command and reads the file back. GoogleTest's ASSERT macros need a function
// returning void, so failures are recorded with EXPECT and an unreadable file gives an empty
// Image. Callers have to look at rgb before reading pixels, because Image::at checks no bounds.
Image drawnPng(const TempFolder& folder, const std::vector<std::string>& arguments, const std::string& name) {
    const CliRun run = runCli(with(arguments, {"--output", folder.file(name).string()}));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const std::optional<Image> image = readPng(folder.file(name).string());
    if (!image) {
        ADD_FAILURE() << "libpng cannot read " << name;
        return {};
    }
    EXPECT_EQ(image->width, 1200);
    EXPECT_EQ(image->height, 800);
    return *image;
}

// The CSV run says which steps are poor and when; the PNG of the same arguments must then show the
// poor fill in those columns and nowhere well away from them.
TEST(DayChart, QuadrantidPoorStepsAreHatchedAtTheirPlace) {
    ZoneFor utc("UTC");
    TempFolder folder;
    const std::vector<Step> steps = stepsOf(runCli(with(kQuadrantids, {"--format", "csv"})), "2026-01-04");
    std::vector<double> poor;
    for (const Step& s : steps)
        if (s.poor) {
            EXPECT_EQ(s.reason, "radiant_near_zenith");
            poor.push_back(s.hours);
        }
    // The published case: 07:20 to 08:40, every step in between. At 08:40
    // the enumeration of trail lines 3 km apart gives 0.027 echoes an hour
    // (-15.7 dB): poor, as the cut table has it (-13.5 dB).
    ASSERT_EQ(poor.size(), 9u);
    // Nine steps from 07:20 to 08:40 leave eight gaps over 80 minutes, which is ten minutes each
    // when evenly spaced.
    EXPECT_DOUBLE_EQ(poor.front(), 7 + 20 / 60.0);
    EXPECT_DOUBLE_EQ(poor.back(), 8 + 40 / 60.0);

    const Image image = drawnPng(folder, kQuadrantids, "day.png");
    ASSERT_FALSE(image.rgb.empty());
    // Within the step's own width: a grid line may cover its centre column.
    auto shade = [&](double t) {
        int most = 0;
        // The fullest of three columns counts, the middle one and those two pixels to either side,
        // so one covered column does not hide the shading.
        for (int dx : {-2, 0, 2}) most = std::max(most, countInColumn(image, xOf(t, 24) + dx, kRowsFrom, kRowsTo, kPoorFill));
        return most;
    };
    for (double t : poor) EXPECT_GT(shade(t), 30) << t;
    // Steps well clear of the poor ones have no shading at all.
    for (const Step& s : steps) {
        // 0.2 hours is 12 minutes, so 07:10, ten minutes before the first poor step, is left out
        // while 07:00 is tested. The limits 0.1 and 23.9 drop a step at midnight, whose column two
        // pixels to the left would lie outside the plot.
        const bool clear = std::all_of(poor.begin(), poor.end(), [&](double t) { return std::fabs(t - s.hours) > 0.2; });
        if (clear && s.hours > 0.1 && s.hours < 23.9) {
            EXPECT_EQ(shade(s.hours), 0) << s.hours;
        }
    }
}

// Works from the picture back to the table: the curve's highest pixels give an hour, and the CSV's
// level at that hour must be close to the day's best. No knowledge of the level axis's scale is
// needed.
TEST(DayChart, CurveTopsAtTheStepOfTheDaysHighestLevel) {
    ZoneFor utc("UTC");
    TempFolder folder;
    // Each case: the topmost pixel of the first band's curve lies where the
    // CSV's level is within half a dB of the day's highest.
    struct Case {
        std::vector<std::string> arguments;
        std::string day;
    };
    const Case cases[] = {
        {kQuadrantids, "2026-01-04"},
        {{"forecast", "--own", "JO53IM", "--partner", "JN11CJ", "--date", "2026-12-14"}, "2026-12-14"},
    };
    for (const Case& c : cases) {
        const std::vector<Step> steps = stepsOf(runCli(with(c.arguments, {"--format", "csv"})), c.day);
        const Image image = drawnPng(folder, c.arguments, "top.png");
        ASSERT_FALSE(image.rgb.empty());
        int top = image.height, sumX = 0, columns = 0;
        // Each column is read downwards and left at its first curve pixel, so only the curve's
        // upper edge counts.
        for (int x = static_cast<int>(kPlotLeft) + 2; x < static_cast<int>(kPlotRight) - 2; ++x)
            for (int y = static_cast<int>(kPlotTop) + 1; y < kRowsTo; ++y)
                if (near(image.at(x, y), kFirstBandColour, 24)) {
                    // A higher row starts the average afresh, and columns level with it are added
                    // up. Hits at rows 210, 205 and 205 in columns 400, 401 and 402 leave top 205,
                    // sumX 803 and columns 2, so the top lies at x 401.5, the middle of the flat
                    // stretch.
                    if (y < top) top = y, sumX = 0, columns = 0;
                    if (y == top) sumX += x, ++columns;
                    break;
                }
        ASSERT_GT(columns, 0) << c.day;
        // The reverse of xOf, kept in floating point so that a mean between two columns is not
        // rounded.
        const double hours = (static_cast<double>(sumX) / columns - kPlotLeft) / (kPlotRight - kPlotLeft) * 24;
        double best = -1e9, there = -1e9;
        for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
            if (steps[i].level) best = std::max(best, *steps[i].level);
            // Both ends of the interval need a level. If the drawn top falls where there is none,
            // "there" stays at -1e9 and the check after the loop fails.
            if (steps[i].level && steps[i + 1].level && steps[i].hours <= hours && hours <= steps[i + 1].hours) {
                // Linear between the two steps: 7.4 h between 7.333 and 7.5 gives f = 0.4, so
                // levels of 10 and 12 dB give 10.8 dB.
                const double f = (hours - steps[i].hours) / (steps[i + 1].hours - steps[i].hours);
                there = *steps[i].level + f * (*steps[i + 1].level - *steps[i].level);
            }
        }
        EXPECT_GT(there, best - 0.5) << c.day << ": the top is drawn at " << hours << " h";
    }
}

// The own station's echoes per hour: a curve of its own against a right
// axis, linear from zero at the frame's bottom, only with a link budget.
TEST(DayChart, OwnStationRateCurveTopsAtTheHighestRateAndOnlyWithALinkBudget) {
    ZoneFor utc("UTC");
    TempFolder folder;
    struct Case {
        // The link budget's options are kept apart from the rest, so that the same day can be
        // drawn with and without them.
        std::vector<std::string> arguments, link;
        std::string day;
    };
    const std::vector<std::string> geminids = {"forecast", "--own", "JO53IM", "--partner", "JN11CJ", "--date", "2026-12-14"};
    const Case cases[] = {
        {geminids, {"--power", "100", "--gain", "10"}, "2026-12-14"},
        // Two bands, poor steps lettered in the plot: the rate is the first band's.
        {with(kQuadrantids, {"--band", "50,144"}), {"--power", "1000", "--threshold", "-120", "--partner-power", "100"},
         "2026-01-04"},
    };
    for (const Case& c : cases) {
        struct Rate {
            double hours, rate;
        };
        std::vector<Rate> rates;
        std::vector<double> poor;
        std::string firstBand;
        for (const auto& row : csvRows(runCli(with(with(c.arguments, c.link), {"--format", "csv"})).out)) {
            // The first row's band is taken as the first band. Rows of another band would mix two
            // curves in rates and mislead the interpolation in rateAt.
            if (firstBand.empty()) firstBand = row.at("band_mhz");
            if (row.at("band_mhz") != firstBand) continue;
            const double hours = hoursOfStamp(row.at("utc"), c.day);
            if (row.at("poor") == "1") poor.push_back(hours);
            if (!row.at("level_db").empty())
                rates.push_back({hours, std::stod(row.at("station_echoes_per_hour"))});
        }
        ASSERT_GT(rates.size(), 100u) << c.day;
        // Columns clear of poor steps (whose letters are black too).
        auto clear = [&](int x) {
            // Turns the column back into hours. A poor step at 8.0 h takes the columns between 7.7
            // and 8.3 h out of the reading.
            const double h = (x - kPlotLeft) / (kPlotRight - kPlotLeft) * 24;
            return std::none_of(poor.begin(), poor.end(), [&](double t) { return std::fabs(t - h) < 0.3; });
        };
        // The first row from the top that has the curve's colour, or -1 if the column has none.
        // The wide tolerance also accepts pixels at the line's softened edges.
        auto curveTop = [](const Image& image, int x, int bottom) {
            for (int y = static_cast<int>(kPlotTop) + 1; y < bottom; ++y)
                if (near(image.at(x, y), kRateColour, 60)) return y;
            return -1;
        };
        // The drawing without a link budget is the counter-check: the same search must find no ink
        // there, which shows that what it finds in the other drawing is the rate curve and its
        // axis.
        for (const bool withLink : {true, false}) {
            const Image image = drawnPng(folder, withLink ? with(c.arguments, c.link) : c.arguments, "rate.png");
            ASSERT_FALSE(image.rgb.empty());
            // The frame's left edge runs down to its bottom line.
            int bottom = static_cast<int>(kPlotTop) + 1;
            while (bottom + 1 < image.height && near(image.at(static_cast<int>(kPlotLeft), bottom + 1), 0x000000u, 60)) ++bottom;
            // The walk down the frame's left edge must reach at least the plot's minimum height. A
            // gap in the line would end it early and falsify the heights measured from bottom.
            ASSERT_GT(bottom, kRowsTo - 1);
            int inkColumns = 0, axisInk = 0, top = image.height, sumX = 0, columns = 0;
            for (int x = static_cast<int>(kPlotLeft) + 3; x < static_cast<int>(kPlotRight) - 3; ++x) {
                if (!clear(x)) continue;
                // Stopping two rows above the bottom keeps the black frame line from being taken
                // for the curve.
                const int y = curveTop(image, x, bottom - 2);
                if (y < 0) continue;
                ++inkColumns;
                // The same running mean as in the level test: a higher row resets the sums, an
                // equal one adds its column.
                if (y < top) top = y, sumX = 0, columns = 0;
                if (y == top) sumX += x, ++columns;
            }
            for (int x = static_cast<int>(kRateAxisX); x < image.width; ++x)
                axisInk += countInColumn(image, x, static_cast<int>(kPlotTop), bottom, 0x000000u, 60);
            if (!withLink) {
                EXPECT_EQ(inkColumns, 0) << c.day;
                EXPECT_EQ(axisInk, 0) << c.day;
                continue;
            }
            EXPECT_GT(axisInk, 200) << c.day << ": the right axis's figures";
            ASSERT_GT(inkColumns, 300) << c.day;
            // The CSV's rate at any hour, linear between neighbouring entries. Rows without a
            // level were left out of rates, so a gap is bridged by a straight line. Hours outside
            // the entries give -1, which cannot pass the check against the highest rate.
            auto rateAt = [&](double hours) {
                for (std::size_t i = 0; i + 1 < rates.size(); ++i)
                    if (rates[i].hours <= hours && hours <= rates[i + 1].hours) {
                        const double f = (hours - rates[i].hours) / (rates[i + 1].hours - rates[i].hours);
                        return rates[i].rate + f * (rates[i + 1].rate - rates[i].rate);
                    }
                return -1.0;
            };
            // The result of max_element can be dereferenced because rates was checked above to
            // hold more than 100 entries.
            const double most = std::max_element(rates.begin(), rates.end(), [](const Rate& a, const Rate& b) {
                                    return a.rate < b.rate;
                                })->rate;
            const double hours = (static_cast<double>(sumX) / columns - kPlotLeft) / (kPlotRight - kPlotLeft) * 24;
            EXPECT_GT(rateAt(hours), 0.95 * most) << c.day << ": the top is drawn at " << hours << " h";
            // A linear scale from zero: heights above the bottom go as the
            // rates (a relabelled dB scale would not). Measured where the
            // curve is flat, at a rate well below the top.
            const Rate* flat = nullptr;
            double flatness = 1e9;
            // Starts at 2 and ends two short of the last entry, so that the neighbours two places
            // away exist on both sides.
            for (std::size_t i = 2; i + 2 < rates.size(); ++i) {
                const double r = rates[i].rate, slope = std::fabs(rates[i + 2].rate - rates[i - 2].rate);
                // Keeps the entry whose rate changes least across four steps, among those at 30 to
                // 80 percent of the highest. On a flat stretch, a column or two of error in x
                // hardly changes the height that is read.
                if (r < 0.3 * most || r > 0.8 * most || !clear(xOf(rates[i].hours, 24)) || slope >= flatness) continue;
                flat = &rates[i], flatness = slope;
            }
            ASSERT_TRUE(flat) << c.day;
            int flatTop = image.height;
            for (int dx = -4; dx <= 4; ++dx) {
                // Reads nine columns around the chosen step and keeps the highest curve pixel;
                // columns without any give -1 and are passed over.
                const int y = curveTop(image, xOf(flat->hours, 24) + dx, bottom - 2);
                if (y >= 0) flatTop = std::min(flatTop, y);
            }
            // If none of the nine columns held the curve, flatTop is still the image's height,
            // which is greater than bottom, and the test stops here.
            ASSERT_LT(flatTop, bottom) << c.day;
            // With bottom at row 700 and top at row 300, half the highest rate belongs at row 500:
            // 200 / 400 = 0.5. The tolerance of 0.04 would then be 16 rows.
            EXPECT_NEAR((bottom - flatTop) / static_cast<double>(bottom - top), flat->rate / most, 0.04)
                << c.day << " at " << flat->hours << " h";
        }
    }
}

// Rows of the span's days: from kSpanTop to the frame's bottom line.
struct Rows {
    // A height of 0 means that no bottom line was found, so it has to be checked before anything
    // is divided by it.
    double top = kSpanTop, height = 0;
};
Rows spanRows(const Image& image, int days) {
    const int x = static_cast<int>(kSpanLeft) + 5;
    // Goes down a column just inside the left edge to the first pure black pixel, taken as the
    // frame's bottom line, and shares the distance evenly among the days: 620 pixels over 31 days
    // make rows of 20. The search begins three rows down to pass a line at the top edge.
    for (int y = static_cast<int>(kSpanTop) + 3; y < image.height; ++y)
        if (image.at(x, y) == 0) return {kSpanTop, (y - kSpanTop) / days};
    return {};
}

// Centres of the marks' points beside the days, top down.
std::vector<double> markCentres(const Image& image, const Rows& rows, int days) {
    std::vector<double> centres;
    // Reads a single column close to the marks' tips, where a mark is narrow and its ink centres
    // on the day it points to.
    const int x = static_cast<int>(kMarkX + kMarkSize) - 2;
    int from = -1;
    for (int y = static_cast<int>(rows.top); y < static_cast<int>(rows.top + rows.height * days) + 2; ++y) {
        const bool ink = near(image.at(x, y), kMarkColour, 60);
        if (ink && from < 0) from = y;
        if (!ink && from >= 0) {
            // The run ended on the row before y. Ink on rows 300 to 304 is closed at y = 305 and
            // gives (300 + 305 - 1) / 2 = 302. A run is recorded only once a bare row follows it.
            centres.push_back((from + y - 1) / 2.0);
            from = -1;
        }
    }
    return centres;
}

TEST(SpanChart, GeminidMaximumIsMarkedOnTheFourteenth) {
    TempFolder folder;
    const std::vector<std::string> december = {"forecast", "--own", "JO53IM", "--partner", "JN11CJ",
                                               "--from",   "2026-12-01", "--to", "2026-12-31"};
    const Image gem = drawnPng(folder, with(december, {"--source", "GEM"}), "gem.png");
    ASSERT_FALSE(gem.rgb.empty());
    const Rows rows = spanRows(gem, 31);
    // Guards the divisions by the row height below, which is 0 when the frame was not found.
    ASSERT_GT(rows.height, 10);
    const std::vector<double> marks = markCentres(gem, rows, 31);
    ASSERT_EQ(marks.size(), 1u);
    // Cutting off the fraction gives the row's index. With rows 20 pixels high, a mark 270 pixels
    // below the top gives 13.5, hence 13, the 14th of the month.
    EXPECT_EQ(static_cast<int>((marks[0] - rows.top) / rows.height), 13);  // 0 is the 1st

    // With every source the other maxima come too, GEM's still on the 14th.
    const std::vector<double> all = markCentres(drawnPng(folder, december, "all.png"), rows, 31);
    // The row grid measured on the first picture is used again here, which relies on both pictures
    // laying out the same 31 days alike.
    EXPECT_GT(all.size(), 2u);
    EXPECT_TRUE(std::any_of(all.begin(), all.end(),
                            [&](double y) { return static_cast<int>((y - rows.top) / rows.height) == 13; }));
}

// Grey pixels over the cells: the undecided hatching (the colour scale has no grey).
int greyCells(const Image& image) {
    int n = 0;
    for (int y = static_cast<int>(kSpanTop) + 2; y < 600; ++y)
        for (int x = static_cast<int>(kSpanLeft) + 2; x < static_cast<int>(kSpanPanelsRight) - 2; ++x) {
            const unsigned p = image.at(x, y);
            const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            // Grey means that neighbouring channels differ by less than 12. The bounds on red
            // leave out black lines and pale backgrounds, while a mid grey such as 128, 128, 128
            // counts.
            if (std::abs(r - g) < 12 && std::abs(g - b) < 12 && r > 60 && r < 200) ++n;
        }
    return n;
}

// The same week is drawn for a four-character square and for a six-character locator inside it, so
// only the precision of the partner's place differs between the two pictures.
TEST(SpanChart, UndecidedCellsOfASquareAreHatched) {
    TempFolder folder;
    const std::vector<std::string> week = {"forecast", "--own", "JO53IM", "--from", "2026-12-10", "--to", "2026-12-16"};
    EXPECT_GT(greyCells(drawnPng(folder, with(week, {"--partner", "JN11"}), "square.png")), 200);
    EXPECT_EQ(greyCells(drawnPng(folder, with(week, {"--partner", "JN11CJ"}), "point.png")), 0);
}

TEST(SkedChart, WindowsLieAtTheirHours) {
    ZoneFor utc("UTC");
    TempFolder folder;
    const std::vector<std::string> sked = {"sked", "--own", "JO53IM", "--partner", "JN11CJ", "--date", "2026-12-13"};
    // Times after midnight go on counting: 02:00 on the 14th is 24 + 2 - 12 = 14 on this axis.
    std::vector<std::pair<double, double>> windows;  // hours from 12:00 UTC
    for (const auto& row : csvRows(runCli(with(sked, {"--format", "csv"})).out))
        windows.emplace_back(hoursOfStamp(row.at("start_utc"), "2026-12-13") - 12,
                             hoursOfStamp(row.at("end_utc"), "2026-12-13") - 12);
    ASSERT_EQ(windows.size(), 3u);
    const Image image = drawnPng(folder, sked, "sked.png");
    ASSERT_FALSE(image.rgb.empty());
    const int rows = kRowsTo - kRowsFrom;
    // Every five minutes: filled inside a window, bare outside, the edges'
    // own pixels aside.
    for (double h = 0.04; h < 24; h += 5 / 60.0) {
        // A positive margin shrinks the windows and a negative one widens them. For a window from
        // 10 to 12, fill is demanded between 10.05 and 11.95 and bareness before 9.95 or after
        // 12.05; the three minutes either side of an edge are not judged.
        const auto within = [&](double margin) {
            return std::any_of(windows.begin(), windows.end(),
                               [&](const auto& w) { return h > w.first + margin && h < w.second - margin; });
        };
        const int filled = countInColumn(image, xOf(h, 24), kRowsFrom, kRowsTo, kWindowFill);
        if (within(0.05)) {
            EXPECT_GT(filled, rows / 2) << h;
        } else if (!within(-0.05)) {
            EXPECT_EQ(filled, 0) << h;
        }
    }
}

// ---- other readers -------------------------------------------------------

bool hasPoorShadeAt(const Image& image, double hours, double scale = 1, double dy = 0) {
    // Maps chart positions to a page drawn at another scale and moved down by dy. There is no
    // sideways shift, so the chart has to start at the page's left edge.
    const int x = static_cast<int>(xOf(hours, 24) * scale);
    return countInColumn(image, x, static_cast<int>(kRowsFrom * scale + dy), static_cast<int>(kRowsTo * scale + dy),
                         kPoorFill, 4) > 10;
}

TEST(ChartReaders, SvgThroughRsvgAndPdfThroughPopplerShowTheSamePlaces) {
    ZoneFor utc("UTC");
    TempFolder folder;
    ASSERT_EQ(runCli(with(kQuadrantids, {"--output", folder.file("day.svg").string()})).status, 0);
    ASSERT_EQ(runCli(with(kQuadrantids, {"--output", folder.file("day.pdf").string()})).status, 0);

    ASSERT_EQ(runLimited("rsvg-convert -o " + folder.file("svg.png").string() + " " + folder.file("day.svg").string()), 0);
    const std::optional<Image> svg = readPng(folder.file("svg.png").string());
    ASSERT_TRUE(svg);
    EXPECT_EQ(svg->width, 1200);
    EXPECT_EQ(svg->height, 800);
    // 7.85 h is 07:51, inside the poor stretch from 07:20 to 08:40, and noon lies well outside it.
    // The pair shows that the fill is present and that it is not everywhere.
    EXPECT_TRUE(hasPoorShadeAt(*svg, 7.85));
    EXPECT_FALSE(hasPoorShadeAt(*svg, 12));

    // A4 landscape at 72 dpi, the chart scaled to its width and centred.
    ASSERT_EQ(runLimited("pdftoppm -png -r 72 -singlefile " + folder.file("day.pdf").string() + " " +
                         folder.file("pdf").string()),
              0);
    const std::optional<Image> pdf = readPng(folder.file("pdf.png").string());
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->width, 842);
    // The page is 595.28 points high, so a reader may round it to 595 or 596 pixels.
    EXPECT_NEAR(pdf->height, 595, 1);
    // The scale is about 0.7016, which makes the chart 561.3 points high and leaves 34 points
    // over, 17 of them above it.
    const double scale = 841.89 / 1200, dy = (595.28 - 800 * scale) / 2;
    EXPECT_TRUE(hasPoorShadeAt(*pdf, 7.85, scale, dy));
    EXPECT_FALSE(hasPoorShadeAt(*pdf, 12, scale, dy));
}

TEST(ChartReaders, ChromiumDrawsTheSvgWithTheHatchAtItsPlace) {
    ZoneFor utc("UTC");
    TempFolder folder;
    ASSERT_EQ(runCli(with(kQuadrantids, {"--output", folder.file("day.svg").string()})).status, 0);
    // Its own profile in the folder; no sandbox, as CI runs as root.
    const std::string command = "chromium --headless --no-sandbox --disable-gpu --hide-scrollbars "
                                "--user-data-dir=" + folder.file("profile").string() +
                                " --window-size=1200,800 --screenshot=" + folder.file("shot.png").string() +
                                " file://" + folder.file("day.svg").string() + " >/dev/null 2>&1";
    // The browser gets 90 seconds instead of the usual 60. Its messages are discarded, so the exit
    // status and the readable screenshot are the evidence.
    ASSERT_EQ(runLimited(command, 90), 0);
    const std::optional<Image> shot = readPng(folder.file("shot.png").string());
    ASSERT_TRUE(shot);
    // A larger screenshot is accepted, since positions count from the top left corner and stay the
    // same at scale 1.
    ASSERT_GE(shot->width, 1200);
    ASSERT_GE(shot->height, 800);
    EXPECT_TRUE(hasPoorShadeAt(*shot, 7.85));
    EXPECT_FALSE(hasPoorShadeAt(*shot, 12));
}

// ---- bytes ---------------------------------------------------------------

std::string program(const std::string& arguments) { return std::string(ZORB_BINARY) + " " + arguments; }

// Each file comes from a process of its own, so state left in memory by the first drawing cannot
// change the second.
TEST(ChartBytes, SameInputsGiveTheSameBytesInEveryFormat) {
    TempFolder folder;
    const std::string day = "forecast --own JO53IM --partner 41.40,2.20 --date 2026-01-04 --source QUA --output ";
    for (const char* format : {"svg", "png", "pdf"}) {
        const std::string a = folder.file(std::string("a.") + format).string(), b = folder.file(std::string("b.") + format).string();
        ASSERT_EQ(runLimited(program(day + a)), 0) << format;
        ASSERT_EQ(runLimited(program(day + b)), 0) << format;
        EXPECT_EQ(folder.read(std::string("a.") + format), folder.read(std::string("b.") + format)) << format;
    }
    // The PDF's creation date is the chart's day, not the clock's.
    EXPECT_NE(folder.read("a.pdf")->find("/CreationDate (20260104000000Z)"), std::string::npos);
}

TEST(ChartBytes, SvgHoldsNoOutsideTextScriptOrReference) {
    TempFolder folder;
    // A POSIX rule's "<+03>" reaches the chart's local-time row and caption.
    const std::string file = folder.file("zone.svg").string();
    // The quotes keep the shell from taking < and > as redirections. In a POSIX rule the angle
    // brackets hold the zone's name, and the offset's sign is reversed: -3 means three hours ahead
    // of UTC.
    ASSERT_EQ(runLimited("env TZ='<+03>-3' " + program("forecast --own JO53IM --partner 41.40,2.20 --date 2026-01-04 "
                                                   "--output " + file)),
              0);
    const std::string svg = *folder.read("zone.svg");
    EXPECT_EQ(svg.find("<+03>"), std::string::npos);
    for (const char* banned : {"<script", "<image", "<foreignObject", "<a ", "<text", "javascript:", "@import"})
        EXPECT_EQ(svg.find(banned), std::string::npos) << banned;
    // References only within the file; the namespaces are names, not fetched.
    for (std::size_t at = svg.find("href=\""); at != std::string::npos; at = svg.find("href=\"", at + 1))
        EXPECT_EQ(svg[at + 6], '#') << svg.substr(at, 40);
    // "url(" has four characters, so at + 4 is where the reference begins; a # there points to
    // something in the same file.
    for (std::size_t at = svg.find("url("); at != std::string::npos; at = svg.find("url(", at + 1))
        EXPECT_EQ(svg[at + 4], '#') << svg.substr(at, 40);
    std::string rest = svg;
    // Removes each namespace once. If one is missing, find returns npos and erase throws, which
    // fails the test; any further web address stays in the text for the check below.
    for (const char* ns : {"xmlns=\"http://www.w3.org/2000/svg\"", "xmlns:xlink=\"http://www.w3.org/1999/xlink\""})
        rest.erase(rest.find(ns), std::string(ns).size());
    EXPECT_EQ(rest.find("http"), std::string::npos);
    // Being free of outside content is not enough: the file must also still open as an SVG.
    EXPECT_EQ(runLimited("rsvg-convert " + file + " >/dev/null"), 0);
}

TEST(ChartPlugin, AProgramWithoutItsPluginSaysSoAndWritesNothing) {
    TempFolder folder;
    // The program alone in a folder of its own finds no plugin beside it.
    std::filesystem::copy_file(ZORB_BINARY, folder.file("zorb"));
    const std::string lone = folder.file("zorb").string();
    // The spaces at both ends separate the words when the shell command is put together.
    const std::string day = " forecast --own JO53IM --partner JN11CJ --date 2026-12-14 ";
    const std::string err = folder.file("err").string(), out = folder.file("out").string();
    const int status = runLimited(lone + day + "--output " + folder.file("day.png").string() + " 2>" + err);
    const std::string words = folder.read("err").value_or("");
    // Success means that a plugin was found somewhere other than beside the copy, so the refusal
    // cannot be tested on this machine and the test is skipped instead of failed.
    if (status == 0) GTEST_SKIP() << "a zorb installed on this machine lent its plugin";
    EXPECT_EQ(status, 1);
    // rfind from position 0 matches only at the very start, so the message must open with these
    // words.
    EXPECT_EQ(words.rfind("zorb: charts need the drawing plugin ", 0), 0u) << words;
    // A refused drawing must not leave an empty or partial file behind.
    EXPECT_FALSE(std::filesystem::exists(folder.file("day.png")));
    // Text needs no plugin.
    EXPECT_EQ(runLimited(lone + day + "--output " + out + ".csv"), 0);
}

}  // namespace
}  // namespace zorb::test
