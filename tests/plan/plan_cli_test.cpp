// The command line: help, version, unknown options, and every refusal of
// bad input (exit status 2, one line on stderr, nothing on stdout).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <unistd.h>

#include "PlanRun.hpp"
#include "base/PackageVersion.hpp"
#include "base/VisibleText.hpp"
#include "support/TempFolder.hpp"

namespace zorb::test {
namespace {

// The status is an optional: no value means the command line did not take the call, which is
// different from status 0, a run that it finished itself. Both streams must stay empty, so that
// nothing is printed ahead of the interactive program.
TEST(PlanCommandLine, NoArgumentsLeaveItToTheInteractiveProgram) {
    const PlanRun run = runZorb({});
    EXPECT_FALSE(run.status.has_value());
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

TEST(PlanCommandLine, HelpGoesToStdoutAndSucceeds) {
    // The first list names its type because the element type of the range is deduced from it; the
    // bare braces after it have no type of their own and convert to it. The last case lacks an own
    // locator and a shower, yet must succeed: --help wins over whatever else the command would
    // still need.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help"}, {"plan", "--help"}, {"plan", "--partner", "KP20AA", "--help"}}) {
        const PlanRun run = runZorb(arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        // rfind with position 0 can match only at the very start, so a result of 0 means the line
        // begins with this text. at(0) throws on empty output, which fails the test instead of
        // reading past the end.
        EXPECT_EQ(run.outLines().at(0).rfind("Usage: zorb", 0), 0u);
        EXPECT_NE(run.out.find("--partner LOC"), std::string::npos);
        // The hour-strip buckets are told where the strip is explained.
        EXPECT_NE(run.out.find("\" \" 0, \"░\" 1-24, \"▒\" 25-49, \"▓\" 50-74, \"█\" 75-100"), std::string::npos);
        // Within a terminal's 80 columns, the synopsis included.
        for (const std::string& line : run.outLines()) {
            std::size_t columns = 0;
            // Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and
            // are skipped. The shade "░" is E2 96 91 and so adds 1 + 0 + 0 = 1. This takes each
            // code point as one column wide.
            for (const unsigned char c : line) columns += (c & 0xC0) != 0x80;
            EXPECT_LE(columns, 80u) << line;
        }
    }
}

TEST(PlanCommandLine, VersionNamesTheReleaseAndTheWarranty) {
    const PlanRun run = runZorb({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const auto lines = run.outLines();
    // Fatal, because lines[0] is read below and would not exist if nothing had been printed.
    ASSERT_GE(lines.size(), 2u);
    // The release with the commit's UTC date and hash, or the bare release
    // for a tree without its history; the build's own value either way.
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(zorb 1\.44(\+git20[0-9]{6}\.[0-9a-f]{7})?)"))) << lines[0];
    EXPECT_EQ(lines[0], std::string("zorb ") + packageVersion());
    EXPECT_NE(run.out.find("NO WARRANTY"), std::string::npos);
}

TEST(PlanCommandLine, UnknownOptionsAndCommandsPointToHelp) {
    struct Case {
        std::vector<std::string> arguments;
        std::string firstLine;
    };
    // The two plan cases with a trailing fault give no own locator, and the default settings file
    // is one that should not exist. Still the stray option or argument is what gets reported, so
    // the arguments are checked before a locator is looked for.
    const Case cases[] = {
        {{"--x"}, "zorb: unrecognized option '--x'"},
        {{"-v"}, "zorb: unrecognized option '-v'"},
        {{"planner"}, "zorb: unknown command 'planner'"},
        {{"plan", "--partner", "KP20AA", "--shower", "1", "--colour"}, "zorb: unrecognized option '--colour'"},
        {{"plan", "--partner", "KP20AA", "--shower", "1", "extra"}, "zorb: unexpected argument 'extra'"},
    };
    for (const Case& c : cases) {
        const PlanRun run = runZorb(c.arguments);
        EXPECT_EQ(run.status, 2) << c.firstLine;
        EXPECT_EQ(run.out, "");
        // Compared as a whole, so a third line or a changed word fails. These refusals have two
        // lines, the fault and the pointer to help, whereas bad values are refused with one line
        // only.
        EXPECT_EQ(run.errLines(), (std::vector<std::string>{c.firstLine, "Try 'zorb --help' for more information."}));
    }
}

// Each case is matched by fragments, not by its full sentence, so the wording may change as long
// as the line still names the value at fault and the accepted range or form.
TEST(PlanCommandLine, BadInputIsRefusedWithOneLine) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> words;  // all of them in the one line
    };
    // Valid except that it selects neither a shower nor a month. Used bare in the table, it must
    // be refused with both options named.
    const std::vector<std::string> ok = {"plan", "--own", "JO40AB", "--partner", "KP20AA"};
    // Appends the options under test to a base command. An empty base stands for ok:
    // with({"--shower", "0"}) gives plan --own JO40AB --partner KP20AA --shower 0. Options given
    // twice are refused, so a case that needs another locator must pass its own base instead of
    // appending a second --partner.
    auto with = [&](std::vector<std::string> more, std::vector<std::string> base = {}) {
        std::vector<std::string> arguments = base.empty() ? ok : base;
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    };
    const std::vector<std::string> noPartner = {"plan", "--own", "JO40AB"};
    // Some neighbouring cases differ on purpose. The value -4 reaches the range check, while
    // --month after --shower is not taken as a value and leaves --shower without one. The twenty
    // nines exceed 2^64 (about 1.8e19), so they must be refused as out of range and not wrap into
    // it. 1900 is divisible by 4 but, as a century not divisible by 400, has no February 29.
    const Case cases[] = {
        // Locators: length, and the class of each position.
        {with({"--shower", "1"}, {"plan", "--own", "JO40AB", "--partner", "KP20A"}), {"partner locator", "'KP20A'", "5 characters", "six"}},
        {with({"--shower", "1"}, {"plan", "--own", "JO40AB", "--partner", "KP20AAB"}), {"7 characters"}},
        {with({"--shower", "1"}, {"plan", "--own", "JO40AB", "--partner", "SP20AA"}), {"position 1", "A to R"}},
        {with({"--shower", "1"}, {"plan", "--own", "JO40AB", "--partner", "KZ20AA"}), {"position 2", "A to R"}},
        {with({"--shower", "1"}, {"plan", "--own", "JO40AB", "--partner", "KPA0AA"}), {"position 3", "digit"}},
        {with({"--shower", "1"}, {"plan", "--own", "JO40AB", "--partner", "KP2OAA"}), {"position 4", "digit"}},
        {with({"--shower", "1"}, {"plan", "--own", "JO40AB", "--partner", "KP20YA"}), {"position 5", "A to X"}},
        {with({"--shower", "1"}, {"plan", "--own", "JO40AB", "--partner", "kp20az"}), {"'kp20az'", "position 6", "A to X"}},
        {with({"--shower", "1"}, {"plan", "--own", "JO40A!", "--partner", "KP20AA"}), {"own locator", "position 6"}},
        // The same station twice, also when one is typed in lower case.
        {with({"--shower", "1"}, {"plan", "--own", "jo40ab", "--partner", "JO40AB"}), {"JO40AB", "own locator"}},
        // Showers.
        {with({"--shower", "0"}), {"shower position 0", "outside 1 to 232"}},
        {with({"--shower", "233"}), {"233", "outside 1 to 232"}},
        {with({"--shower", "-4"}), {"-4", "outside 1 to 232"}},
        {with({"--shower", "99999999999999999999"}), {"outside 1 to 232"}},
        {with({"--shower", "NO SUCH SHOWER"}), {"no shower named 'NO SUCH SHOWER'"}},
        {with({"--shower", "Librids"}), {"'Librids'", "73 and 92", "position"}},
        {with({"--shower", "alpha aurigids"}), {"14, 151 and 214"}},
        // Months.
        {with({"--month", "0"}), {"month '0'", "1 to 12"}},
        {with({"--month", "13"}), {"month '13'", "1 to 12"}},
        {with({"--month", "July"}), {"month 'July'", "1 to 12"}},
        // Dates.
        {with({"--shower", "1", "--date", "1996-02-30"}), {"'1996-02-30'", "does not exist"}},
        {with({"--shower", "1", "--date", "1997-02-29"}), {"'1997-02-29'", "does not exist"}},
        {with({"--shower", "1", "--date", "1900-02-29"}), {"does not exist"}},
        {with({"--shower", "1", "--date", "1996-13-01"}), {"does not exist"}},
        {with({"--shower", "1", "--date", "1996-1-3"}), {"'1996-1-3'", "YYYY-MM-DD"}},
        {with({"--shower", "1", "--date", "01-03-1996"}), {"YYYY-MM-DD"}},
        // Predictions past the last year an ISO 8601 date can hold.
        {with({"--shower", "1", "--date", "9999-12-31"}), {"9999-12-31", "too late", "shower 1", "10000", "9999"}},
        {with({"--shower", "213", "--date", "9999-12-17"}), {"too late", "shower 213"}},
        {with({"--month", "12", "--date", "9999-12-31"}), {"too late", "10000"}},
        // Options and their values.
        {with({"--shower", "1", "--format", "xml"}), {"format 'xml'", "text, csv or json"}},
        {with({"--shower", "1", "--month", "7"}), {"not both"}},
        {ok, {"--shower", "--month"}},
        {with({"--shower", "1"}, noPartner), {"--partner"}},
        {with({"--shower"}), {"'--shower'", "requires a value"}},
        {with({"--shower", "--month", "7"}), {"'--shower'", "requires a value"}},
        {with({"--shower="}), {"'--shower'", "requires a value"}},
        {with({"--shower", "1", "--shower", "2"}), {"'--shower'", "twice"}},
        // No own locator at all: no USER.DAT in reach.
        {{"plan", "--partner", "KP20AA", "--shower", "1"}, {"no own locator", "USER.DAT", "missing", "--own"}},
    };
    for (const Case& c : cases) {
        // All cases share one loop body, so the joined arguments go into the failure messages to
        // tell which case failed.
        std::string shown;
        for (const std::string& a : c.arguments) shown += a + " ";
        const PlanRun run = runZorb(c.arguments);
        EXPECT_EQ(run.status, 2) << shown;
        EXPECT_EQ(run.out, "") << shown;
        const auto lines = run.errLines();
        // Guards lines[0] below. A fatal assertion leaves the whole test, so the cases after a
        // failing one are not run.
        ASSERT_EQ(lines.size(), 1u) << shown << "\n" << run.err;
        EXPECT_EQ(lines[0].rfind("zorb: ", 0), 0u) << lines[0];
        for (const std::string& word : c.words) EXPECT_NE(lines[0].find(word), std::string::npos) << shown << "\n" << lines[0] << "\nmisses: " << word;
    }
}

TEST(PlanCommandLine, LeadingZerosAreANumberLikeAnyOther) {
    const std::vector<std::string> base = {"plan", "--own", "JO40AB", "--partner", "KP20AA", "--date", "1996-01-01"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> arguments = base;
        arguments.insert(arguments.end(), more.begin(), more.end());
        return runZorb(arguments);
    };
    struct Case {
        std::vector<std::string> written, plain;
    };
    // The last field of each pair is the same number in plain form; both runs use the same fixed
    // date, so the spelling of the number is their only difference.
    const Case cases[] = {
        {{"--shower", "00001"}, {"--shower", "1"}},
        {{"--shower", "0232"}, {"--shower", "232"}},
        {{"--shower", "+7"}, {"--shower", "7"}},
        {{"--month", "007"}, {"--month", "7"}},
    };
    for (const Case& c : cases) {
        const PlanRun written = with(c.written), plain = with(c.plain);
        // Comparing the outputs is not enough: two refused runs would both leave stdout empty and
        // count as equal.
        EXPECT_EQ(written.status, 0) << c.written[1] << ": " << written.err;
        EXPECT_EQ(written.out, plain.out) << c.written[1];
    }
    // Still outside the catalogue however it is written.
    EXPECT_EQ(with({"--shower", "000"}).status, 2);
    EXPECT_EQ(with({"--shower", "00233"}).status, 2);
}

TEST(PlanCommandLine, ControlBytesInValuesAreShownAsEscapes) {
    // A window title, a screen clear and a clipboard write, smuggled in.
    const std::string title = "\x1b]0;owned\x07", clear = "\x1b[2J", clipboard = "\x1b]52;c;ZWNobw==\x1b\\";
    struct Case {
        std::vector<std::string> arguments;
        std::string shown;
    };
    // The expected texts are C++ literals, so "\\x1B" stands for the four visible characters \x1B.
    // A backslash in the input comes out doubled, as at the end of the clipboard case. "\xC2\x9B"
    // and "2J" are separate literals because a hex escape takes in every hex digit that follows,
    // and the 2 would become part of it.
    const Case cases[] = {
        {{"plan", "--own", "JO40AB", "--partner", "KP" + clear, "--shower", "1"}, "'KP\\x1B[2J'"},
        {{"plan", "--own", "JO40AB", "--partner", "KP20AA", "--shower", title}, "'\\x1B]0;owned\\x07'"},
        {{"plan", "--own", "JO40AB", "--partner", "KP20AA", "--month", "1\n2"}, "'1\\x0A2'"},
        {{"plan", "--own", "JO40AB", "--partner", "KP20AA", "--shower", "1", "--date", clear}, "'\\x1B[2J'"},
        {{"plan", "--own", "JO40AB", "--partner", "KP20AA", "--shower", "1", "--format", clipboard},
         "'\\x1B]52;c;ZWNobw==\\x1B\\\\'"},
        {{"plan", "--own", "JO40AB", "--" + title}, "'--\\x1B]0;owned\\x07'"},
        {{title}, "'\\x1B]0;owned\\x07'"},
        {{"plan", "--own", "JO40AB", "--partner", "KP20AA", "--shower", "\xC2\x9B" "2J"}, "'\\xC2\\x9B2J'"},
    };
    for (const Case& c : cases) {
        const PlanRun run = runZorb(c.arguments);
        EXPECT_EQ(run.status, 2);
        // Searched in the whole of stderr, since the cases with an unknown option or command add a
        // second line that points to help.
        EXPECT_NE(run.err.find(c.shown), std::string::npos) << run.err;
        // Newline is the only control byte allowed. The cast matters where char is signed: bytes
        // from 0x80 up would be negative and fail the comparison with 0x20. Such bytes pass here,
        // so the case with \xC2\x9B rests on the check for the escaped text above.
        for (char byte : run.err)
            EXPECT_TRUE(byte == '\n' || (static_cast<unsigned char>(byte) >= 0x20 && byte != 0x7F)) << run.err;
    }
}

TEST(VisibleText, ControlsAndBrokenUtf8BecomeEscapesTextStays) {
    struct Case {
        std::string bytes, shown;
    };
    // The malformed cases sit just outside what UTF-8 allows. C0 AF would decode to 0x2F, a slash
    // that fits in one byte; ED A0 80 to U+D800, the first surrogate; F4 90 80 80 to 0x110000, one
    // past the last code point. E2 96 lacks the third byte its lead calls for. Each byte is then
    // escaped singly. The string with a NUL is given its length, as it would otherwise end at
    // once.
    const Case cases[] = {
        {"KP20AA Perseids", "KP20AA Perseids"},
        {"\u2591\u2588 \u00e9 \U0001F320", "\u2591\u2588 \u00e9 \U0001F320"},  // valid UTF-8 passes
        {"a\tb\r\n", "a\\x09b\\x0D\\x0A"},
        {std::string("\0x", 2), "\\x00x"},
        {"\x7f", "\\x7F"},
        {"back\\slash", "back\\\\slash"},                 // so an escape cannot be faked
        {"\xC2\x85\xC2\x9B\xC2\xA0", "\\xC2\\x85\\xC2\\x9B\xC2\xA0"},  // C1 in UTF-8; U+00A0 stays
        {"\x9B" "2J", "\\x9B2J"},                             // a raw 8-bit CSI
        {"\xC0\xAF", "\\xC0\\xAF"},                         // overlong
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},              // a surrogate
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},    // past U+10FFFF
        {"\xE2\x96", "\\xE2\\x96"},                         // cut short
    };
    for (const Case& c : cases) EXPECT_EQ(visibleText(c.bytes), c.shown);
}

// GoogleTest builds a new fixture object for each test, so no test sees a USER.DAT written by
// another. A run reads this file only if file_ is passed to runZorb; the default is a different
// name.
class SettingsFolder : public ::testing::Test {
protected:
    void write(const std::string& bytes) { folder_.write("USER.DAT", bytes); }
    // A file that cannot be read comes back as empty text, so compare only with non-empty bytes if
    // a vanished file is to show up.
    std::string read() const { return folder_.read("USER.DAT").value_or(""); }

