// The own station: the link budget on zorb forecast and zorb sked, and
// zorb calibrate with its counts files, its fit and its calibration file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <sstream>

#include "CliRun.hpp"
#include "cli/Calibrate.hpp"
#include "cli/ForecastModel.hpp"
#include "cli/Output.hpp"
#include "forecast/Forecast.hpp"
#include "forecast/LinkBudget.hpp"
#include "plan/PlanRun.hpp"
#include "support/Csv.hpp"
#include "support/TempFolder.hpp"

namespace zorb::test {
namespace {

// The list is taken by value, so the shared constants stay unchanged. A braced list works as the
// base too, as the sked calls below use it.
std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& more) {
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

// One day in steps of 60 minutes. Tests append their link options to this command and read the CSV
// columns by name.
const std::vector<std::string> kGeminids = {"forecast", "--own", "JO53IM", "--partner", "JN11CJ",
                                            "--date",   "2026-12-14", "--step", "60", "--format", "csv"};

// Given as the standard station, the own rate is the standard one.
TEST(LinkBudget, StandardValuesGiveTheStandardRate) {
    const CliRun run = runCli(with(kGeminids, {"--power", "400", "--gain", "14", "--threshold", "-130"}));
    ASSERT_EQ(run.status, 0) << run.err;
    const auto records = csvRecords(run.outLines());
    // Both ends of the day are steps: 24 hours at 60 minutes make 24 intervals and so 25 rows.
    ASSERT_EQ(records.size(), 25u);
    for (const auto& r : records) {
        EXPECT_EQ(r.at("link_budget_db"), "0.00");
        // A row without a level has no standard rate to compare with, but its budget has been
        // checked by then.
        if (r.at("level_db").empty()) continue;
        EXPECT_NEAR(std::stod(r.at("station_echoes_per_hour")), std::stod(r.at("echoes_per_hour")), 1e-3) << r.at("utc");
    }
}

// 10 dB more on the partner's side: N(>q) ~ q^-(s-1) with P ~ q^2 gives
// the sporadic background (s = 2.1) 10^0.55 = 3.55 times the echoes; the
// Geminids (r = 2.6, s = 2.04) only 10^0.52 = 3.30, so the budget is no
// flat offset.
TEST(LinkBudget, EachSourceFollowsItsOwnMassIndex) {
    // With a single source selected, the ratio of the two rates is one power of ten. With several
    // sources it would be a mix of their exponents. 4000 W against the standard 400 W is 10
    // log10(10) = 10 dB.
    const CliRun sporadic = runCli(with(kGeminids, {"--source", "sporadic", "--partner-power", "4000"}));
    ASSERT_EQ(sporadic.status, 0) << sporadic.err;
    for (const auto& r : csvRecords(sporadic.outLines())) {
        EXPECT_EQ(r.at("partner_power_w"), "4000.0");
        EXPECT_EQ(r.at("own_power_w"), "400.0");
        EXPECT_EQ(r.at("link_budget_db"), "10.00");
        const double standard = std::stod(r.at("echoes_per_hour"));
        // The rates are read back from printed text, and the smaller a rate is, the more its
        // rounding distorts the ratio. Rows below one echo per hour are therefore left out of the
        // comparison.
        if (standard < 1) continue;
        EXPECT_NEAR(std::stod(r.at("station_echoes_per_hour")) / standard, std::pow(10.0, 0.55), 2e-3) << r.at("utc");
    }
    const CliRun geminids = runCli(with(kGeminids, {"--source", "GEM", "--partner-power", "4000"}));
    ASSERT_EQ(geminids.status, 0) << geminids.err;
    // The mass index follows from the population index r: log10(2.6) = 0.415, so s = 1 + 2.5 *
    // 0.415 = 2.037. The exponent for 10 dB is then (s - 1) / 2 = 0.519, a factor of 3.30.
    const double s = 1 + 2.5 * std::log10(2.6);
    int checked = 0;
    for (const auto& r : csvRecords(geminids.outLines())) {
        const double standard = std::stod(r.at("echoes_per_hour"));
        if (r.at("level_db").empty() || standard < 1) continue;
        EXPECT_NEAR(std::stod(r.at("station_echoes_per_hour")) / standard, std::pow(10.0, (s - 1) / 2), 2e-3);
        ++checked;
    }
    // Without this count the test would also pass if the loop had skipped all its rows.
    EXPECT_GT(checked, 10);
}

// The own power alone is the partner's too; the partner's own values win.
TEST(LinkBudget, PartnerDefaultsToTheOwnValues) {
    // front() refers into a temporary vector, so the record is copied by plain auto. A reference
    // would outlive the records it points into.
    const auto first = csvRecords(runCli(with(kGeminids, {"--power", "100", "--gain", "8"})).outLines()).front();
    EXPECT_EQ(first.at("partner_power_w"), "100.0");
    EXPECT_EQ(first.at("partner_gain_dbi"), "8.0");
    EXPECT_EQ(first.at("link_budget_db"), "-18.02");  // -6.02 - 6 - 6
    const auto second =
        csvRecords(runCli(with(kGeminids, {"--power", "100", "--partner-power", "1000", "--partner-gain", "20"})).outLines()).front();
    EXPECT_EQ(second.at("partner_power_w"), "1000.0");
    // The partner's 1000 W give 10 log10(1000 / 400) = 3.98 dB and its 20 dBi another 6 over the
    // standard 14. The own gain and threshold stay standard and add 0. The own 100 W do not enter,
    // since they would count only as the partner's default.
    EXPECT_EQ(second.at("link_budget_db"), "9.98");
}

TEST(LinkBudget, OutOfRangeOrMalformedIsRefused) {
    // The limits themselves are allowed, so most numbers here lie just beyond one. A number has to
    // be written in plain decimals: "1e3" and "nan" count as no number at all, not as out of
    // range.
    const struct {
        std::vector<std::string> options;
        std::string message;
    } cases[] = {
        {{"--power", "0.5"}, "power '0.5' is outside 1 to 10000 W"},
        {{"--power", "10001"}, "power '10001' is outside 1 to 10000 W"},
        {{"--gain", "-10.5"}, "antenna gain '-10.5' is outside -10 to 40 dBi"},
        {{"--gain", "41"}, "antenna gain '41' is outside -10 to 40 dBi"},
        {{"--threshold", "-171"}, "threshold '-171' is outside -170 to -80 dBm"},
        {{"--threshold", "-79"}, "threshold '-79' is outside -170 to -80 dBm"},
        {{"--partner-power", "1e3"}, "partner's power '1e3' is not a number"},
        {{"--partner-gain", "nan"}, "partner's antenna gain 'nan' is not a number"},
        {{"--power", "100", "--power", "200"}, "option '--power' is given twice"},
        {{"--calibration", "no-such.cal"}, "the calibration file 'no-such.cal' cannot be opened"},
    };
    for (const auto& c : cases) {
        const CliRun run = runCli(with(kGeminids, c.options));
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_EQ(run.err, "zorb: " + c.message + "\n");
        EXPECT_TRUE(run.out.empty());
        // The same options go through sked with the same stations but no date. The expected
        // message is identical, so a wording changed for one command has to hold for the other.
        const CliRun sked = runCli(with({"sked", "--own", "JO53IM", "--partner", "JN11CJ"}, c.options));
        EXPECT_EQ(sked.status, 2) << c.message;
        EXPECT_EQ(sked.err, "zorb: " + c.message + "\n");
    }
}

// The rate has a column of its own on day rows and takes the level's
// place in a span's best; every row stays within 80 columns.
TEST(LinkBudget, TextShowsTheRateWithin80Columns) {
    // The text output shows local times, so the zone is fixed. Otherwise the result, and the "UTC"
    // looked for in the sked line, would depend on the machine the test runs on.
    const ScopedTimeZone zone("UTC0");
    // All three values sit at the end of their range that gives the strongest link. This makes the
    // echo rates large, which is the hard case for the column widths.
    const std::vector<std::string> link = {"--power", "10000", "--gain", "40", "--threshold", "-170"};
    const CliRun day = runCli(with({"forecast", "--own", "JO53", "--partner", "JN11", "--date", "2026-12-14"}, link));
    ASSERT_EQ(day.status, 0) << day.err;
    EXPECT_NE(day.out.find("Level  Bar   Echo/h  Side"), std::string::npos) << day.out;
    EXPECT_NE(day.out.find("Link: JN11 sends 10000 W into 40.0 dBi, JO53 receives with 40.0 dBi above"), std::string::npos);
    const CliRun span = runCli(with({"forecast", "--own", "JO53", "--partner", "JN11", "--from", "2026-12-13", "--to",
                                     "2026-12-14", "--step", "30"},
                                    link));
    ASSERT_EQ(span.status, 0) << span.err;
    EXPECT_NE(span.out.find("Best  Local Ech/h Side"), std::string::npos) << span.out;
    const CliRun sked = runCli(with({"sked", "--own", "JO53", "--partner", "JN11", "--date", "2026-12-13"}, link));
    ASSERT_EQ(sked.status, 0) << sked.err;
    // The optional M lets a very large rate appear in shortened form. The rank is a single digit
    // here, and it may differ from the number of the sked.
    EXPECT_TRUE(std::regex_search(sked.out, std::regex("Sked 1 \\(rank \\d\\): .* UTC, [0-9.]+M?/h, side")));
    for (const CliRun* run : {&day, &span, &sked})
        for (const std::string& line : run->outLines()) EXPECT_LE(columnsOf(line), 80u) << line;
}

// Windows rank by the own rate: with a budget of 100 dB the sources'
// mass indices part them by orders of magnitude.
TEST(LinkBudget, WindowsRankByTheOwnRate) {
    // The partner takes over the own power and gain, so the budget is 10 log10(10000 / 400) =
    // 13.98 dB, plus 26 dB for each of the two antennas over 14 dBi, plus 40 dB for a threshold of
    // -170 instead of -130 dBm: 105.98 dB in all.
    const CliRun run = runCli({"forecast", "--own", "JO53IM", "--partner", "JN11CJ", "--date", "2026-01-03", "--format",
                               "json", "--power", "10000", "--gain", "40", "--threshold", "-170"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The text is cut before the steps begin, so that the search below collects rates from the
    // windows and not from the single steps, which come in order of time.
    const std::size_t from = run.out.find("\"bestWindows\": [");
    const std::size_t to = run.out.find("\"steps\": [", from);
    ASSERT_NE(from, std::string::npos);
    const std::string windows = run.out.substr(from, to - from);
    const std::regex rate("\"stationEchoesPerHour\": ([0-9.]+)");
    std::vector<double> rates;
    for (auto it = std::sregex_iterator(windows.begin(), windows.end(), rate); it != std::sregex_iterator(); ++it)
        rates.push_back(std::stod((*it)[1]));
    // With fewer than two rates the loop below would compare nothing and pass.
    ASSERT_GE(rates.size(), 2u) << windows;
    // Equal neighbours are allowed: the order has to be falling, not strictly falling.
    for (std::size_t i = 1; i < rates.size(); ++i) EXPECT_GE(rates[i - 1], rates[i]);
    EXPECT_NE(run.out.find("\"link\": {\"given\": true, \"ownPowerW\": 10000.0"), std::string::npos);
}

// ---- zorb calibrate ----------------------------------------------------

CliRun calibrate(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    CliRun run;
    // runCalibrate is called in this process and takes the arguments without a command word, so a
    // list starts with the counts file. Results are packed into a CliRun to be checked like those
    // of runCli.
    run.status = cli::runCalibrate(arguments, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// Reads "name: value" lines such as those of a calibration file. A line is split at its first
// colon followed by a space, so a time such as 00:00Z inside a value stays whole. Comments, blank
// lines and lines without that separator are passed over, and a name that occurs twice keeps its
// last value.
std::map<std::string, std::string> fields(const std::string& text) {
    std::map<std::string, std::string> f;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const std::size_t colon = line.find(": ");
        if (line.empty() || line[0] == '#' || colon == std::string::npos) continue;
        f[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return f;
}

// GRAVES (143.050 MHz, 47.348 N 5.515 E) heard near Munich.
constexpr double kGravesMHz = 143.05;
// These strings go to the command line, while syntheticCounts holds the same places as numbers.
// The two have to agree, or the fit would run on another path than the one the counts were made
// for.
const char* const kGraves = "47.348,5.515";
const char* const kMunich = "48.14,11.58";

// Counts made from the model itself: a known receiving side, the hourly
// mean of six steps, Poisson noise from a fixed seed.
// scale: a factor on each day's mean (index from the first), 0 leaves the
// day out.
std::string syntheticCounts(double receivingSideDb, double partnerPowerW, double partnerGainDbi, int days,
                            const std::function<double(int)>& scale = [](int) { return 1.0; }) {
    // The setup repeats what the calibrate calls give as options: the same two places and the same
    // frequency. A difference between them would end up in the fitted receiving side.
    forecast::ForecastSetup setup;
    setup.own = forecast::stationFromLatLon(48.14, 11.58);
    setup.partner = forecast::stationFromLatLon(47.348, 5.515);
    setup.frequencyMHz = kGravesMHz;
    setup.locatorUncertainty = false;
    const forecast::PathForecast f(setup);
    forecast::LinkBudget link;
    link.partnerPowerW = partnerPowerW;
    link.partnerGainDbi = partnerGainDbi;
    // This is the value the fit has to find again. It takes the place of an own gain and
    // threshold, which are not set here.
    link.calibratedReceivingSideDb = receivingSideDb;
    const double budget = forecast::linkBudgetDb(link);
    // The fixed seed makes the counts repeat from run to run. The generator's sequence is laid
    // down by the C++ standard, but the way poisson_distribution uses it is not, so another
    // standard library may give other counts. The tests therefore compare within tolerances.
    std::mt19937 random(20261225);
    std::ostringstream csv;
    csv << "utc,count\n";
    // Day index 0 is 1 February 2026 in UTC, so index 4 is the 5th.
    const auto start = std::chrono::sys_days{std::chrono::year{2026} / 2 / 1};
    for (int h = 0; h < days * 24; ++h) {
        const cli::Seconds hour{start + std::chrono::hours(h)};
        // Integer division gives the day: hours 96 to 119 all have index 4.
        const double factor = scale(h / 24);
        // The hour gets no row at all. A row with a count of 0 would mean a receiver that was
        // running and heard nothing, which is something else than a gap.
        if (factor == 0) continue;
        double mean = 0;
        // The six instants lie at minutes 5, 15, 25, 35, 45 and 55, the middles of ten-minute
        // slots. Dividing each rate by 6 while adding makes the sum their mean.
        for (int k = 0; k < 6; ++k) {
            const forecast::Instant t = cli::instantOf(hour + std::chrono::minutes(5 + 10 * k));
            mean += forecast::stationEchoesPerHour(f.at(t, forecast::SourceSelection{}), budget) / 6;
        }
        // The factor acts on the mean before the draw, so a scaled day carries the noise that
        // belongs to its own rate.
        mean *= factor;
        std::poisson_distribution<int> count(mean);
        // A Poisson distribution needs a mean above 0, so an hour without expected echoes is
        // written as 0 with no draw.
        csv << cli::isoUtc(hour) << "," << (mean > 0 ? count(random) : 0) << "\n";
    }
    return csv.str();
}

// The fit finds the receiving side the counts were made with, and the
// forecast at that station then uses it.
TEST(Calibrate, RecoversAKnownReceivingSide) {
    TempFolder folder;
    const double side = -7.5;
    ASSERT_TRUE(writeFile(folder.path() / "counts.csv", syntheticCounts(side, 1000, 20, 14)));
    const std::string cal = (folder.path() / "graves.cal").string();
    // The partner's power and gain are the ones the counts were made with. The fit has just the
    // receiving side to adjust, so a wrong value here would be taken up by it.
    const CliRun run = calibrate({(folder.path() / "counts.csv").string(), "--own", kMunich, "--partner", kGraves,
                                  "--band", "143.05", "--partner-power", "1000", "--partner-gain", "20", "--output", cal});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto f = fields(readFile(cal).value_or(""));
    ASSERT_TRUE(f.count("receiving_side_db")) << run.out;
    EXPECT_NEAR(std::stod(f.at("receiving_side_db")), side, 0.3) << run.out;
    // The uncertainty has to be above 0, since the counts are noisy, and below the 0.3 dB within
    // which the fitted value has to meet the true one.
    EXPECT_GT(std::stod(f.at("uncertainty_db")), 0.0);
    EXPECT_LT(std::stod(f.at("uncertainty_db")), 0.3);
    EXPECT_EQ(f.at("model"), forecast::kForecastModelVersion);
    EXPECT_EQ(f.at("band_mhz"), "143.050");
    // The counts come from the model itself, so the shape of the mean day has to match it closely.
    EXPECT_GE(std::stod(f.at("r_mean_day")), 0.9);
    EXPECT_NE(run.out.find("Days that stand out: none."), std::string::npos) << run.out;
    for (const std::string& line : run.outLines()) EXPECT_LE(columnsOf(line), 80u) << line;
    // Only the written file is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator{}), 2);

    const CliRun forecast = runCli({"forecast", "--own", kMunich, "--partner", kGraves, "--band", "143.05", "--date",
                                    "2026-02-03", "--format", "csv", "--calibration", cal, "--partner-power", "1000",
                                    "--partner-gain", "20"});
    ASSERT_EQ(forecast.status, 0) << forecast.err;
    const auto r = csvRecords(forecast.outLines()).front();
    EXPECT_EQ(r.at("calibration"), cal);
    // The calibration stands for the whole own receiving side, so there is no separate own gain to
    // report and the column is empty.
    EXPECT_EQ(r.at("own_gain_dbi"), "");
    // Both numbers are read from printed text, so the tolerance leaves room for their rounding.
    EXPECT_NEAR(std::stod(r.at("receiving_side_db")), std::stod(f.at("receiving_side_db")), 0.006);

    // Refused: beside --gain or --threshold, on another band, under
    // another model.
    const std::vector<std::string> sked = {"sked", "--own", kMunich, "--partner", kGraves, "--calibration", cal};
    // The band matches the calibration here, which leaves --gain as the one thing to refuse.
    EXPECT_EQ(runCli(with(sked, {"--band", "143.05", "--gain", "3"})).err,
              "zorb: --calibration gives the own receiving side; leave out --gain\n");
    EXPECT_EQ(runCli(with(sked, {"--band", "143.05", "--threshold", "-120"})).err,
              "zorb: --calibration gives the own receiving side; leave out --threshold\n");
    const CliRun band = runCli(with(sked, {"--band", "144"}));
    EXPECT_EQ(band.status, 2);
    EXPECT_EQ(band.err, "zorb: the calibration file '" + cal +
                            "' is for 143.050 MHz, not 144.000 MHz; give --band 143.050 or calibrate for that band\n");
    std::string old = readFile(cal).value_or("");
    // Any model but this one: model 0 was never made.
    const std::size_t number = old.find("forecast model ");
    // The position is checked first because replace() throws when it is given npos.
    ASSERT_NE(number, std::string::npos);
    // The number in the file is found by the words before it and not by its value, so this step
    // need not change when the model gets a new number.
    old.replace(number, old.find(':', number) - number, "forecast model 0");
    const std::string oldCal = (folder.path() / "old.cal").string();
    ASSERT_TRUE(writeFile(oldCal, old));
    const CliRun model = runCli({"forecast", "--own", kMunich, "--partner", kGraves, "--band", "143.05", "--calibration", oldCal});
    EXPECT_EQ(model.status, 2);
    EXPECT_NE(model.err.find("was fitted under another model"), std::string::npos) << model.err;
}

// A night three times as strong as its neighbours, two days without
// counts and, from the 15th, a receiver 6 dB deafer.
TEST(Calibrate, NamesTheDaysThatStandOut) {
    TempFolder folder;
    // Index 4 is 5 February and is tripled. Indexes 8 and 9 are the 9th and 10th and get no rows.
    // From index 14, the 15th, the rate is a quarter, which is 10 log10(0.25) = -6.0 dB. With 21
    // days in all, seven lie after the change.
    const auto scale = [](int day) { return day == 4 ? 3.0 : day == 8 || day == 9 ? 0.0 : day >= 14 ? 0.25 : 1.0; };
    ASSERT_TRUE(writeFile(folder.path() / "counts.csv", syntheticCounts(-3, 1000, 20, 21, scale)));
    const CliRun run = calibrate({(folder.path() / "counts.csv").string(), "--own", kMunich, "--partner", kGraves,
                                  "--band", "143.05", "--partner-power", "1000", "--partner-gain", "20", "--output",
                                  (folder.path() / "x.cal").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::size_t from = run.out.find("Days that stand out:\n");
    ASSERT_NE(from, std::string::npos) << run.out;
    // The section ends before the newline in front of "Written:". That one belongs to a blank
    // line, so the heading and three findings leave the four newlines counted at the end.
    const std::string days = run.out.substr(from, run.out.find("\nWritten:") - from);
    // The pattern takes 2.0 to 4.9 for a true factor of 3, because the counts are noisy and the
    // days around are the measure.
    EXPECT_TRUE(std::regex_search(days, std::regex("2026-02-05  [2-4]\\.[0-9] times the days around it: a shower stronger than forecast\\?"))) << days;
    EXPECT_NE(days.find("2026-02-09  2 days without counts: a gap"), std::string::npos) << days;
    EXPECT_TRUE(std::regex_search(days, std::regex("2026-02-15  from here on -[5-7]\\.[0-9] dB against before: an equipment change\\?"))) << days;
    // Nothing else: the deafer days are no faults one by one.
    EXPECT_EQ(std::count(days.begin(), days.end(), '\n'), 4) << days;
}

// The real month of the fixture: the calibration keeps the shape (r of
// the mean day at least 0.9) and states both contrasts.
TEST(Calibrate, RealMonthAtYokkaichi) {
    TempFolder folder;
    const std::string cal = (folder.path() / "ja9ydb.cal").string();
    const CliRun run = calibrate({ZORB_SOURCE_DIR "/tests/data/yokkaichi-ja9ydb-2007-01.csv", "--own", "34.96,136.61",
                                  "--partner", "35.9,136.2", "--band", "53.75", "--partner-power", "50",
                                  "--partner-gain", "2", "--output", cal});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto f = fields(readFile(cal).value_or(""));
    EXPECT_GE(std::stod(f.at("r_mean_day")), 0.9) << run.out;
    EXPECT_NE(run.out.find("counted 6.79"), std::string::npos) << run.out;
    // From the 7th at 00:00 to the 20th at 19:00 is 13 * 24 + 19 = 331 hours, and counting both
    // the first and the last hour gives 332. The stretch is therefore used without a gap.
    EXPECT_EQ(f.at("hours"), "332 from 2007-01-07T00:00Z to 2007-01-20T19:00Z");
}

// The three forms, read from a stream.
TEST(CalibrateCounts, ReadsTheThreeForms) {
    // hours counts the usable ones, and marked gaps go to missing. The second file repeats a row
    // with the same count, which is kept once and noted in repeated. The month is passed in just
    // for feb.txt, whose name gives none; NAME_022026rmob.TXT carries February 2026 in its name.
    // Its row for day 30 is accepted because it holds no counts, and its 24 marks are not added to
    // missing, which stays at 1 for the mark on day 1.
    const struct {
        std::string name, text;
        std::optional<std::pair<int, int>> month;
        std::size_t hours;
        int missing, repeated;
        std::string first;
    } cases[] = {
        {"RMOB-202612.dat", "2026120100 , 00 , 12\n2026120101,01,  7\n2026120102 ,02, -1\n", std::nullopt, 2, 1, 0,
         "2026-12-01T00:00Z"},
        {"RMOB-2612.DAT", "26120123,23,5\r\n26120200,00,6\r\n26120200,00,6\r\n", std::nullopt, 2, 0, 1,
         "2026-12-01T23:00Z"},
        {"counts.csv", "\xEF\xBB\xBF# a comment\nutc,count\n2026-12-01T05:00Z,3\n2026-12-01 06:00,???\n2026-12-01T07:00:00+00:00,4\n",
         std::nullopt, 2, 1, 0, "2026-12-01T05:00Z"},
        {"NAME_022026rmob.TXT",
         "feb| 00h| 01h| 02h| 03h| 04h| 05h| 06h| 07h| 08h| 09h| 10h| 11h| 12h| 13h| 14h| 15h| 16h| 17h| 18h| 19h| "
         "20h| 21h| 22h| 23h|\n"
         "01| 1| 2| 3| ???| 5| 6| 7| 8| 9| 10| 11| 12| 13| 14| 15| 16| 17| 18| 19| 20| 21| 22| 23| 24|\n"
         "30| ???| ???| ???| ???| ???| ???| ???| ???| ???| ???| ???| ???| ???| ???| ???| ???| ???| ???| ???| ???| "
         "???| ???| ???| ???|\n"
         "[Observer]A. Observer\n[Latitude ]48 08 24 N\n[Longitude]11 34 48 E\n",
         std::nullopt, 23, 1, 0, "2026-02-01T00:00Z"},
        {"feb.txt",
         "FEB|00h|01h|02h|03h|04h|05h|06h|07h|08h|09h|10h|11h|12h|13h|14h|15h|16h|17h|18h|19h|20h|21h|22h|23h|\n"
         "28|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|\n[Latitude GMAP]48.14\n[Longitude GMAP]11.58\n",
         std::make_pair(2027, 2), 24, 0, 0, "2027-02-28T00:00Z"},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.text);
        const cli::CountFile f = cli::readCounts(in, c.name, c.month);
        EXPECT_EQ(f.hours.size(), c.hours) << c.name;
        EXPECT_EQ(f.missing, c.missing) << c.name;
        EXPECT_EQ(f.repeated, c.repeated) << c.name;
        // front() on an empty vector is undefined, so this has to stop the test before the next
        // check.
        ASSERT_FALSE(f.hours.empty()) << c.name;
        EXPECT_EQ(cli::isoUtc(f.hours.front().start), c.first) << c.name;
    }
    // Index 3 is the monthly file with its place in degrees, minutes and seconds, so a new case
    // put in front of it would shift the index.
    std::istringstream dms(cases[3].text);
    const cli::CountFile monthly = cli::readCounts(dms, cases[3].name, std::nullopt);
    // Both values are optional and are checked here before they are dereferenced.
    ASSERT_TRUE(monthly.latitudeDeg && monthly.longitudeDeg);
    // 48 08 24 N is 48 + 8/60 + 24/3600 = 48.14, and 11 34 48 E is 11 + 34/60 + 48/3600 = 11.58.
    EXPECT_NEAR(*monthly.latitudeDeg, 48.14, 1e-9);
    EXPECT_NEAR(*monthly.longitudeDeg, 11.58, 1e-9);
}

// Bad input: exit 2, one line naming the fault, and no file written (an
// old one stays as it was).
TEST(CalibrateCounts, BadInputIsRefusedAndWritesNothing) {
    // The loop runs up to and including kMaxCalibrationHours, so the file holds one hour more than
    // the limit, the smallest number that has to be refused.
    std::string tenYears = "utc,count\n";
    for (long h = 0; h <= cli::kMaxCalibrationHours; ++h)
        tenYears += cli::isoUtc(cli::Seconds{std::chrono::sys_days{std::chrono::year{2000} / 1 / 1} +
                                             std::chrono::hours(h)}) +
                    ",1\n";
    const std::string header = "feb|00h|01h|02h|03h|04h|05h|06h|07h|08h|09h|10h|11h|12h|13h|14h|15h|16h|17h|18h|19h|20h|"
                               "21h|22h|23h|\n";
    // Each message is the end of the error line; "zorb: " and the path are put in front where it
    // is compared. Line numbers count from 1 and include the header and comments. A repeated hour
    // is refused here because its counts differ, and day 30 of February because it holds counts;
    // the test above accepts the harmless form of both.
    const struct {
        // The PNG text is built with its length of 10, since a plain literal would end at the
        // first of its two zero bytes. The backslashes in one expected message keep its question
        // marks from forming a trigraph with the bracket that follows. Control bytes in a quoted
        // line have to come out escaped.
        std::string name, text, message;
    } cases[] = {
        {"a.csv", "utc,count\n2026-12-01T00:00Z,3\n2026-12-01T01:00Z,three\n",
         "line 3 has no count (a whole number, or -1 or ??? for a missing hour): '2026-12-01T01:00Z,three'"},
        {"a.csv", "utc,count\n2026-12-01T00:30Z,3\n", "line 2 does not start at a full hour: '2026-12-01T00:30Z,3'"},
        {"a.csv", "utc,count\n2026-12-01T00:00+01:00,3\n",
         "line 2 has no ISO time of a full UTC hour (such as 2007-01-07T00:00Z): '2026-12-01T00:00+01:00,3'"},
        {"a.dat", "2026120100,00,3\n2026120101,02,3\n",
         "line 2 is not of the form YYYYMMDDHH , HH , count: '2026120101,02,3'"},
        {"a.dat", "2026120100,00,3\n2026120100,00,4\n",
         "line 2 ('2026120100,00,4') counts hour 2026-12-01 00 UTC again with another count (line 1)"},
        {"a.dat", "2026120100,00,-2\n", "line 1 is not of the form YYYYMMDDHH , HH , count: '2026120100,00,-2'"},
        {"a.dat", "2026123124,24,1\n", "line 1 ('2026123124,24,1') names no UTC hour that exists"},
        {"a.csv", "utc,count\n1899-12-31T23:00Z,1\n", "line 2 ('1899-12-31T23:00Z,1'): the year 1899 is outside 1900 to 2100"},
        {"a.csv", "utc,count\n2101-01-01T00:00Z,1\n", "line 2 ('2101-01-01T00:00Z,1'): the year 2101 is outside 1900 to 2100"},
        {"a.csv", "utc,count\n2026-12-01T00:00Z,\x1b]0;owned\x07\n",
         "line 2 holds binary bytes ('2026-12-01T00:00Z,\\x1B]0;owned\\x07'): not a counts file"},
        {"a.png", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "line 1 is of no counts form zorb reads (RMOB hourly, RMOB monthly, or CSV utc,count): '\\x89PNG'"},
        {"a.json", "{\"counts\": [1, 2, 3]}\n",
         "line 1 is of no counts form zorb reads (RMOB hourly, RMOB monthly, or CSV utc,count): '{\"counts\": [1, 2, 3]}'"},
        {"a.csv", "", "the file is empty"},
        {"a.csv", "# nothing\n\n", "the file holds no counts, only comments or blank lines"},
        {"a.csv", "utc,count\n2026-12-01T00:00Z,-1\n2026-12-01T01:00Z,???\n",
         "no usable hour: 2 hours, every one missing (-1 or ?\?\?)"},
        {"a.csv", tenYears, "more than ten years of hours (87840); calibrate on a shorter stretch"},
        {"a.csv", "utc,count\n" + std::string(2000, '1') + "\n",
         "line 2 is longer than 1024 characters: not a counts file"},
        {"NAME_022026rmob.TXT", header + "30|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|\n",
         "line 2 counts on day 30, which feb 2026 lacks: '30|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|'"},
        {"feb.txt", header + "01|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|\n",
         "an RMOB monthly file names no year: give --month YYYY-MM or a name such as NAME_MMYYYYrmob.TXT"},
        {"NAME_022026rmob.TXT", header + "01|1|1|1|\n", "line 2 is not a day row 'dd| n| n| ...' of 24 hours: '01|1|1|1|'"},
    };
    TempFolder folder;
    const std::string cal = (folder.path() / "station.cal").string();
    // The target exists before the first run, so the check after each case shows that a refusal
    // neither replaces nor empties it.
    ASSERT_TRUE(writeFile(cal, "the old file\n"));
    for (const auto& c : cases) {
        // The input is saved under the name of its case because the name matters: an RMOB monthly
        // file takes its month and year from there.
        const std::string input = (folder.path() / c.name).string();
        ASSERT_TRUE(writeFile(input, c.text));
        const CliRun run = calibrate({input, "--own", kMunich, "--partner", kGraves, "--band", "143.05", "--output", cal});
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_EQ(run.err, "zorb: " + input + ": " + c.message + "\n");
        EXPECT_TRUE(run.out.empty()) << c.message;
        EXPECT_EQ(readFile(cal), "the old file\n") << c.message;
        // The input is removed after its case, so that the count below finds just the old
        // calibration file and would show a temporary one left behind.
        std::filesystem::remove(input);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator{}), 1);

    // Options and a file that cannot be written.
    const std::string counts = (folder.path() / "ok.csv").string();
    std::string twoDays = "utc,count\n";
    // These 48 hours are a valid counts file, so a refusal in the cases below comes from the
    // options and not from the input.
    for (int h = 0; h < 48; ++h)
        twoDays += cli::isoUtc(cli::Seconds{std::chrono::sys_days{std::chrono::year{2026} / 2 / 1} + std::chrono::hours(h)}) +
                   ",5\n";
    ASSERT_TRUE(writeFile(counts, twoDays));
    const std::string zeros = (folder.path() / "zeros.csv").string();
    std::string noEchoes = twoDays;
    // The replacement is as long as the text it replaces, and the place no longer matches
    // afterwards. The search can therefore go on from the same position without finding it again.
    for (std::size_t at = 0; (at = noEchoes.find(",5\n", at)) != std::string::npos;) noEchoes.replace(at, 3, ",0\n");
    ASSERT_TRUE(writeFile(zeros, noEchoes));
    // A refused option or input ends with 2. The last case ends with 1 and the system's own words:
    // its options are valid, but the output folder does not exist, which for calibrate is a failed
    // write. A missing folder in --output of forecast and sked is a refusal with 2 instead.
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    } options[] = {
        {{counts, "--partner", kGraves, "--band", "143.05", "--output", cal}, 2,
         "give the receiving station with --own (the file names no place)"},
        {{counts, "--own", kMunich, "--partner", kGraves, "--output", cal}, 2,
         "give the band or the transmitter's frequency with --band MHZ"},
        {{counts, "--own", kMunich, "--partner", kGraves, "--band", "143.05"}, 2,
         "give the calibration file to write with --output FILE"},
        {{counts, "--own", kMunich, "--partner", kGraves, "--band", "143.05", "--partner-power", "20000", "--output", cal},
         2, "partner's power '20000' is outside 1 to 10000 W"},
        {{counts, "--own", kMunich, "--partner", kGraves, "--band", "143.05", "--month", "2026-13", "--output", cal}, 2,
         "month '2026-13' does not exist"},
        {{zeros, "--own", kMunich, "--partner", kGraves, "--band", "143.05", "--output", cal}, 2,
         "every counted hour is 0: nothing to fit the receiving side to"},
        {{counts, "--own", kMunich, "--partner", kMunich, "--band", "143.05", "--output", cal}, 2,
         "the transmitter 48.14N 11.58E is less than 1 km from the receiver 48.14N 11.58E"},
        {{folder.path().string(), "--own", kMunich, "--partner", kGraves, "--band", "143.05", "--output", cal}, 2,
         "the counts file '" + folder.path().string() + "' is a folder"},
        {{counts, "--own", kMunich, "--partner", kGraves, "--band", "143.05", "--output",
          (folder.path() / "no-folder" / "x.cal").string()},
         1, "cannot write beside " + (folder.path() / "no-folder" / "x.cal").string() + ": No such file or directory"},
    };
    for (const auto& o : options) {
        const CliRun run = calibrate(o.arguments);
        EXPECT_EQ(run.status, o.status) << o.message;
        EXPECT_EQ(run.err, "zorb: " + o.message + "\n");
        // The old file is checked for the cases that do not name it as well, so a run without
        // --output must not touch it either.
        EXPECT_EQ(readFile(cal), "the old file\n") << o.message;
    }
}

}  // namespace
}  // namespace zorb::test
