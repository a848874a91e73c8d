// zorb map on the command line: its refusals, the partner list, and one
// whole map with partners.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "cli/CommandParts.hpp"
#include "cli/Partners.hpp"
#include "CliRun.hpp"
#include "forecast/Forecast.hpp"
#include "plan/PlanRun.hpp"
#include "support/Csv.hpp"
#include "support/TempFolder.hpp"

namespace zorb::cli {
namespace {

using test::CliRun;
using test::runCli;

// 50 entries of every kind an operator keeps: blanks and CSV, LAT,LON
// both ways, comments, a header, repeats, a partner beyond reach and one
// at the own station's place (JO53IM).
std::string mixedList() {
    std::string text = "callsign,locator\n# regular partners\n\n";
    const char* const lines[] = {
        "DL1ABC JO40AB",      "dk2xy,JO31",           "SM5AAA JO89   # Stockholm", "OH1ZZ\tKP11",
        "G4ABC IO91WM",       "F6XYZ,JN18",           "EA3QQ 41.40,2.20",          "I2ABC,\"45.46,9.19\"",
        "OK1AB,50.08,14.42",  "SP5XY KO02",           "HA5AB JN97",                "YU1AA KN04",
        "LY2AB KO24",         "ES1AB KO29",           "UA3AB KO85",                "LA1AB JP99",
        "OZ1AB JO65",         "PA3AB JO22",           "ON4AB JO20",                "HB9AB JN47",
        "OE1AB JN88",         "S51AB JN76",           "9A1AB JN85",                "YO3AB KN34",
        "LZ1AB KN22",         "SV1AB KM18",           "CT1AB IM58",                "EI2AB IO63",
        "GM4AB IO85",         "TF3AB HP94",           "W1AW FN31",                 "DL0SAME JO53IM",
        "DL1ABC JO40AB",      "DL1ABC/P JN59",        "DL1ABC JN49",               "OH2AB KP20",
        "SM7AB JO65",         "LA9AB JO59",           "DJ5AB JO62",                "DG1AB JO50",
        "DF2AB JN48",         "DB3AB JO44",           "DC4AB JO64",                "DD5AB 53.5,10.0",
        "DO6AB JO42",         "DH7AB JO51",           "DM8AB JO60",                "DR9AB JO73",
        "DQ0AB JO74",         "DP1AB JO43",
    };
    for (const char* line : lines) text += std::string(line) + "\n";
    return text;
}

TEST(MapCliTest, PartnerListOfFiftyMixedEntries) {
    std::istringstream in(mixedList());
    const std::vector<Partner> partners = readPartners(in, "partners.txt", 0);
    // 50 entries, one repeat of DL1ABC at the same place; its other places
    // stay partners of their own.
    ASSERT_EQ(partners.size(), 49u);
    EXPECT_EQ(partners[1].callsign, "DK2XY");
    EXPECT_EQ(partners[1].place.text, "JO31");
    EXPECT_EQ(partners[2].line, 6);
    EXPECT_EQ(partners[6].place.text, "41.40,2.20");
    EXPECT_EQ(partners[7].place.text, "45.46,9.19");
    EXPECT_EQ(partners[8].place.text, "50.08,14.42");
    int dl1abc = 0;
    for (const Partner& p : partners) dl1abc += p.callsign == "DL1ABC";
    EXPECT_EQ(dl1abc, 2);

    // Any malformed line refuses the list, naming its number and its text
    // escaped; the 50 good entries around it change nothing in that.
    const struct {
        const char* line;
        const char* says;
    } bad[] = {
        {"DL1ABC", "a line holds a callsign and a locator"},
        {"DL1ABC JO53 extra", "a line holds a callsign and a locator"},
        {"DL1ABC,JO53,JO54", "a line holds a callsign and a locator"},
        {"DL1ABC JZ53", "position 2 must be a letter A to R"},
        {"DL1ABC 91.0,10.0", "latitude is outside"},
        {"ABC JO53", "the callsign 'ABC'"},
        {"DL1ABC \"JO53", "quote"},
        {"DL1\x1b[2J JO53", "'DL1\\x1B[2J JO53'"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.line);
        std::istringstream list(mixedList() + c.line + "\nZZ9ZZ JO53\n");
        try {
            (void)readPartners(list, "partners.txt", 0);
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& e) {
            EXPECT_NE(e.message.find("partner list 'partners.txt' line 54 "), std::string::npos) << e.message;
            EXPECT_NE(e.message.find(c.says), std::string::npos) << e.message;
            EXPECT_EQ(e.message.find('\n'), std::string::npos);
            EXPECT_EQ(e.message.find('\x1b'), std::string::npos);
        }
    }
}

TEST(MapCliTest, PartnerListLimits) {
    std::string lines;
    for (int i = 0; i < kMaxPartnerLines; ++i) lines += "DL1ABC JO40AB\n";
    std::istringstream full(lines);
    EXPECT_EQ(readPartners(full, "p", 0).size(), 1u);
    std::istringstream tooLong(lines + "# one more\n");
    EXPECT_THROW((void)readPartners(tooLong, "p", 0), UsageError);
    std::istringstream empty("# nobody\n\n");
    EXPECT_THROW((void)readPartners(empty, "p", 0), UsageError);
    std::istringstream wide("DL1ABC " + std::string(300, 'x') + "\n");
    EXPECT_THROW((void)readPartners(wide, "p", 0), UsageError);
    // A byte-order mark and CR LF line ends, as an editor on another system
    // leaves them.
    std::istringstream marked("\xEF\xBB\xBF" "DL1ABC JO40AB\r\nG4ABC,IO91WM\r\n");
    EXPECT_EQ(readPartners(marked, "p", 0).size(), 2u);
    // An endless line (a device) is refused at its limit, not read whole.
    EXPECT_THROW((void)readPartnersFile("/dev/zero", 0), UsageError);
}

// Each refusal: one line, exit 2, nothing on standard output.
TEST(MapCliTest, RefusesBadInputWithOneLine) {
    const std::vector<std::vector<std::string>> cases = {
        {"--own", "JO53IM", "--at", "1899-12-31T23:00"},
        {"--own", "JO53IM", "--at", "2101-01-01T00:00"},
        {"--own", "JO53IM", "--at", "2026-12-14 02:00"},
        {"--own", "JO53IM", "--at", "2026-12-14T24:00"},
        {"--own", "JO53IM", "--at", "2026-02-30T02:00"},
        {"--own", "JO53IM", "--format", "bmp"},
        {"--own", "JO53IM", "--output", "no-such-folder/map.svg"},
        {"--own", "JO53IM", "--output", "."},
        {"--own", "JO53IM", "--output", "map.png", "--format", "pdf"},
        {"--own", "JO53IM", "--night", "--at", "2026-12-14T02:00"},
        {"--own", "JO53IM", "--date", "2026-12-13"},
        {"--own", "JO53IM", "--band", "144,50"},
        {"--own", "JO53IM", "--partners", "no-such-partners.txt"},
        {"--own", "JO53IM", "--partners", "."},
        {"--own", "XX99"},
        {"--at", "2026-12-14T02:00"},  // no USER.DAT, no --own
    };
    for (const auto& arguments : cases) {
        std::vector<std::string> a = {"map"};
        a.insert(a.end(), arguments.begin(), arguments.end());
        const CliRun run = runCli(a);
        SCOPED_TRACE(run.err);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.out.empty());
        ASSERT_FALSE(run.err.empty());
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1);
        EXPECT_EQ(run.err.rfind("zorb: ", 0), 0u);
    }
}

