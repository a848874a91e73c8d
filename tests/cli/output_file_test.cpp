// --output and --format of zorb forecast and zorb sked: what is refused
// before anything is computed, and how a file is written (whole or not at
// all, through a temporary file in its folder).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <filesystem>

#include "cli/CliRun.hpp"
#include "support/ChildProcess.hpp"
#include "support/TempFolder.hpp"

namespace zorb::test {
namespace {

// Both base commands leave out --output and --format, so a test appends just the options it is
// about by means of with(). A test that runs the two in turn shows that forecast and sked treat
// these options alike.
const std::vector<std::string> kDay = {"forecast", "--own", "JO53IM", "--partner", "JN11CJ", "--date", "2026-12-14"};
const std::vector<std::string> kSked = {"sked", "--own", "JO53IM", "--partner", "JN11CJ", "--date", "2026-12-13"};

// The base is taken by value, so kDay and kSked stay as they are. The extra options go to the end,
// behind the command word, which has to come first.
std::vector<std::string> with(std::vector<std::string> base, const std::vector<std::string>& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

// A directory_iterator gives its entries in no fixed order, so the names are sorted before a
// caller compares them with a literal list. It does not descend: a subfolder counts as one name,
// whatever it holds.
std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(OutputFile, RefusalsComeBeforeAnyWorkAndWriteNothing) {
    TempFolder folder;
    ASSERT_TRUE(std::filesystem::create_directory(folder.file("sub")));
    const std::string f = folder.path().string();
    struct Case {
        std::vector<std::string> more;
        std::string error;
    };
    // The error is the whole line on standard error without its newline. The path is quoted as it
    // was given, so "/sub/" keeps its slash. An unknown ending and a missing one both ask for
    // --format, while a known ending that disagrees with --format is refused.
    const Case cases[] = {
        {{"--output", f + "/sub"}, "zorb: --output '" + f + "/sub' names a folder; give a file name"},
        {{"--output", f + "/sub/"}, "zorb: --output '" + f + "/sub/' names a folder; give a file name"},
        {{"--output", f + "/gone/day.png"}, "zorb: --output '" + f + "/gone/day.png' lies in a missing folder '" + f + "/gone'"},
        {{"--output", f + "/day.bmp"},
         "zorb: --output '" + f + "/day.bmp' has no ending that names a format (.txt, .csv, .json, .svg, .png, .pdf); give --format"},
        {{"--output", f + "/day"},
         "zorb: --output '" + f + "/day' has no ending that names a format (.txt, .csv, .json, .svg, .png, .pdf); give --format"},
        {{"--format", "csv", "--output", f + "/day.png"}, "zorb: --format csv contradicts the ending of --output '" + f + "/day.png'"},
        {{"--format", "png", "--output", f + "/day.txt"}, "zorb: --format png contradicts the ending of --output '" + f + "/day.txt'"},
        {{"--format", "bmp"}, "zorb: unknown format 'bmp'; give text, csv, json, svg, png or pdf"},
    };
    for (const auto& command : {kDay, kSked})
        for (const Case& c : cases) {
            const CliRun run = runCli(with(command, c.more));
            EXPECT_EQ(run.status, 2) << c.error;
            EXPECT_EQ(run.err, c.error + "\n");
            EXPECT_EQ(run.out, "");
            // The folder "sub" was made by the test itself, so a temporary file left behind would
            // show here as well as an output file.
            EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"sub"}) << c.error;
            EXPECT_TRUE(std::filesystem::is_empty(folder.file("sub")));
        }
    // No --output is given here: the chart format alone makes --steps a refusal, with the same
    // exit 2.
    const CliRun steps = runCli({"forecast", "--own", "JO53IM", "--partner", "JN11CJ", "--from", "2026-12-01", "--to",
                                 "2026-12-31", "--steps", "--format", "svg"});
    EXPECT_EQ(steps.status, 2);
    EXPECT_EQ(steps.err, "zorb: --steps adds every step to the CSV or JSON of a span; a chart draws them all already\n");
    // Checked first: before the partner is even looked for.
    const CliRun early = runCli({"forecast", "--own", "JO53IM", "--output", f + "/gone/x.svg"});
    EXPECT_EQ(early.err, "zorb: --output '" + f + "/gone/x.svg' lies in a missing folder '" + f + "/gone'\n");
}

TEST(OutputFile, PngAndPdfAreNotForTheTerminalButSvgAndFilesAre) {
    TempFolder folder;
    // Calling runForecastCommands directly lets the test pass true as the last argument, which
    // makes the run treat standard output as a terminal. value_or(-1) turns a missing status into
    // a number that equals neither the 0 nor the 2 expected below.
    auto run = [](const std::vector<std::string>& arguments) {
        std::ostringstream out, err;
        const int status = cli::runForecastCommands(arguments, out, err, std::chrono::sys_seconds{}, "no-such-USER.DAT", true)
                               .value_or(-1);
        return std::make_tuple(status, out.str(), err.str());
    };
    for (const char* format : {"png", "pdf"}) {
        const auto [status, out, err] = run(with(kDay, {"--format", format}));
        EXPECT_EQ(status, 2);
        EXPECT_EQ(out, "");
        EXPECT_EQ(err, std::string("zorb: a ") + (format == std::string("png") ? "PNG" : "PDF") +
                           " image is not for the terminal; give --output FILE or send it into a pipe\n");
    }
    // SVG is text, so it may go to the terminal where PNG and PDF are refused.
    const auto [svgStatus, svg, svgErr] = run(with(kSked, {"--format", "svg"}));
    EXPECT_EQ(svgStatus, 0) << svgErr;
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    // The ending alone picks the format, in capitals too, and naming a file lifts the refusal
    // although the terminal flag is still true.
    const auto [fileStatus, fileOut, fileErr] = run(with(kDay, {"--output", folder.file("DAY.PNG").string()}));
    EXPECT_EQ(fileStatus, 0) << fileErr;
    EXPECT_EQ(fileOut, "");
    // These are the eight bytes of the PNG signature, so the file holds an image and not text
    // under a .PNG name.
    EXPECT_EQ(folder.read("DAY.PNG")->substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST(OutputFile, TextCsvAndJsonGoToTheFileAsToStandardOutput) {
    TempFolder folder;
    // The umask belongs to the whole process and decides the mode of a new file: 0666 without the
    // bits of 022 is 0644, the value checked below. The old mask is put back after the loops, for
    // the tests that follow.
    const mode_t old = ::umask(022);
    for (const auto& command : {kDay, kSked})
        for (const char* format : {"text", "csv", "json"}) {
            // "text" is the one format whose ending differs from its name.
            const std::string name = std::string("out.") + (format == std::string("text") ? "txt" : format);
            const CliRun shown = runCli(with(command, {"--format", format}));
            // No --format is given here, so the ending has to select the same format that the run
            // before it named.
            const CliRun written = runCli(with(command, {"--output", folder.file(name).string()}));
            EXPECT_EQ(written.status, 0) << written.err;
            EXPECT_EQ(written.out, "");
            // read() gives an optional, so a file that is missing compares unequal and fails here
            // too.
            EXPECT_EQ(folder.read(name), shown.out) << name;
            struct stat info {};
            ASSERT_EQ(::stat(folder.file(name).c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0644u);
        }
    ::umask(old);
    // Nothing but the files themselves: no temporary one stays behind.
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"out.csv", "out.json", "out.txt"}));
}

TEST(OutputFile, AnOldFileIsReplacedWholeAndKeepsItsMode) {
    TempFolder folder;
    ASSERT_TRUE(folder.write("day.csv", "old\n"));
    // 0600 differs from the 0644 that a new file gets under a umask of 022, so a replacement that
    // took a fresh mode would show.
    ASSERT_EQ(::chmod(folder.file("day.csv").c_str(), 0600), 0);
    const CliRun run = runCli(with(kDay, {"--output", folder.file("day.csv").string()}));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(folder.read("day.csv"), runCli(with(kDay, {"--format", "csv"})).out);
    struct stat info {};
    ASSERT_EQ(::stat(folder.file("day.csv").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(OutputFile, AFailedWriteIsExitOneInTheSystemsWords) {
    // A device is written as it is, never replaced by a file.
    const CliRun full = runCli(with(kDay, {"--output", "/dev/full", "--format", "svg"}));
    // Exit 1 tells a failed write from the exit 2 of a refused option. On Linux /dev/full answers
    // writes with "no space", so the failure needs no full disk.
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "zorb: cannot write '/dev/full': No space left on device\n");
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
    // A device name has no ending that names a format, so --format has to be given.
    const CliRun null = runCli(with(kDay, {"--output", "/dev/null", "--format", "png"}));
    EXPECT_EQ(null.status, 0) << null.err;
}

TEST(OutputFile, AFullDiskLeavesTheOldFileAndNoPartOfTheNew) {
    if (!runningAsRoot()) GTEST_SKIP() << "mounting a small disk needs root";
    // The error text goes to a folder of its own, because the child's tmpfs covers the first one
    // and the parent cannot see into that mount.
    TempFolder folder, words;
    const std::string f = folder.path().string(), errFile = words.file("err").string();
    // In a child with a mount namespace of its own: a tmpfs of 16 KiB, too
    // small for the chart, over the folder. The built program runs there
    // (the child of a threaded test forks and execs, nothing more).
    const pid_t child = startChild([&] {
        // Making the mounts private comes before the tmpfs, so that the small disk does not spread
        // to the rest of the system. Exit 77 means the system does not allow this and becomes a
        // skip in the parent.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", f.c_str(), "tmpfs", 0, "size=16k") != 0)
            return 77;
        // The old file has to be written after the mount: one written before it would be hidden
        // beneath the tmpfs.
        if (!folder.write("day.png", "old")) return 78;
        const pid_t program = ::fork();
        if (program == 0) {
            // The descriptor is moved onto standard error before execv, which keeps it open, so
            // the message of the built program lands in the file the parent reads.
            const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(err, STDERR_FILENO);
            const std::string output = f + "/day.png";
            const char* argv[] = {ZORB_BINARY, "forecast", "--own", "JO53IM", "--partner", "JN11CJ",
                                  "--date", "2026-12-14", "--output", output.c_str(), nullptr};
            ::execv(ZORB_BINARY, const_cast<char* const*>(argv));
            ::_exit(127);
        }
        // The child reports by exit code, since a gtest failure recorded in it would be lost to
        // the parent. A program that could not be started exits with 127 and so ends up as 10 as
        // well.
        if (waitChild(program) != 1) return 10;
        if (folder.read("day.png") != std::optional<std::string>("old")) return 11;
        if (namesIn(folder.path()) != std::vector<std::string>{"day.png"}) return 12;
        return 0;
    });
    const int status = waitChild(child);
    if (status == 77) GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(status, 0) << "10: not exit 1, 11: the old file changed, 12: a temporary file stayed";
    EXPECT_EQ(words.read("err"), "zorb: cannot write '" + f + "/day.png': No space left on device\n");
}

}  // namespace
}  // namespace zorb::test
