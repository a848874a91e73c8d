// zorb sked: who transmits first on north-south, east-west and diagonal
// paths in both regions, the sheet's periods, and its bad inputs.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "CliRun.hpp"
#include "cli/Sked.hpp"
#include "plan/PlanRun.hpp"

namespace zorb::test {
namespace {

// One row of the rule table: both positions as "lat,lon" text ready for the command line, the
// region given to --region, and whether the own station must come out first. The expected answer
// is the outcome of the rule itself, so a new row must be worked out from its bearing: north is
// true in region 1 and false in region 2.
struct FirstCase {
    const char* name;
    const char* own;
    const char* partner;
    int region;
    bool ownFirst;
};

// Bearings from the own station: north 0, south 180, east about 86 and
// west about 274 (on a parallel the great circle starts off the parallel
// toward the pole), south-east 145, north-east 30 and 60.
const FirstCase kFirstCases[] = {
    {"north, region 1", "45,10", "50,10", 1, true},
    {"south, region 1", "50,10", "45,10", 1, false},
    {"east, region 1", "50,0", "50,10", 1, false},
    {"west, region 1", "50,10", "50,0", 1, true},
    {"south-east, region 1", "50,10", "45,16", 1, false},
    {"north-east, mostly north, region 1", "45,10", "50,14", 1, true},
    {"north-east, mostly east, region 1", "45,10", "48,18", 1, false},
    {"south-west, mostly west, region 1", "50,10", "48,0", 1, true},
    {"north, region 2", "40,-90", "45,-90", 2, false},
    {"south, region 2", "45,-90", "40,-90", 2, true},
    {"east, region 2", "40,-100", "40,-90", 2, true},
    {"west, region 2", "40,-90", "40,-100", 2, false},
    {"south-east, region 2", "45,-100", "40,-94", 2, true},
    {"north-west, region 2", "40,-94", "45,-100", 2, false},
};

// Builds the argument list for one row. The date is fixed so that the sheet does not depend on the
// day the test runs, and the extra options go last, after the complete basic command.
std::vector<std::string> skedOf(const FirstCase& c, const std::vector<std::string>& more = {}) {
    std::vector<std::string> arguments = {"sked", "--own", c.own, "--partner", c.partner, "--region",
                                          std::to_string(c.region), "--date", "2026-03-20"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

TEST(SkedFirst, TheRegionsRuleOverEveryKindOfPath) {
    const ScopedTimeZone zone("UTC0");
    for (const FirstCase& c : kFirstCases) {
        const CliRun run = runCli(skedOf(c));
        ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
        // The third line of the sheet carries the own station's name in front of " (own)". Using
        // at(2) turns a sheet that is too short into a reported exception instead of a read past
        // the end.
        const std::string own = run.outLines().at(2).substr(0, run.outLines().at(2).find(" (own)"));
        // Both offsets are used twice: to cut out the name in front of the first marker, and as
        // the starting points of the period searches below.
        const std::size_t first = run.out.find(" transmits 1st, 3rd, 5th ...");
        const std::size_t second = run.out.find(" transmits 2nd, 4th, 6th ...");
        ASSERT_NE(first, std::string::npos) << c.name;
        ASSERT_NE(second, std::string::npos) << c.name;
        // The name runs from the last double space before the marker up to the marker. With "
        // JO53IM transmits 1st", the double space is at 0 and the marker at 8, so 8 - 0 - 2 = 6
        // characters are taken. A name containing single spaces would stay whole.
        const std::string firstName = run.out.substr(run.out.rfind("  ", first) + 2, first - run.out.rfind("  ", first) - 2);
        // Comparing the equality with the flag checks both outcomes: the own name must stand first
        // where the row says true, and must not where it says false.
        EXPECT_EQ(firstName == own, c.ownFirst) << c.name << "\n" << run.out;
        // The two stations never share a period.
        EXPECT_NE(run.out.find("seconds 00-30 of every minute", first), std::string::npos) << c.name;
        // Searching from the second marker means that a 30-60 text further up the sheet cannot
        // satisfy this check.
        EXPECT_NE(run.out.find("seconds 30-60 of every minute", second), std::string::npos) << c.name;
        EXPECT_NE(run.out.find("Rule: IARU Region " + std::to_string(c.region)), std::string::npos) << c.name;
        // --first turns it round and says so.
        const CliRun turned = runCli(skedOf(c, {"--first", c.ownFirst ? "partner" : "own", "--format", "csv"}));
        ASSERT_EQ(turned.status, 0) << turned.err;
        // The option names the station that the rule would have put second. For a row with
        // ownFirst true the command gets --first partner, so the CSV must show partner together
        // with the reason "agreed with --first".
        EXPECT_NE(turned.out.find(c.ownFirst ? ",partner,agreed with --first" : ",own,agreed with --first"),
                  std::string::npos)
            << c.name << "\n" << turned.out;
    }
}

TEST(SkedFirst, TheExactDiagonalsAndTheDefaultRegion) {
    // Makes a path whose back bearing is exactly opposite, so the bearing under test is the only
    // thing that can decide. The sum is not reduced to below 360: a bearing of 225 gives 405 for
    // the partner.
    const auto pathAt = [](double bearing) {
        forecast::Path p;
        p.azimuthFromOwnDeg = bearing;
        p.azimuthFromPartnerDeg = bearing + 180.0;
        return p;
    };
    // In region 1 the own station is first from just above 225, through north, up to and including
    // 45. Only one end of that half circle belongs to it, so the exact diagonal still separates
    // the two stations: 45 gives true and its opposite, 225, gives false.
    struct Case {
        double bearing;
        bool ownFirst;
    } cases[] = {{0, true}, {44.9, true}, {45, true}, {45.1, false}, {135, false}, {224.9, false},
                 {225, false}, {225.1, true}, {315, true}, {359.9, true}};
    for (const Case& c : cases)
        EXPECT_EQ(cli::firstPeriod(pathAt(c.bearing), 1, std::nullopt, "A", "B").ownFirst, c.ownFirst) << c.bearing;
    // The two locators in the Americas, near 40 N 76 W and 24 S 48 W, give region 2. PM95 is in
    // Japan, which is in neither Region 1 nor Region 2 of the IARU, and 1 is expected there;
    // --region itself accepts only 1 and 2.
    EXPECT_EQ(cli::defaultRegion(forecast::stationFromLocator("FN20")), 2);
    EXPECT_EQ(cli::defaultRegion(forecast::stationFromLocator("GG66")), 2);
    EXPECT_EQ(cli::defaultRegion(forecast::stationFromLocator("JO53")), 1);
    EXPECT_EQ(cli::defaultRegion(forecast::stationFromLocator("PM95")), 1);
}

// The sheet made at either end must give the two stations opposite periods,
// also where the back bearing is far from the bearing + 180 and the
// diagonal lies between them.
TEST(SkedFirst, BothEndsAlwaysGetOppositePeriods) {
    struct End {
        double lat, lon;
    };
    struct Case {
        End a, b;
        int region;
    } cases[] = {
        {{50.5, 9.0}, {57.0, 20.0}, 1},  // 40.7 out, 229.6 back
        {{50.5, 9.0}, {56.5, 20.5}, 1},  // 44.3 out, 233.6 back
        {{60.0, 0.0}, {66.0, 17.0}, 1},  // far north, strong convergence
        {{-40.0, 10.0}, {-46.0, 18.0}, 1},
        {{40.0, -90.0}, {45.0, -84.0}, 2},
        {{40.0, -90.0}, {45.0, -90.0}, 2},
    };
    // The hand-picked pairs go into a vector so that the rows of the rule table and the generated
    // paths can be added and pass through the same check.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    for (const FirstCase& c : kFirstCases) {
        double a[2], b[2];
        // Both numbers must be read before the arrays are used, since they start uninitialised;
        // the assertion ends the test otherwise.
        ASSERT_EQ(std::sscanf(c.own, "%lf,%lf", &a[0], &a[1]), 2);
        ASSERT_EQ(std::sscanf(c.partner, "%lf,%lf", &b[0], &b[1]), 2);
        all.push_back({{a[0], a[1]}, {b[0], b[1]}, c.region});
    }
    // Paths whose mean bearing passes close by the exact diagonals.
    for (const double dLon : {9.8, 10.0, 10.2, 10.4}) all.push_back({{50.0, 10.0}, {56.0, 10.0 + dLon}, 1});
    for (const Case& c : all) {
        const auto own = forecast::stationFromLatLon(c.a.lat, c.a.lon);
        const auto partner = forecast::stationFromLatLon(c.b.lat, c.b.lon);
        // Each end works out the sheet with itself as the own station, so exactly one of the two
        // answers may be true. Judging by each end's own bearing alone would break this: for the
        // first pair 40.7 is below 45 and 229.6 is above 225, so both stations would transmit
        // first.
        const bool here = cli::firstPeriod(forecast::makePath(own, partner), c.region, std::nullopt, "A", "B").ownFirst;
        const bool there = cli::firstPeriod(forecast::makePath(partner, own), c.region, std::nullopt, "B", "A").ownFirst;
        EXPECT_NE(here, there) << c.a.lat << "," << c.a.lon << " - " << c.b.lat << "," << c.b.lon << " region "
                               << c.region;
    }
    // The review's pair through the command: one sheet says own, the other partner.
    const ScopedTimeZone zone("UTC0");
    // Returns the first three letters of the JSON value, "own" or "par" for partner. The 37 is the
    // length of the searched text and must change with it. A missing key gives an empty string,
    // which fails the comparison below. The status uses EXPECT because gtest's ASSERT macros
    // cannot be used in a function that returns a value.
    const auto firstOf = [](const char* own, const char* partner) {
        const CliRun run = runCli({"sked", "--own", own, "--partner", partner, "--region", "1", "--date",
                                   "2026-03-20", "--format", "json"});
        EXPECT_EQ(run.status, 0) << run.err;
        const std::size_t at = run.out.find("\"periods\": {\"seconds\": 30, \"first\": \"");
        return at == std::string::npos ? std::string() : run.out.substr(at + 37, 3);
    };
    const std::string one = firstOf("50.5,9.0", "57.0,20.0"), other = firstOf("57.0,20.0", "50.5,9.0");
    // Either order passes, because only the opposition of the two sheets matters here; which
    // station the rule prefers is tested above.
    EXPECT_TRUE((one == "own" && other == "par") || (one == "par" && other == "own")) << one << " " << other;
}

// A station's turn comes round every two periods. At 150 seconds that is every 300, so the odd
// turns start at 00:00, 05:00 and 10:00 and each lasts until 02:30 later. Lengths below a minute
// are written as seconds of the minute. At 900 seconds only two turns fit in the hour and both are
// listed, while longer series stop after three with "...".
TEST(SkedPeriods, EachStationHasEveryOtherPeriodFromTheFullHour) {
    struct Case {
        int seconds;
        const char* first;
        const char* second;
    } cases[] = {
        {15, "seconds 00-15, 30-45 of every minute", "seconds 15-30, 45-60 of every minute"},
        {30, "seconds 00-30 of every minute", "seconds 30-60 of every minute"},
        {60, "minutes 00:00-01:00, 02:00-03:00, 04:00-05:00 ... (every 02:00) of every hour",
         "minutes 01:00-02:00, 03:00-04:00, 05:00-06:00 ... (every 02:00) of every hour"},
        {150, "minutes 00:00-02:30, 05:00-07:30, 10:00-12:30 ... (every 05:00) of every hour",
         "minutes 02:30-05:00, 07:30-10:00, 12:30-15:00 ... (every 05:00) of every hour"},
        {900, "minutes 00:00-15:00, 30:00-45:00 of every hour", "minutes 15:00-30:00, 45:00-60:00 of every hour"},
    };
    for (const Case& c : cases) {
        // The flag selects the odd periods (1st, 3rd, 5th) when true and the even ones when false.
        EXPECT_EQ(cli::periodText(c.seconds, true), c.first);
        EXPECT_EQ(cli::periodText(c.seconds, false), c.second);
    }
}

TEST(SkedSheet, WindowsOfTheNightInBothLocalTimesWithinEightyColumns) {
    // In December this zone is one hour ahead of UTC, so the night from noon to noon local must
    // appear as 11:00Z to 11:00Z.
    const ScopedTimeZone zone("Europe/Berlin");
    const CliRun run = runCli({"sked", "--own", "JO53IM", "--partner", "IO91", "--date", "2026-12-13", "--hours", "2",
                               "--partner-tz", "Europe/London"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Night: 2026-12-13 12:00 to 2026-12-14 12:00 local at JO53IM (TZ Europe/Berlin)"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("2026-12-13T11:00Z to 2026-12-14T11:00Z"), std::string::npos);
    int skeds = 0;
    const auto lines = run.outLines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(columnsOf(lines[i]), 80u) << lines[i];
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test. The two lines after a match hold the own and the partner's local times.
        if (lines[i].rfind("Sked ", 0) != 0) continue;
        ++skeds;
        // Two hours from a full hour; the own line in CET, the partner's in GMT.
        const std::string utc = lines[i].substr(lines[i].find("UTC") - 12, 11);
        // The text cut out is "HH:MM-HH:MM", 11 characters ending one space before "UTC": the
        // start hour is at 0, the end hour at 6, and both minute fields must be 00.
        EXPECT_EQ(utc.substr(2, 4), ":00-") << lines[i];
        EXPECT_EQ(utc.substr(8, 3), ":00") << lines[i];
        // Adding 24 before the remainder handles windows across midnight: 23:00-01:00 gives 1 - 23
        // + 24 = 2, and 22:00-24:00 gives 26 % 24 = 2.
        EXPECT_EQ((std::stoi(utc.substr(6, 2)) - std::stoi(utc.substr(0, 2)) + 24) % 24, 2) << lines[i];
        EXPECT_NE(lines[i + 1].find(" CET "), std::string::npos) << lines[i + 1];
        EXPECT_NE(lines[i + 2].find(" GMT "), std::string::npos) << lines[i + 2];
        EXPECT_NE(lines[i + 1].find("point"), std::string::npos);
    }
    // Without a lower bound the loop could pass without having checked a single window.
    EXPECT_GE(skeds, 1);
    EXPECT_LE(skeds, 3);
    const CliRun json = runCli({"sked", "--own", "JO53IM", "--partner", "IO91", "--date", "2026-12-13", "--format",
                                "json", "--partner-tz", "Europe/London"});
    EXPECT_NE(json.out.find("\"periods\": {\"seconds\": 30, \"first\": \"own\", \"ownPeriods\": \"odd\", "
                            "\"partnerPeriods\": \"even\""),
              std::string::npos)
        << json.out;
    // The date is cut short on purpose, since the night covers both the 13th and the 14th.
    EXPECT_NE(json.out.find("\"partnerLocal\": [\"2026-12-1"), std::string::npos);
}

// Without --partner-tz the partner's hours are in UTC, and a window up to
// midnight ends at 24:00 there as in the window's header.
TEST(SkedSheet, APartnerInUtcEndsAtTwentyFour) {
    // Noon in Dhaka is 06:00 UTC, so midnight UTC falls inside the night and a window can end
    // exactly on it.
    const ScopedTimeZone zone("Asia/Dhaka");
    const CliRun run = runCli({"sked", "--own", "23.7,90.4", "--partner", "27.7,85.3", "--date", "2026-08-12"});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_NE(run.out.find("23:00-24:00 UTC, "), std::string::npos) << run.out;
    // The check before this one finds the window's header, this one the partner's line. The last
    // one rules out the other spelling of midnight anywhere on the sheet.
    EXPECT_NE(run.out.find("23:00-24:00 UTC      point"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("-00:00 UTC"), std::string::npos) << run.out;
}

// A path beyond one hop has no window, and the sheet says why.
TEST(SkedSheet, NoWindowBeyondOneHop) {
    const ScopedTimeZone zone("UTC0");
    const CliRun run = runCli({"sked", "--own", "JO53IM", "--partner", "FN20", "--date", "2026-01-04"});
    // A night without a window is a valid result, so the status stays 0.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("No window tonight"), std::string::npos);
    EXPECT_NE(run.out.find("(mostly: path beyond the single-hop limit)"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Sked 1"), std::string::npos);
    const CliRun csv = runCli({"sked", "--own", "JO53IM", "--partner", "FN20", "--date", "2026-01-04", "--format", "csv"});
    // The header and one row are written even without a window. The size is asserted because both
    // lines are indexed next.
    ASSERT_EQ(csv.outLines().size(), 2u) << csv.out;
    // Schema 2 puts the link budget's columns after the reason.
    EXPECT_NE(csv.outLines()[0].find(",undecided,no_window_reason,own_power_w,"), std::string::npos);
    EXPECT_NE(csv.outLines()[1].find(",odd,even,,beyond_single_hop,400.0,"), std::string::npos) << csv.out;
    // The window columns stay empty, while the period columns are still filled: who transmits
    // first depends on the path and not on there being a window.
    EXPECT_NE(csv.outLines()[1].find(",,,,,,,,,,,,,,,,,,,,odd,even,,"), std::string::npos) << csv.out;
    const CliRun json = runCli({"sked", "--own", "JO53IM", "--partner", "FN20", "--date", "2026-01-04", "--format", "json"});
    EXPECT_NE(json.out.find("\"windows\": [],\n  \"noWindowReason\": \"beyond_single_hop\"\n}"), std::string::npos)
        << json.out;
    // With windows the reason is null.
    const CliRun some = runCli({"sked", "--own", "JO53IM", "--partner", "IO91", "--date", "2026-12-13", "--format", "json"});
    EXPECT_NE(some.out.find("\"noWindowReason\": null"), std::string::npos) << some.out;
}

TEST(SkedErrors, EveryBadInputIsOneLineAndStatusTwo) {
    const ScopedTimeZone zone("UTC0");
    const std::vector<std::string> base = {"sked", "--own", "JO53IM", "--partner", "JN11CJ"};
    // Appends the options under test to a complete, valid command, so that the added option is the
    // only thing wrong with it.
    const auto with = [&](const std::vector<std::string>& more) {
        std::vector<std::string> a = base;
        a.insert(a.end(), more.begin(), more.end());
        return a;
    };
    // Each entry pairs a command with words its message must contain. A period of 7 is within the
    // range but does not divide 1800. 1000 fails both conditions, and the range is the one
    // expected in the message. The time zone entries cover an unknown name, a name with ".." and
    // an absolute path, each with its own wording.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"sked", "--own", "JO53IM"}, "give the partner's locator"},
        {with({"--band", "50,144"}), "one band"},
        {with({"--hours", "3"}), "outside 1 to 2 hours"},
        {with({"--period", "7"}), "divide 1800"},
        {with({"--period", "1000"}), "outside 5 to 900 seconds"},
        {with({"--region", "3"}), "neither 1 nor 2"},
        {with({"--first", "me"}), "neither own nor partner"},
        {with({"--partner-tz", "Mars/Olympus"}), "partner's time zone 'Mars/Olympus' is neither"},
        {with({"--partner-tz", "../../etc/passwd"}), "contains \"..\""},
        {with({"--partner-tz", "/usr/share/zoneinfo/UTC"}), "is a file path"},
        {with({"--step", "10"}), "unrecognized option '--step'"},
        {with({"--date", "2026-13-01"}), "does not exist"},
    };
    for (const auto& [arguments, words] : cases) {
        const CliRun run = runCli(arguments);
        EXPECT_EQ(run.status, 2) << words;
        // Nothing may reach standard output on an error, so a program reading the sheet never gets
        // part of one.
        EXPECT_EQ(run.out, "") << words;
        // Exactly one newline means a single line that is also terminated.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(words), std::string::npos) << words << " | " << run.err;
    }
}

}  // namespace
}  // namespace zorb::test