// The link options as zorb forecast and zorb sked take them: the same
// ranges, messages and exit 2. An accepted set passes on to the next check,
// the missing partner list, so no map is computed here.
TEST(MapCliTest, LinkOptionsAcceptedAndRefused) {
    test::TempFolder folder;
    const std::string calibration = "format: zorb calibration 1\nmodel: " + std::string(forecast::kForecastModelVersion) +
                                    "\nband_mhz: 144.000\nreceiving_side_db: -6.50\nuncertainty_db: 0.30\n";
    const std::string cal = folder.file("own.cal").string(), old = folder.file("old.cal").string();
    ASSERT_TRUE(test::writeFile(cal, calibration));
    ASSERT_TRUE(test::writeFile(old, std::regex_replace(calibration, std::regex("model: [^\n]*"), "model: zorb forecast model 4")));
    const std::string accepted = "partner list 'no-such-partners.txt' cannot be opened";
    const struct {
        std::vector<std::string> options;
        std::string message;
    } cases[] = {
        {{"--power", "1", "--gain", "-10", "--threshold", "-170", "--partner-power", "10000", "--partner-gain", "40"}, accepted},
        {{"--power", "10000", "--gain", "40", "--threshold", "-80"}, accepted},
        {{"--calibration", cal, "--partner-power", "1000", "--partner-gain", "20"}, accepted},
        {{"--calibration", cal, "--band", "144"}, accepted},
        {{"--power", "0.5"}, "power '0.5' is outside 1 to 10000 W"},
        {{"--power", "10001"}, "power '10001' is outside 1 to 10000 W"},
        {{"--gain", "41"}, "antenna gain '41' is outside -10 to 40 dBi"},
        {{"--threshold", "-79"}, "threshold '-79' is outside -170 to -80 dBm"},
        {{"--partner-power", "1e3"}, "partner's power '1e3' is not a number"},
        {{"--partner-gain", "nan"}, "partner's antenna gain 'nan' is not a number"},
        {{"--power", "100", "--power", "200"}, "option '--power' is given twice"},
        {{"--calibration", "no-such.cal"}, "the calibration file 'no-such.cal' cannot be opened"},
        {{"--calibration", cal, "--gain", "8"}, "--calibration gives the own receiving side; leave out --gain"},
        {{"--calibration", cal, "--threshold", "-120"}, "--calibration gives the own receiving side; leave out --threshold"},
        {{"--calibration", cal, "--band", "50"},
         "the calibration file '" + cal + "' is for 144.000 MHz, not 50.000 MHz; give --band 144.000 or calibrate for that band"},
        {{"--calibration", old},
         "the calibration file '" + old + "' was fitted under another model ('zorb forecast model 4'); run zorb calibrate again"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> a = {"map", "--own", "JO53IM", "--at", "2026-12-14T02:00", "--partners", "no-such-partners.txt"};
        a.insert(a.end(), c.options.begin(), c.options.end());
        const CliRun run = runCli(a);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_EQ(run.err.rfind("zorb: " + c.message, 0), 0u) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
}

#if defined(__SANITIZE_ADDRESS__)
#define ZORB_WHOLE_MAP(name) DISABLED_##name
#else
#define ZORB_WHOLE_MAP(name) name
#endif

// A whole map (about 1200 tables, seconds on all cores; left to the
// ordinary build): the rose within 80 columns and the partners ranked.
TEST(MapCliTest, ZORB_WHOLE_MAP(RoseAndRankedPartners)) {
    const std::string file = "map_cli_test_partners.txt";
    {
        std::ofstream out(file);
        out << "G4ABC IO91WM\nW1AW FN31\nDL0SAME JO53IM\nOK1AB,50.08,14.42\nEA3QQ 41.40,2.20\n";
    }
    const CliRun run = runCli({"map", "--own", "JO53IM", "--at", "2026-12-14T02:00", "--partners", file});
    std::remove(file.c_str());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = run.outLines();
    std::size_t rank = 0;
    std::vector<std::string> order;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(test::columnsOf(lines[i]), 80u) << lines[i];
        if (lines[i].rfind("Rank", 0) == 0) rank = i;
    }
    ASSERT_GT(rank, 0u);
    // 16 sector rows of the rose.
    int sectors = 0;
    for (const std::string& l : lines)
        for (const char* s : {"N ", "NNE", "NE ", "ENE", "E ", "ESE", "SE ", "SSE", "S ", "SSW", "SW ", "WSW", "W ", "WNW",
                              "NW ", "NNW"})
            if (l.rfind(s, 0) == 0) ++sectors;
    EXPECT_EQ(sectors, 16);
    for (std::size_t i = rank + 1; i < rank + 6; ++i) order.push_back(lines[i]);
    // The three within reach by level, then beyond reach (D) and the own
    // place, each with its reason.
    EXPECT_NE(order[3].find("W1AW"), std::string::npos);
    EXPECT_NE(order[3].find(" D"), std::string::npos);
    EXPECT_NE(order[4].find("DL0SAME"), std::string::npos);
    EXPECT_NE(order[4].find("same place"), std::string::npos);
    double previous = 1e9;
    for (int i = 0; i < 3; ++i) {
        std::istringstream row(order[static_cast<std::size_t>(i)].substr(44));
        double level = 0;
        ASSERT_TRUE(row >> level) << order[static_cast<std::size_t>(i)];
        EXPECT_LE(level, previous);
        previous = level;
    }
}

// A night in Berlin's winter time: one map per full UTC hour from 11:00Z to
// 10:00Z (12:00 to 11:00 local), and each partner's best window of the
// night on a full hour, or none with its reason.
TEST(MapCliTest, ZORB_WHOLE_MAP(NightOfHourlyMapsInCsv)) {
    const test::ScopedTimeZone zone("Europe/Berlin");
    const std::string file = "map_cli_test_night.txt";
    {
        std::ofstream out(file);
        out << "OK1AB,50.08,14.42\nW1AW FN31\n";
    }
    const CliRun run = runCli({"map", "--own", "JO53IM", "--night", "--date", "2026-12-13", "--partners", file,
                               "--format", "csv"});
    std::remove(file.c_str());
    ASSERT_EQ(run.status, 0) << run.err;
    std::set<std::string> hours;
    std::size_t grid = 0;
    std::vector<std::string> partners;
    for (const std::string& line : run.outLines()) {
        if (line.find(",grid,,") != std::string::npos) {
            ++grid;
            const std::size_t at = line.find(",grid,,") + 7;
            hours.insert(line.substr(at, line.find(',', at) - at));
        }
        if (line.find(",partner,") != std::string::npos) partners.push_back(line);
    }
    ASSERT_EQ(hours.size(), 24u);
    EXPECT_EQ(*hours.begin(), "2026-12-13T11:00Z");
    EXPECT_EQ(*hours.rbegin(), "2026-12-14T10:00Z");
    EXPECT_EQ(grid % 24, 0u);
    ASSERT_EQ(partners.size(), 2u);
    // OK1AB's window starts on a full hour of the night; W1AW has none.
    const std::size_t at = partners[0].find(",OK1AB,") + 7;
    const std::string start = partners[0].substr(at, partners[0].find(',', at) - at);
    EXPECT_TRUE(start >= "2026-12-13T11:00Z" && start <= "2026-12-14T10:00Z") << start;
    EXPECT_EQ(start.substr(13), ":00Z");
    EXPECT_NE(partners[1].find(",W1AW,,"), std::string::npos) << partners[1];
    EXPECT_NE(partners[1].find("beyond_single_hop"), std::string::npos) << partners[1];
}

// With a link budget: every square and partner carries the budget and the
// own station's rate, and the partners rank by that rate. At the
// Quadrantids' maximum with 106 dB more than the standard station, the
// sporadic background (s 2.1) gains 10^5.8 and the Quadrantids (s 1.8)
// 10^4.3, so partners where the shower leads fall behind others of a lower
// level: a ranking by level would show it.
TEST(MapCliTest, ZORB_WHOLE_MAP(WithALinkBudgetPartnersRankByTheOwnRate)) {
    test::TempFolder folder;
    const std::string file = folder.file("partners.txt").string();
    ASSERT_TRUE(test::writeFile(file, mixedList()));
    const std::vector<std::string> link = {"--power", "10000", "--gain", "40", "--threshold", "-170"};
    std::vector<std::string> a = {"map", "--own", "JO53IM", "--at", "2026-01-03T05:00", "--partners", file, "--format", "csv"};
    a.insert(a.end(), link.begin(), link.end());
    const CliRun csv = runCli(a);
    ASSERT_EQ(csv.status, 0) << csv.err;
    std::vector<double> rates, levels;
    std::size_t grid = 0;
    for (const auto& r : test::csvRecords(csv.outLines())) {
        EXPECT_EQ(r.at("schema"), "2");
        EXPECT_EQ(r.at("own_power_w"), "10000.0");
        EXPECT_EQ(r.at("partner_gain_dbi"), "40.0");
        EXPECT_EQ(r.at("link_budget_db"), "105.98");
        if (r.at("kind") == "grid") {
            ++grid;
            // Poor and none stay on the standard level.
            if (r.at("level_db").empty()) {
                EXPECT_EQ(r.at("station_echoes_per_hour"), "0.0000");
            }
            continue;
        }
        if (r.at("level_db").empty()) continue;
        levels.push_back(std::stod(r.at("level_db")));
        rates.push_back(std::stod(r.at("station_echoes_per_hour")));
        // Each source gains 10^(10.6 (s - 1) / 2) for its s within 1.5 to 2.4.
        const double gain = rates.back() / std::pow(10.0, levels.back() / 10);
        EXPECT_GT(gain, std::pow(10.0, 10.598 * 0.25 * 0.999)) << r.at("callsign");
        EXPECT_LT(gain, std::pow(10.0, 10.598 * 0.7 * 1.001)) << r.at("callsign");
    }
    EXPECT_GT(grid, 1000u);
    ASSERT_GT(rates.size(), 20u);
    bool levelOrder = true;
    for (std::size_t i = 1; i < rates.size(); ++i) {
        EXPECT_GE(rates[i - 1], rates[i]) << i;
        levelOrder = levelOrder && levels[i - 1] >= levels[i];
    }
    EXPECT_FALSE(levelOrder) << "the budget should reorder some partners";

    a[a.size() - link.size() - 1] = "text";
    const CliRun text = runCli(a);
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("Link: each partner sends 10000 W into 40.0 dBi, JO53IM receives with 40.0 dBi\n"
                            "  above -170.0 dBm: 106.0 dB against the standard station."),
              std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Partners by echoes per hour at 2026-01-03T05:00Z:\n"
                            "Rank  Callsign     Place            km Brg  Echo/h    Side    Az  El  Why\n"),
              std::string::npos) << text.out;
    for (const std::string& l : text.outLines()) EXPECT_LE(test::columnsOf(l), 80u) << l;
}

}  // namespace
}  // namespace zorb::cli
