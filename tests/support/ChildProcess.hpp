#pragma once
// Runs part of a test in a child process: as another user (the tests run as
// root, who would pass every permission check), under a memory limit, or to
// be killed or stopped half-way. The child reports by its exit status.

#include <grp.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <optional>

namespace zorb::test {

// "nobody", and a second unprivileged user that needs no account: owners
// of files that are not the running user's.
inline constexpr uid_t kNobody = 65534;
inline constexpr uid_t kOtherUser = 65533;

inline bool runningAsRoot() { return ::geteuid() == 0; }

// A user without privileges to run a child as: "nobody" for root, else the
// running user as they are (nullopt: no change of user).
inline uid_t unprivilegedUid() { return runningAsRoot() ? kNobody : ::geteuid(); }
inline std::optional<uid_t> unprivilegedUser() {
    return runningAsRoot() ? std::optional<uid_t>(kNobody) : std::nullopt;
}

// Starts `body` in a child, as `user` (and the group of that number) when
// given; the child exits with what `body` returns, 250 when it throws and
// 251 when it cannot become `user`.
inline pid_t startChild(const std::function<int()>& body, std::optional<uid_t> user = std::nullopt) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (user && (::setgroups(0, nullptr) != 0 || ::setresgid(*user, *user, *user) != 0 ||
                 ::setresuid(*user, *user, *user) != 0))
        ::_exit(251);
    int status = 250;
    try {
        status = body();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "child: %s\n", e.what());
    } catch (...) {
    }
    std::fflush(nullptr);
    ::_exit(status);
}

// The child's exit status, or 128 + the signal that ended it.
inline int waitChild(pid_t pid) {
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline int inChild(const std::function<int()>& body, std::optional<uid_t> user = std::nullopt) {
    return waitChild(startChild(body, user));
}

}  // namespace zorb::test
