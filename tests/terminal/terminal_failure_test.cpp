// The program on a pseudo-terminal that fails it: raw mode refused by the
// kernel (a seccomp filter makes every tcsetattr fail), and a terminal that
// goes away so that its settings cannot be given back.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "support/TempFolder.hpp"

namespace zorb {
namespace {

#if defined(__x86_64__)
// Runs the built program as a child process on a pseudo-terminal and checks how it ends when the
// terminal fails it. The harness makes the terminal, folder and input file, forks, and can install
// a system call filter just before exec. A test then reads the display from the master end, may
// close that end, and waits for the child. The error text is compared after that wait, when the
// child can no longer add to it.
constexpr unsigned kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_AARCH64;
#else
// Zero matches no architecture the kernel reports, so the filter would let everything through; the
// test that needs it skips itself on this value.
constexpr unsigned kAuditArch = 0;
#endif

// In the child before exec: every ioctl that sets the terminal's mode fails
// with EPERM; reading it still works.
void refuseTerminalModes() {
    // Jump counts are relative to the next instruction, so adding or removing a line means
    // recounting them. A TCSETSW request fails the TCSETS test, then skips 2 instructions, past
    // the last comparison and the ALLOW, to the EPERM return. A foreign architecture or another
    // system call leaves at an earlier ALLOW.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_ioctl, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, TCSETS, 3, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, TCSETSW, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, TCSETSF, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    // Without no_new_privs the kernel refuses a filter from an unprivileged process.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        ::_exit(99);
}

// build/zorb with a pseudo-terminal as keyboard and display and standard
// error in a file, in a folder with a usable USER.DAT.
class ProgramOnPty {
public:
    explicit ProgramOnPty(bool refuseModes) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        const int slave = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
        // Set before the fork, so the program finds 25 x 80 from its first query.
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        ::ioctl(master_, TIOCSWINSZ, &size);
        folder_.write("USER.DAT", "DL1ABC\r\nJO31NK\r\n05-05-1995\r\n");
        // Both paths are built before the fork, leaving the child little more than system calls
        // until exec.
        const std::string errors = folder_.file("stderr.txt").string();
        const std::string place = folder_.path().string();
        pid_ = ::fork();
        if (pid_ == 0) {
            const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            // Statuses 97, 98 and 99 tell a failed setup step in the child from the program's own
            // exit status.
            if (slave < 0 || err < 0 || ::chdir(place.c_str()) != 0) ::_exit(98);
            ::dup2(slave, 0);
            ::dup2(slave, 1);
            ::dup2(err, 2);
            ::close(master_);
            // The filter survives exec and binds only this child, not the test process.
            if (refuseModes) refuseTerminalModes();
            // ZORB_BINARY is resolved after the chdir, so a relative path would be looked up in
            // the temporary folder.
            char* const argv[] = {const_cast<char*>(ZORB_BINARY), nullptr};
            char* const envp[] = {const_cast<char*>("TERM=xterm-256color"), const_cast<char*>("LC_ALL=C.UTF-8"),
                                  nullptr};
            ::execve(ZORB_BINARY, argv, envp);
            ::_exit(97);
        }
        // With the parent's copy closed, reading the master fails once the child has ended, and
        // output() stops before its limit.
        if (slave >= 0) ::close(slave);
    }
    ~ProgramOnPty() {
        // Once status_ is set the child has been reaped and its pid may belong to another process,
        // so it must not be signalled.
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        hangUp();
    }
    bool started() const { return master_ >= 0 && pid_ > 0; }

    // What the program showed within the time, or until it showed `until`.
    std::string output(std::chrono::milliseconds limit, const std::string& until = "") {
        std::string out;
        const auto end = std::chrono::steady_clock::now() + limit;
        char buffer[4096];
        while (master_ >= 0 && std::chrono::steady_clock::now() < end) {
            pollfd fd{master_, POLLIN, 0};
            if (::poll(&fd, 1, 20) <= 0) continue;
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) break;
            out.append(buffer, static_cast<size_t>(n));
            // The search covers all text gathered so far, so a match split between two reads is
            // still found.
            if (!until.empty() && out.find(until) != std::string::npos) break;
        }
        return out;
    }
    void hangUp() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }
    // The wait status once the program has ended, or -1 when it has not
    // within 5 s.
    int waitForEnd() {
        // 250 rounds of 20 ms make the 5 s. A stored status ends the loop at once, so a second
        // call doesn't wait for a reaped child.
        for (int i = 0; i < 250 && !status_; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
            else std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return status_ ? *status_ : -1;
    }
    std::string errors() const { return folder_.read("stderr.txt").value_or(""); }

private:
    test::TempFolder folder_{"zorb-pty"};
    int master_ = -1;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

TEST(TerminalFailures, RawModeRefusedEndsWithAMessageAndStatusTwo) {
    if (kAuditArch == 0) GTEST_SKIP() << "no seccomp filter for this machine";
    ProgramOnPty program(true);
    ASSERT_TRUE(program.started());
    const int status = program.waitForEnd();
    ASSERT_NE(status, -1) << "the program went on without raw mode";
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(program.errors(), "zorb: cannot put the terminal into raw mode: Operation not permitted\n");
    EXPECT_EQ(program.output(std::chrono::milliseconds(100)), "") << "no page on a terminal it cannot drive";
}

TEST(TerminalFailures, ATerminalThatCannotBeRestoredIsReportedAndTheSignalStillEndsTheProgram) {
    ProgramOnPty program(false);
    ASSERT_TRUE(program.started());
    // The call sign comes from USER.DAT, so seeing it proves the program has read its data and is
    // drawing before the terminal goes away.
    ASSERT_NE(program.output(std::chrono::milliseconds(5000), "DL1ABC").find("DL1ABC"), std::string::npos);
    program.hangUp();
    const int status = program.waitForEnd();
    ASSERT_NE(status, -1);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGHUP);
    EXPECT_EQ(program.errors(), "zorb: cannot give the terminal its settings back: Input/output error\n");
}

}  // namespace
}  // namespace zorb
