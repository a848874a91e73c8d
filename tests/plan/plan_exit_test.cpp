// The exit status of the command line tells whether its output arrived:
// the built program is run with its stdout on /dev/full, closed, and on a
// pipe whose reader has left.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempFolder.hpp"

namespace zorb::test {
namespace {

enum class Stdout { DevFull, Closed, PipeWithoutReader, FullDisk };

// The exit status of a child that could not set up a full disk.
constexpr int kNoFullDisk = 77;

struct Ended {
    bool bySignal = false;
    int code = 0;  // exit status or signal number
    std::string err;
};

// folder: where the full disk is mounted, for Stdout::FullDisk.
Ended runProgram(const std::vector<std::string>& arguments, Stdout where, bool ignorePipeSignal,
                 const std::string& folder = "") {
    int errPipe[2], outPipe[2];
    if (::pipe(errPipe) != 0 || ::pipe(outPipe) != 0) std::abort();
    // The reader is gone before the program writes a byte.
    ::close(outPipe[0]);
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGPIPE, ignorePipeSignal ? SIG_IGN : SIG_DFL);
        // The system's words in English, whatever the host's locale.
        ::setenv("LC_ALL", "C.UTF-8", 1);
        ::dup2(errPipe[1], STDERR_FILENO);
        switch (where) {
            case Stdout::DevFull: ::dup2(::open("/dev/full", O_WRONLY), STDOUT_FILENO); break;
            case Stdout::Closed: ::close(STDOUT_FILENO); break;
            case Stdout::PipeWithoutReader: ::dup2(outPipe[1], STDOUT_FILENO); break;
            case Stdout::FullDisk: {
                // A tmpfs of 8 KiB in a mount namespace of the child's own.
                if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                    ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=8k") != 0)
                    ::_exit(kNoFullDisk);
                const int file = ::open((folder + "/august.csv").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (file < 0) ::_exit(kNoFullDisk);
                ::dup2(file, STDOUT_FILENO);
                break;
            }
        }
        std::vector<char*> argv{const_cast<char*>(ZORB_BINARY)};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(ZORB_BINARY, argv.data());
        ::_exit(127);
    }
    ::close(errPipe[1]);
    ::close(outPipe[1]);
    Ended ended;
    char buffer[512];
    for (ssize_t n; (n = ::read(errPipe[0], buffer, sizeof buffer)) > 0;)
        ended.err.append(buffer, static_cast<size_t>(n));
    ::close(errPipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ended.bySignal = WIFSIGNALED(status);
    ended.code = ended.bySignal ? WTERMSIG(status) : WEXITSTATUS(status);
    return ended;
}

const std::vector<std::vector<std::string>> kCommands = {
    {"--help"},
    {"--version"},
    {"plan", "--help"},
    {"plan", "--own", "JO40AB", "--partner", "KP20AA", "--shower", "1", "--date", "1996-01-01"},
    {"plan", "--own", "JO40AB", "--partner", "KP20AA", "--month", "8", "--format", "csv", "--date", "1996-01-01"},
};

TEST(PlanExit, OutputThatDidNotArriveFailsInTheSystemsWords) {
    struct Case {
        Stdout where;
        const char* words;
    };
    const Case cases[] = {
        {Stdout::DevFull, "zorb: write error: No space left on device\n"},
        {Stdout::Closed, "zorb: write error: Bad file descriptor\n"},
        {Stdout::PipeWithoutReader, "zorb: write error: Broken pipe\n"},
    };
    for (const Case& c : cases)
        for (const auto& command : kCommands) {
            SCOPED_TRACE(testing::Message() << command.back() << " to " << static_cast<int>(c.where));
            const Ended ended = runProgram(command, c.where, true);
            EXPECT_FALSE(ended.bySignal);
            EXPECT_EQ(ended.code, 1);
            EXPECT_EQ(ended.err, c.words);
        }
}

TEST(PlanExit, AFullDiskIsTold) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    TempFolder folder("zorb-full");
    // The CSV of a month is far larger than the 8 KiB the disk holds.
    const Ended ended = runProgram({"plan", "--own", "JO40AB", "--partner", "KP20AA", "--month", "8", "--format", "csv",
                                    "--date", "1996-01-01"},
                                   Stdout::FullDisk, false, folder.path().string());
    if (!ended.bySignal && ended.code == kNoFullDisk) GTEST_SKIP() << "no mount namespace here";
    EXPECT_FALSE(ended.bySignal);
    EXPECT_EQ(ended.code, 1);
    EXPECT_EQ(ended.err, "zorb: write error: No space left on device\n");
}

TEST(PlanExit, APipeWhoseReaderLeftEndsQuietlyByTheSignal) {
    for (const auto& command : kCommands) {
        const Ended ended = runProgram(command, Stdout::PipeWithoutReader, false);
        EXPECT_TRUE(ended.bySignal) << command.back();
        EXPECT_EQ(ended.code, SIGPIPE);
        EXPECT_EQ(ended.err, "");
    }
}

TEST(PlanExit, NothingToWriteIsNoWriteError) {
    // A refusal writes only to stderr, so a closed stdout does not matter.
    const Ended ended = runProgram({"plan", "--partner", "KP20AA"}, Stdout::Closed, true);
    EXPECT_EQ(ended.code, 2);
    EXPECT_EQ(ended.err.find("write error"), std::string::npos) << ended.err;
}

}  // namespace
}  // namespace zorb::test
