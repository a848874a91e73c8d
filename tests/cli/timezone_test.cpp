// TZ and --partner-tz: names of the time-zone database and POSIX rules are
// taken, anything the C library would silently read as UTC is refused.
#include <gtest/gtest.h>

#include "CliRun.hpp"
#include "cli/TimeZone.hpp"
#include "plan/PlanRun.hpp"

namespace zorb::test {
namespace {

// Checks how the time-zone code judges TZ values, converts between instants and wall clocks, and
// reports zones to the user. The tests go from the bare verdict of zoneProblem, through
// conversions with an explicit zone, to whole forecast and sked runs that take their zone from TZ.
// ScopedTimeZone sets TZ before each conversion or run that depends on it, so the results do not
// hang on the machine's own zone.
TEST(ZoneNames, DatabaseNamesAndPosixRulesPassTricksAndUnknownsDoNot) {
    for (const char* good : {"Europe/Berlin", "America/New_York", "UTC", ":Europe/Berlin", "UTC0", "EST5EDT",
                             "CET-1CEST,M3.5.0,M10.5.0/3", "<+0530>-5:30", "NZST-12NZDT,M9.5.0,M4.1.0/3", ""})
        EXPECT_EQ(cli::zoneProblem(good), std::nullopt) << good;
    // Each entry fails for its own reason: "Europe" is a folder of the database, M13 is no month,
    // 25 hours exceed the POSIX limit of 24, "AB1" has fewer than three letters, and
    // "CET-1CEST,M3.5.0" says when summer time starts but not when it ends.
    for (const char* bad : {"Mars/Olympus", "Europe/Berlim", "FOO", "../zoneinfo/UTC", "Europe/../UTC", "/etc/localtime",
                            "Europe//Berlin", "CET-1CEST,M13.5.0,M10.5.0", "UTC25", "AB1", "Europe", "CET-1CEST,M3.5.0",
                            "right/Europe/Berlin", ":right/UTC"})
        EXPECT_NE(cli::zoneProblem(bad), std::nullopt) << bad;
}

// The wall clock of one instant in two zones, and the process's TZ as it was.
TEST(ZoneClocks, LocalTimesFollowTheZoneAndLeaveTzAlone) {
    const ScopedTimeZone zone("UTC0");
    const auto winter = std::chrono::sys_days{std::chrono::year{2026} / 1 / 4} + std::chrono::hours{7};
    const auto summer = std::chrono::sys_days{std::chrono::year{2026} / 7 / 4} + std::chrono::hours{7};
    const auto berlin = cli::wallClocks(std::string("Europe/Berlin"), {winter, summer});
    EXPECT_EQ(berlin[0].hour, 8);
    EXPECT_EQ(berlin[0].abbreviation, "CET");
    EXPECT_EQ(berlin[1].hour, 9);
    EXPECT_EQ(berlin[1].offsetMinutes, 120);
    // POSIX offsets count westward as positive, so EST5EDT is five hours behind UTC: 07:00 becomes
    // 02:00 and the offset is -300 minutes.
    const auto rule = cli::wallClocks(std::string("EST5EDT"), {winter});
    EXPECT_EQ(rule[0].hour, 2);
    EXPECT_EQ(rule[0].offsetMinutes, -300);
    // The calls above asked for other zones, so a TZ left switched would show here.
    EXPECT_STREQ(std::getenv("TZ"), "UTC0");
    // What the records name as the zone: TZ as given, or the system's zone
    // with the offset it had.
    EXPECT_EQ(cli::effectiveZone(std::string("Europe/Berlin"), berlin[0]), "Europe/Berlin");
    EXPECT_EQ(cli::effectiveZone(std::nullopt, berlin[1]), "system zone, CEST +02:00");
    EXPECT_EQ(cli::effectiveZone(std::nullopt, rule[0]), "system zone, EST -05:00");
    // The way back, from wall clock to instant: 12:00 at +05:30 is 06:30 UTC.
    const auto noon = cli::instantOfWallClock(std::string("Asia/Kolkata"), {2026, 1, 4}, 12, 0);
    EXPECT_EQ(noon, std::chrono::sys_days{std::chrono::year{2026} / 1 / 4} + std::chrono::hours{6} +
                        std::chrono::minutes{30});
    EXPECT_STREQ(std::getenv("TZ"), "UTC0");
}

TEST(ZoneCommands, TwoGoodTzValuesAndAnUnknownOne) {
    const std::vector<std::string> arguments = {"forecast", "--own", "JO53IM", "--partner", "JN11CJ", "--date",
                                                "2026-01-04", "--step", "60"};
    {
        const ScopedTimeZone zone("America/New_York");
        const CliRun run = runCli(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        // The leading line break ties the match to the start of a row: 07:00 UTC, then 02:00
        // local.
        EXPECT_NE(run.out.find("\n07:00 02:00 "), std::string::npos);
        EXPECT_NE(run.out.find("Local time: TZ America/New_York, EST -05:00"), std::string::npos);
    }
    {
        const ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
        const CliRun run = runCli(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        // January lies outside the rule's March to October summer time, so CET-1 alone applies:
        // 07:00 plus one hour.
        EXPECT_NE(run.out.find("\n07:00 08:00 "), std::string::npos);
    }
    for (const char* unknown : {"Europe/Berlim", "Nowhere"}) {
        const ScopedTimeZone zone(unknown);
        for (const char* command : {"forecast", "sked"}) {
            std::vector<std::string> a = {command, "--own", "JO53IM", "--partner", "JN11CJ"};
            const CliRun run = runCli(a);
            EXPECT_EQ(run.status, 2) << unknown;
            // Refusal comes before any output, so no half-written table precedes the error.
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, "zorb: TZ '" + std::string(unknown) +
                                   "' is neither a name of the time-zone database (/usr/share/zoneinfo) nor a POSIX "
                                   "rule such as UTC0 or CET-1CEST,M3.5.0,M10.5.0/3\n");
        }
    }
}

}  // namespace
}  // namespace zorb::test