    TempFolder folder_{"zorb-plan"};
    // Built from folder_, so it must stay declared after it: members are initialised in the order
    // of declaration.
    std::string file_ = folder_.file("USER.DAT").string();
};

TEST_F(SettingsFolder, OwnLocatorComesFromUserDatWhichStaysUntouched) {
    const std::string bytes = "DL1ABC\r\nJO40AB\r\n12-24-1995\r\n";
    write(bytes);
    // Taken before the run because equal bytes alone would not reveal a file rewritten with the
    // same content.
    const auto before = std::filesystem::last_write_time(file_);
    const PlanRun run = runZorb({"plan", "--partner", "KP20AA", "--shower", "1", "--date", "1996-01-01"}, file_);
    EXPECT_EQ(run.status, 0) << run.err;
    // JO40AB is not among the arguments, so its appearance here shows that it was read from the
    // second line of the file.
    EXPECT_NE(run.out.find("Distance between JO40AB and KP20AA is 1497 kms"), std::string::npos) << run.out;
    EXPECT_EQ(read(), bytes);
    EXPECT_EQ(std::filesystem::last_write_time(file_), before);
}

TEST_F(SettingsFolder, OwnOptionWinsOverUserDat) {
    // The file holds a valid locator that differs from the one in --own; with equal ones the test
    // could not tell which was used.
    write("DL1ABC\r\nJO40AB\r\n12-24-1995\r\n");
    const PlanRun run =
        runZorb({"plan", "--own", "IO91WM", "--partner", "KP20AA", "--shower", "1", "--date", "1996-01-01"}, file_);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Distance between IO91WM and KP20AA"), std::string::npos);
}

TEST_F(SettingsFolder, DamagedUserDatIsRefused) {
    struct Case {
        std::string bytes;
        std::string word;
    };
    const Case cases[] = {
        {"DL1ABC\r\n", "USER.DAT"},                          // ends before the locator
        {"DL1ABC\r\nJO40\r\n12-24-1995\r\n", "4 characters"},  // a locator cut short
        {"DL1ABC\r\nJO40A1\r\n12-24-1995\r\n", "position 6"},
    };
    for (const Case& c : cases) {
        write(c.bytes);
        const PlanRun run = runZorb({"plan", "--partner", "KP20AA", "--shower", "1"}, file_);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        ASSERT_EQ(run.errLines().size(), 1u) << run.err;
        EXPECT_NE(run.err.find("USER.DAT"), std::string::npos) << run.err;
        // In the first case the word is the file name again, so that case asks for no particular
        // reason; the other two must also name the length or the position at fault.
        EXPECT_NE(run.err.find(c.word), std::string::npos) << run.err;
    }
}

TEST_F(SettingsFolder, ControlBytesOfAPlantedUserDatAreShownAsEscapes) {
    write("DL1ABC\r\n\x1b]0;owned\x07\x1b[2J\r\n12-24-1995\r\n");
    const PlanRun run = runZorb({"plan", "--partner", "KP20AA", "--shower", "1"}, file_);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errLines().size(), 1u) << run.err;
    // The closing quote follows 2J directly: the carriage return that ends the line in the file is
    // not part of the value shown.
    EXPECT_NE(run.err.find("'\\x1B]0;owned\\x07\\x1B[2J'"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
}

TEST_F(SettingsFolder, UnreadableUserDatIsRefused) {
    // A folder in its place cannot be read, whoever runs the test.
    std::filesystem::create_directory(file_);
    const PlanRun run = runZorb({"plan", "--partner", "KP20AA", "--shower", "1"}, file_);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    ASSERT_EQ(run.errLines().size(), 1u) << run.err;
    EXPECT_NE(run.err.find("no own locator: USER.DAT"), std::string::npos) << run.err;
    // The refused run must not have removed the folder or put a file in its place.
    EXPECT_TRUE(std::filesystem::is_directory(file_));
}

// The centres of the two squares are 50.0625 N, 8.0417 E and 50.0625 S, 171.9583 W: latitudes
// equal but opposite, longitudes 180 degrees apart. The expected 20015 km is half the
// circumference of a sphere of radius 6371 km, pi x 6371. No --date is given, so the run gets the
// fixed today of runZorb, 07-01-1996.
TEST(PlanCommandLine, TheAntipodeIsPlannedAsTooFar) {
    // Exactly opposite points of the earth: a true distance, not a failure.
    const PlanRun run =
        runZorb({"plan", "--own", "JO40AB", "--partner", "AD49AW", "--shower", "1", "--format", "csv"});
    // Too far is a result told in the rows, not an error, hence status 0 and an empty stderr.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Fatal, as the checks below index the second line of the output.
    ASSERT_EQ(run.outLines().size(), 26u);
    EXPECT_NE(run.outLines()[1].find(",JO40AB,AD49AW,20015,"), std::string::npos) << run.outLines()[1];
    EXPECT_NE(run.outLines()[1].find(",too-far,"), std::string::npos);
}

}  // namespace
}  // namespace zorb::test
