#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "shell/Failure.hpp"
#include "station/Settings.hpp"
#include "support/ChildProcess.hpp"
#include "support/FailureNumber.hpp"
#include "support/ScreenRig.hpp"
#include "support/TempFolder.hpp"

namespace zorb {
namespace {

namespace fs = std::filesystem;

using test::failureNumber;
using test::inChild;
using test::kNobody;
using test::kOtherUser;

const StationSettings kNew{"NOCALL", "FN31PR", "01-01-1996"};
const std::string kNewBytes = "NOCALL\r\nFN31PR\r\n01-01-1996\r\n";

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct stat statusOf(const fs::path& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

// A folder of the given owner and mode, such as /tmp (01777).
fs::path makeFolder(const fs::path& path, uid_t owner, mode_t mode) {
    fs::create_directory(path);
    ::chown(path.c_str(), owner, owner);
    ::chmod(path.c_str(), mode);
    return path;
}

void makeFile(const fs::path& path, const std::string& bytes, uid_t owner, mode_t mode) {
    test::writeFile(path, bytes);
    ::chown(path.c_str(), owner, owner);
    ::chmod(path.c_str(), mode);
}

// The failure number of a save in a child process, as `user`.
int saveAs(std::optional<uid_t> user, const fs::path& file) {
    return inChild([&] { return failureNumber([&] { saveSettings(kNew, file); }); }, user);
}

using OpenCall = decltype(SettingsFileCalls::openat);

bool createsAFile(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

// A file system without unnamed files.
OpenCall noUnnamedFiles(OpenCall real) {
    return [real](int dir, const char* name, int flags, mode_t mode) {
        if ((flags & O_TMPFILE) == O_TMPFILE) return errno = EOPNOTSUPP, -1;
        return real(dir, name, flags, mode);
    };
}

// A folder that takes no new file, though its files may be written.
OpenCall noNewFiles(OpenCall real) {
    return [real](int dir, const char* name, int flags, mode_t mode) {
        if (createsAFile(flags)) return errno = EACCES, -1;
        return real(dir, name, flags, mode);
    };
}

class SettingsFileTest : public ::testing::Test {
protected:
    void TearDown() override { settingsFileCalls() = defaultSettingsFileCalls(); }

    void write(const std::string& bytes) { test::writeFile(file, bytes); }
    std::string bytes() const { return test::readFile(file).value_or(""); }
    std::vector<std::string> folderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        return names;
    }
    mode_t mode() const {
        struct stat st {};
        ::stat(file.c_str(), &st);
        return st.st_mode & 07777;
    }

    test::TempFolder scratch{"zorb-settings"};
    fs::path folder = scratch.path();
    fs::path file = folder / kSettingsFileName;
};

struct ReadCase {
    const char* name;
    std::string contents;
    std::vector<std::string> items;  // callsign, locator, date; empty when it fails
    int failure = 0;
};

TEST_F(SettingsFileTest, ReadingRules) {
    const std::vector<ReadCase> cases = {
        {"plain", "NOCALL\r\nFN31PR\r\n01-01-1996\r\n", {"NOCALL", "FN31PR", "01-01-1996"}},
        {"leading blanks skipped, trailing kept", "   DL1ABC  \r\n JO40AB\r\n03-07-1996\r\n",
         {"DL1ABC  ", "JO40AB", "03-07-1996"}},
        {"comma splits a line", "DL1ABC,JO4\r\nJO40AB\r\n03-07-1996\r\n", {"DL1ABC", "JO4", "JO40AB"}},
        {"last line without its end", "DL1ABC\r\nJO40AB\r\n03-07-1996", {"DL1ABC", "JO40AB", "03-07-1996"}},
        {"empty line is an empty item", "\r\nJO40AB\r\n03-07-1996\r\n", {"", "JO40AB", "03-07-1996"}},
        {"tabs and lone line feeds dropped", "D\tL1\nAB\r\n\nJO40AB\r\n0\t3-07-1996\r\n",
         {"DL1AB", "JO40AB", "03-07-1996"}},
        {"quoted items keep commas and line ends", "\"DL, 1\"  ,\"JO\r\n40\"\r\n\"x\"",
         {"DL, 1", "JO\r\n40", "x"}},
        {"after a quote blanks, tabs and line feeds go", "\"AB\" \t\n\r\nJO40AB\r\n03-07-1996\r\n",
         {"AB", "JO40AB", "03-07-1996"}},
        {"text right after a closing quote is the next item", "\"AB\"CD\r\nEF\r\n", {"AB", "CD", "EF"}},
        {"code 26 ends an item", "DL1ABC\r\nJO40\x1a\x41\x42\r\n03-07-1996\r\n", {}, 62},
        {"code 26 where an item starts", "DL1ABC\r\n\x1aJO40AB\r\n03-07-1996\r\n", {}, 62},
        {"lines ended by line feeds alone", "DL1ABC\nJO40AB\n03-07-1996\n", {}, 62},
        {"two lines", "DL1ABC\r\nJO40AB\r\n", {}, 62},
        {"only blanks after the second line", "DL1ABC\r\nJO40AB\r\n   ", {}, 62},
        {"quote never closed", "\"DL1ABC\r\nJO40AB\r\n03-07-1996\r\n", {}, 62},
        {"empty file", "", {}, 62},
        // Runs without end are read as a stream; an item past what any
        // field holds keeps its first and last 512 characters.
        {"a million blanks before an item", std::string(1 << 20, ' ') + "DL1ABC\r\nJO40AB\r\n03-07-1996\r\n",
         {"DL1ABC", "JO40AB", "03-07-1996"}},
        {"a million line feeds after a quote", "\"DL1ABC\"" + std::string(1 << 20, '\n') + "\r\nJO40AB\r\n03-07-1996",
         {"DL1ABC", "JO40AB", "03-07-1996"}},
        {"overlong items keep their ends",
         std::string(600, 'A') + std::string(5000, 'B') + std::string(600, 'C') + "\r\nJO40AB\r\n01-01-" +
             std::string(3000, 'x') + "1996\r\n",
         {std::string(512, 'A') + std::string(512, 'C'), "JO40AB",
          "01-01-" + std::string(1014, 'x') + "1996"}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.contents);
        if (c.failure != 0) {
            EXPECT_EQ(failureNumber([&] { loadSettings(file); }), c.failure);
            continue;
        }
        const StationSettings s = loadSettings(file);
        EXPECT_EQ((std::vector<std::string>{s.callsign, s.ownLocator, s.lastQuit}), c.items);
    }
}

TEST_F(SettingsFileTest, MissingFileIsFileNotFoundAndAFolderIsAnAccessError) {
    EXPECT_EQ(failureNumber([&] { loadSettings(file); }), 53);
    fs::create_directory(file);
    EXPECT_EQ(failureNumber([&] { loadSettings(file); }), 75);
}

// A FIFO in place of the file would block the start-up for good; it is an
// access error like any other file that is not a plain one.
TEST_F(SettingsFileTest, FifoInPlaceOfTheFileIsAnAccessErrorNotAHang) {
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    EXPECT_EQ(failureNumber([&] { loadSettings(file); }), 75);
}

// Control characters, escape sequences and bytes above 127 are the
// operator's own text: kept byte for byte, never interpreted.
TEST_F(SettingsFileTest, HandEditedBytesAreKeptAsTheyAre) {
    const std::string callsign("\x1b[2J\x07\x80\xff\xdb", 8);
    const std::string locator("\x00\x7f\x9b\x31m\x1b", 6);
    const std::string date("\x1b]0;x\x07\x08\x0c", 8);
    write(callsign + "\r\n" + locator + "\r\n" + date + "\r\n");
    const StationSettings s = loadSettings(file);
    EXPECT_EQ(s.callsign, callsign);
    EXPECT_EQ(s.ownLocator, locator);
    EXPECT_EQ(s.lastQuit, date);
}

TEST_F(SettingsFileTest, SavesTheThreeLinesExactly) {
    struct SaveCase {
        const char* caller;
        StationSettings settings;
        std::string expected;
    };
    const std::vector<SaveCase> cases = {
        {"registration", {"NOCALL", "FN31PR", "01-01-1996"}, "NOCALL\r\nFN31PR\r\n01-01-1996\r\n"},
        {"own locator changed", {"DL1ABC", "JO62QM", "03-07-1996"}, "DL1ABC\r\nJO62QM\r\n03-07-1996\r\n"},
        {"quit", {"DL1ABC", "JO62QM", "12-31-1999"}, "DL1ABC\r\nJO62QM\r\n12-31-1999\r\n"},
    };
    write("DL1ABC\r\nJO40AB\r\n01-01-1996\r\n");
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.caller);
        saveSettings(c.settings, file);
        EXPECT_EQ(bytes(), c.expected);
        const StationSettings back = loadSettings(file);
        EXPECT_EQ(back.callsign, c.settings.callsign);
        EXPECT_EQ(back.ownLocator, c.settings.ownLocator);
        EXPECT_EQ(back.lastQuit, c.settings.lastQuit);
        EXPECT_EQ(folderNames(), std::vector<std::string>{kSettingsFileName});
    }
}

TEST_F(SettingsFileTest, KeepsThePermissionBitsOfTheOldFile) {
    write("old\r\n");
    ::chmod(file.c_str(), 0640);
    saveSettings({"DL1ABC", "JO40AB", "03-07-1996"}, file);
    EXPECT_EQ(mode(), 0640u);
}

TEST_F(SettingsFileTest, WritesThroughALinkAndLeavesItALink) {
    const fs::path target = folder / "elsewhere.dat";
    std::ofstream(target, std::ios::binary) << "old\r\n";
    fs::create_symlink(target, file);
    saveSettings({"DL1ABC", "JO40AB", "03-07-1996"}, file);
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(bytes(), "DL1ABC\r\nJO40AB\r\n03-07-1996\r\n");
    EXPECT_EQ(folderNames().size(), 2u);
}

TEST_F(SettingsFileTest, ReadOnlyFileIsAnAccessErrorAndStaysAsItWas) {
    const std::string old = "DL1ABC\r\nJO40AB\r\n01-01-1996\r\n";
    write(old);
    ::chmod(file.c_str(), 0444);
    EXPECT_EQ(failureNumber([&] { saveSettings({"NOCALL", "FN31PR", "01-01-1996"}, file); }), 75);
    EXPECT_EQ(bytes(), old);
    EXPECT_EQ(mode(), 0444u);
    EXPECT_EQ(folderNames(), std::vector<std::string>{kSettingsFileName});
    // Reading a read-only file works.
    EXPECT_EQ(loadSettings(file).callsign, "DL1ABC");
}

TEST_F(SettingsFileTest, FolderInPlaceOfTheFileIsAnAccessError) {
    fs::create_directory(file);
    EXPECT_EQ(failureNumber([&] { saveSettings({"NOCALL", "FN31PR", "01-01-1996"}, file); }), 75);
}

// Each system call of the save made to fail in turn, with an unnamed new
// file and with a named one (where the file system has no unnamed files):
// the failure number follows the error, and the old file is left byte for
// byte with nothing beside it.
TEST_F(SettingsFileTest, FailedSaveLeavesTheOldFileWhole) {
    enum class Call { Open, Write, Fsync, Link, Rename };
    struct FailCase {
        const char* name;
        Call call;
        int error;
        int failure;
    };
    const std::vector<FailCase> cases = {
        {"disk full half-way", Call::Write, ENOSPC, 61},
        {"quota exceeded half-way", Call::Write, EDQUOT, 61},
        {"write-protected disk", Call::Open, EROFS, 70},
        {"input/output error", Call::Write, EIO, 75},
        {"disk full at the flush", Call::Fsync, ENOSPC, 61},
        {"flush fails", Call::Fsync, EIO, 75},
        {"folder full when the new file is named", Call::Link, ENOSPC, 61},
        {"rename on a read-only mount", Call::Rename, EROFS, 70},
        {"rename fails", Call::Rename, EXDEV, 75},
    };
    const std::string old = "DL1ABC\r\nJO40AB\r\n01-01-1996\r\n";
    for (const bool named : {false, true}) {
        for (const FailCase& c : cases) {
            if (named && c.call == Call::Link) continue;
            SCOPED_TRACE(std::string(c.name) + (named ? ", named new file" : ", unnamed new file"));
            write(old);
            SettingsFileCalls& calls = settingsFileCalls();
            calls = defaultSettingsFileCalls();
            if (named) calls.openat = noUnnamedFiles(calls.openat);
            const int error = c.error;
            switch (c.call) {
                case Call::Open:
                    calls.openat = [error](int, const char*, int, mode_t) { return errno = error, -1; };
                    break;
                case Call::Write:
                    // Five bytes reach the file, then the error.
                    calls.pwrite = [error, written = size_t{0}](int fd, const void* data, size_t size,
                                                                off_t offset) mutable -> ssize_t {
                        if (written >= 5) return errno = error, -1;
                        const size_t n = std::min(size, 5 - written);
                        written += n;
                        return ::pwrite(fd, data, n, offset);
                    };
                    break;
                case Call::Fsync: calls.fsync = [error](int) { return errno = error, -1; }; break;
                case Call::Link:
                    calls.linkat = [error](int, const char*, int, const char*, int) { return errno = error, -1; };
                    break;
                case Call::Rename:
                    calls.renameat = [error](int, const char*, int, const char*, unsigned) {
                        return errno = error, -1;
                    };
                    break;
            }
            EXPECT_EQ(failureNumber([&] { saveSettings({"NOCALL", "FN31PR", "01-01-1996"}, file); }), c.failure);
            EXPECT_EQ(bytes(), old);
            EXPECT_EQ(folderNames(), std::vector<std::string>{kSettingsFileName});
        }
    }
}

TEST_F(SettingsFileTest, FolderThatTakesNoNewFileWithoutOldFileIsPermissionDenied) {
    settingsFileCalls().openat = [](int, const char*, int, mode_t) { return errno = EACCES, -1; };
    EXPECT_EQ(failureNumber([&] { saveSettings({"NOCALL", "FN31PR", "01-01-1996"}, file); }), 70);
    EXPECT_TRUE(folderNames().empty());
}

TEST_F(SettingsFileTest, FolderThatTakesNoNewFileWritesTheOldFileInPlace) {
    write("DL1ABC\r\nJO40AB\r\n01-01-1996\r\n");
    settingsFileCalls().openat = noNewFiles(settingsFileCalls().openat);
    saveSettings({"NOCALL", "FN31PR", "01-01-1996"}, file);
    EXPECT_EQ(bytes(), "NOCALL\r\nFN31PR\r\n01-01-1996\r\n");
    EXPECT_EQ(folderNames(), std::vector<std::string>{kSettingsFileName});
}

// While the new contents are being written, USER.DAT is still the old file:
// a save cut off at any byte loses nothing.
TEST_F(SettingsFileTest, OldFileIsWholeUntilTheNewOneIsOnDisk) {
    const std::string old = "DL1ABC\r\nJO40AB\r\n01-01-1996\r\n";
    write(old);
    int writes = 0, synced = 0;
    bool oldSeenEachTime = true;
    SettingsFileCalls& calls = settingsFileCalls();
    calls.pwrite = [&](int fd, const void* data, size_t, off_t offset) -> ssize_t {
        ++writes;
        oldSeenEachTime = oldSeenEachTime && bytes() == old;
        return ::pwrite(fd, data, 1, offset);  // one byte at a time: short writes are resumed
    };
    calls.fsync = [&](int fd) {
        ++synced;
        oldSeenEachTime = oldSeenEachTime && bytes() == old;
        return ::fsync(fd);
    };
    calls.renameat = [&](int fromDir, const char* from, int toDir, const char* to, unsigned) {
        EXPECT_EQ(synced, 1) << "renamed before the flush";
        return ::renameat(fromDir, from, toDir, to);
    };
    saveSettings({"NOCALL", "FN31PR", "01-01-1996"}, file);
    EXPECT_EQ(writes, 28);
    EXPECT_TRUE(oldSeenEachTime);
    EXPECT_EQ(bytes(), "NOCALL\r\nFN31PR\r\n01-01-1996\r\n");
}

// ---------------------------------------------------------------------------
// Links. In a sticky folder every user may write, such as /tmp, a link is
// followed only by its owner or when it belongs to the folder's owner, the
// kernel's rule; where it may not be followed the save fails with 75 and
// nothing outside the folder changes. A dangling link that may be followed
// gets its file, and stays a link.

TEST_F(SettingsFileTest, LinkInAStickyFolderIsFollowedOnlyWhereTheKernelWould) {
    if (!test::runningAsRoot()) GTEST_SKIP() << "needs root to give links and folders to other users";
    struct LinkCase {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        bool dangling;
        bool followed;
    };
    const std::vector<LinkCase> cases = {
        {"another user's link", 01777, 0, kNobody, false, false},
        {"another user's dangling link", 01777, 0, kNobody, true, false},
        {"own link", 01777, 0, 0, false, true},
        {"own dangling link", 01777, 0, 0, true, true},
        {"the folder owner's link", 01777, kNobody, kNobody, false, true},
        {"another user's link in a folder that is not sticky", 0777, 0, kNobody, false, true},
        {"another user's dangling link in a folder that is not sticky", 0777, 0, kNobody, true, true},
    };
    const std::string precious = "root:x:0:0:root:/root:/bin/bash\n";
    int number = 0;
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder outside{"zorb-outside"};
        const fs::path target = outside.file("precious");
        if (!c.dangling) makeFile(target, precious, 0, 0600);
        const fs::path shared = makeFolder(folder / std::to_string(number++), c.folderOwner, c.folderMode);
        const fs::path link = shared / kSettingsFileName;
        fs::create_symlink(target, link);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);

        const int failure = failureNumber([&] { saveSettings(kNew, link); });
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(namesIn(shared), std::vector<std::string>{kSettingsFileName});
        if (c.followed) {
            EXPECT_EQ(failure, 0);
            EXPECT_EQ(test::readFile(target), kNewBytes);
            EXPECT_EQ(loadSettings(link).ownLocator, "FN31PR");
            if (!c.dangling) {
                EXPECT_EQ(statusOf(target).st_mode & 07777, 0600u);
            }
        } else {
            EXPECT_EQ(failure, 75);
            EXPECT_EQ(test::readFile(target), c.dangling ? std::nullopt : std::optional<std::string>(precious));
            EXPECT_EQ(namesIn(outside.path()), c.dangling ? std::vector<std::string>{}
                                                          : std::vector<std::string>{"precious"});
            // Nor is it read through.
            EXPECT_EQ(failureNumber([&] { loadSettings(link); }), 75);
        }
    }
}

// The same for a user without privileges, whose own file elsewhere another
// user's link in /tmp points at.
TEST_F(SettingsFileTest, AnotherUsersLinkCannotOverwriteAnUnprivilegedUsersFile) {
    if (!test::runningAsRoot()) GTEST_SKIP() << "needs root to act as two other users";
    ::chmod(folder.c_str(), 0755);
    const fs::path home = makeFolder(folder / "home", kNobody, 0755);
    const fs::path notes = home / "notes";
    makeFile(notes, "my notes\n", kNobody, 0644);
    const fs::path shared = makeFolder(folder / "tmp", 0, 01777);
    fs::create_symlink(notes, shared / kSettingsFileName);
    ::lchown((shared / kSettingsFileName).c_str(), kOtherUser, kOtherUser);

    EXPECT_EQ(saveAs(kNobody, shared / kSettingsFileName), 75);
    EXPECT_EQ(test::readFile(notes), "my notes\n");
    EXPECT_EQ(namesIn(home), std::vector<std::string>{"notes"});

    // Their own link there is theirs to follow.
    fs::remove(shared / kSettingsFileName);
    fs::create_symlink(notes, shared / kSettingsFileName);
    ::lchown((shared / kSettingsFileName).c_str(), kNobody, kNobody);
    EXPECT_EQ(saveAs(kNobody, shared / kSettingsFileName), 0);
    EXPECT_EQ(test::readFile(notes), kNewBytes);
    EXPECT_EQ(namesIn(home), std::vector<std::string>{"notes"});
}

// ---------------------------------------------------------------------------
// Writing in place, where the folder takes no new file: the final length is
// reserved first, the new bytes overwrite the old, the file is cut last,
// and a step that fails puts the old bytes back.

TEST_F(SettingsFileTest, FailedInPlaceSaveLeavesTheOldBytes) {
    enum class Call { Reserve, Write, Flush, Cut };
    struct Case {
        const char* name;
        std::string old;
        Call call;
        int error;
        int failure;
        bool reservations = true;  // whether the file system reserves space
    };
    const std::string longer = "DL1ABCDEFG\r\nJO40AB\r\n01-01-1996\r\n\r\n";
    const std::string shorter = "DL1A\r\nJO40AB\r\n01-01-1996\r\n";
    const std::vector<Case> cases = {
        {"disk full at the reservation", shorter, Call::Reserve, ENOSPC, 61},
        {"quota exceeded at the reservation", longer, Call::Reserve, EDQUOT, 61},
        {"disk full half-way", longer, Call::Write, ENOSPC, 61},
        {"input/output error half-way", shorter, Call::Write, EIO, 75},
        {"flush fails", longer, Call::Flush, EIO, 75},
        {"cut fails", longer, Call::Cut, EIO, 75},
        {"no reservations: disk full past the old end", shorter, Call::Write, ENOSPC, 61, false},
        {"no reservations: error half-way", shorter, Call::Write, EIO, 75, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.old);
        SettingsFileCalls& calls = settingsFileCalls();
        calls = defaultSettingsFileCalls();
        calls.openat = noNewFiles(calls.openat);
        int writes = 0;
        // The call fails once; what follows it works again.
        const int error = c.error;
        auto once = [error, failed = false]() mutable { return !std::exchange(failed, true) && (errno = error, true); };
        switch (c.call) {
            case Call::Reserve:
                calls.fallocate = [once](int, int, off_t, off_t) mutable { return once() ? -1 : 0; };
                break;
            case Call::Write:
                // Five bytes reach the file, then the error.
                calls.pwrite = [once, written = size_t{0}](int fd, const void* data, size_t size,
                                                           off_t offset) mutable -> ssize_t {
                    if (written >= 5 && once()) return -1;
                    const size_t n = written >= 5 ? size : std::min(size, 5 - written);
                    written += n;
                    return ::pwrite(fd, data, n, offset);
                };
                break;
            case Call::Flush: calls.fsync = [once](int fd) mutable { return once() ? -1 : ::fsync(fd); }; break;
            case Call::Cut:
                calls.ftruncate = [once](int fd, off_t length) mutable { return once() ? -1 : ::ftruncate(fd, length); };
                break;
        }
        if (!c.reservations) calls.fallocate = [](int, int, off_t, off_t) { return errno = EOPNOTSUPP, -1; };
        const auto write = calls.pwrite;
        calls.pwrite = [&writes, write](int fd, const void* data, size_t size, off_t offset) {
            ++writes;
            return write(fd, data, size, offset);
        };
        EXPECT_EQ(failureNumber([&] { saveSettings(kNew, file); }), c.failure);
        EXPECT_EQ(bytes(), c.old);
        EXPECT_EQ(folderNames(), std::vector<std::string>{kSettingsFileName});
        if (c.call == Call::Reserve) {
            EXPECT_EQ(writes, 0) << "an old byte was written before the space was there";
        }
    }
}

// A kill during the in-place save: up to the overwrite the file is the old
// one; after it and before the cut it holds the new lines with the old tail
// behind them, which the reader never reaches.
TEST_F(SettingsFileTest, InPlaceSaveKilledHalfWayReadsAsTheOldOrTheNewSettings) {
    enum class At { Reserve, Write, Flush, Cut };
    const std::string old = "DL1ABCDEFG\r\nJO40AB\r\n03-07-1996\r\n";
    for (const auto& [at, newer] : {std::pair{At::Reserve, false}, std::pair{At::Write, false},
                                    std::pair{At::Flush, true}, std::pair{At::Cut, true}}) {
        SCOPED_TRACE(static_cast<int>(at));
        write(old);
        const int status = inChild([&, at = at] {
            SettingsFileCalls& calls = settingsFileCalls();
            calls.openat = noNewFiles(calls.openat);
            const auto die = [] { return ::raise(SIGKILL); };
            if (at == At::Reserve) calls.fallocate = [die](int, int, off_t, off_t) { return die(); };
            if (at == At::Write) calls.pwrite = [die](int, const void*, size_t, off_t) -> ssize_t { return die(); };
            if (at == At::Flush) calls.fsync = [die](int) { return die(); };
            if (at == At::Cut) calls.ftruncate = [die](int, off_t) { return die(); };
            saveSettings(kNew, file);
            return 0;
        });
        EXPECT_EQ(status, 128 + SIGKILL);
        const StationSettings read = loadSettings(file);
        EXPECT_EQ(read.callsign, newer ? "NOCALL" : "DL1ABCDEFG");
        EXPECT_EQ(read.ownLocator, newer ? "FN31PR" : "JO40AB");
        EXPECT_EQ(folderNames(), std::vector<std::string>{kSettingsFileName});
    }
}

// A folder that only root could write to: for its owner without privileges
// the save goes in place, and a full disk there loses nothing.
TEST_F(SettingsFileTest, WriteProtectedFolderOfAnUnprivilegedUserIsWrittenInPlace) {
    const uid_t user = test::unprivilegedUid();
    ::chmod(folder.c_str(), 0755);
    const fs::path mine = makeFolder(folder / "mine", user, 0755);
    const fs::path userDat = mine / kSettingsFileName;
    const std::string old = "DL1ABCDEFG\r\nJO40AB\r\n03-07-1996\r\n";
    makeFile(userDat, old, user, 0644);
    ::chmod(mine.c_str(), 0555);

    const int diskFull = inChild(
        [&] {
            // Five bytes reach the file, then the disk is full once.
            settingsFileCalls().pwrite = [calls = 0](int fd, const void* data, size_t size,
                                                     off_t offset) mutable -> ssize_t {
                if (++calls == 6) return errno = ENOSPC, -1;
                return ::pwrite(fd, data, calls < 6 ? 1 : size, offset);
            };
            return failureNumber([&] { saveSettings(kNew, userDat); });
        },
        test::unprivilegedUser());
    EXPECT_EQ(diskFull, 61);
    EXPECT_EQ(test::readFile(userDat), old);

    EXPECT_EQ(saveAs(test::unprivilegedUser(), userDat), 0);
    EXPECT_EQ(test::readFile(userDat), kNewBytes);
    EXPECT_EQ(namesIn(mine), std::vector<std::string>{kSettingsFileName});
    ::chmod(mine.c_str(), 0755);
}

// A folder that may be searched but not listed still holds a file that may
// be read and saved.
TEST_F(SettingsFileTest, FolderThatCannotBeListedStillServes) {
    const uid_t user = test::unprivilegedUid();
    ::chmod(folder.c_str(), 0755);
    const fs::path hidden = makeFolder(folder / "hidden", user, 0755);
    makeFile(hidden / kSettingsFileName, "DL1ABC\r\nJO40AB\r\n03-07-1996\r\n", user, 0644);
    ::chmod(hidden.c_str(), 0311);
    const int status = inChild(
        [&] {
            if (loadSettings(hidden / kSettingsFileName).callsign != "DL1ABC") return 1;
            saveSettings(kNew, hidden / kSettingsFileName);
            return loadSettings(hidden / kSettingsFileName).callsign == "NOCALL" ? 0 : 2;
        },
        test::unprivilegedUser());
    EXPECT_EQ(status, 0);
    ::chmod(hidden.c_str(), 0755);
    EXPECT_EQ(namesIn(hidden), std::vector<std::string>{kSettingsFileName});
}

// In a sticky folder only its owner may replace another user's file, though
// everyone its mode lets write may write it: then the save writes in place,
// and the file keeps its owner and mode.
TEST_F(SettingsFileTest, AnotherUsersWritableFileInAStickyFolderIsWrittenInPlace) {
    if (!test::runningAsRoot()) GTEST_SKIP() << "needs root to act as two other users";
    ::chmod(folder.c_str(), 0755);
    const fs::path shared = makeFolder(folder / "tmp", 0, 01777);
    const fs::path userDat = shared / kSettingsFileName;
    makeFile(userDat, "DL1ABC\r\nJO40AB\r\n03-07-1996\r\n", kOtherUser, 0666);

    EXPECT_EQ(saveAs(kNobody, userDat), 0);
    EXPECT_EQ(test::readFile(userDat), kNewBytes);
    EXPECT_EQ(statusOf(userDat).st_uid, kOtherUser);
    EXPECT_EQ(statusOf(userDat).st_mode & 07777, 0666u);
    EXPECT_EQ(namesIn(shared), std::vector<std::string>{kSettingsFileName});
}

// ---------------------------------------------------------------------------
// Huge files. An 8 GiB sparse USER.DAT under a 1 GiB memory limit: the
// start-up reads it in bounded memory and goes to the registration (nothing
// but NUL bytes) or to the main screen (three good lines, then the hole).

TEST(HugeSettingsFile, LeadsToTheRegistrationOrTheMainScreenWithinAMemoryLimit) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
    constexpr off_t kEightGiB = off_t{8} << 30;
    struct Case {
        const char* name;
        std::string start;
        bool registration;
    };
    const std::vector<Case> cases = {
        {"all NUL bytes", "", true},
        {"three lines, then NUL bytes", "DL1ABC\r\nJO40AB\r\n03-07-1996\r\n", false},
        {"a callsign that runs into the hole", "DL1ABC", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int status = inChild([&] {
            test::ScreenRig rig("03-07-1996");
            rig.writeSettings(c.start);
            if (::truncate(rig.settingsFile().c_str(), kEightGiB) != 0) return 3;
            const rlimit limit{rlim_t{1} << 30, rlim_t{1} << 30};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) return 4;
            if (rig.run().has_value()) return 5;
            const bool registration = rig.text().find("Hit any key to continue") != std::string::npos;
            const bool main = rig.row(3).find("DL1ABC") != std::string::npos;
            return registration == c.registration && main == !c.registration ? 0 : 6;
        });
        EXPECT_EQ(status, 0);
    }
}

// A hole reads as the NUL bytes it stands for: the same items as the same
// bytes written out.
TEST_F(SettingsFileTest, HoleInASparseFileReadsAsItsNulBytes) {
    const off_t gap = 300000;
    const std::string rest = "CD\r\nJO40AB\r\n03-07-1996\r\n";
    write("AB");
    {
        const int fd = ::open(file.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, rest.data(), rest.size(), 2 + gap), static_cast<ssize_t>(rest.size()));
        ::close(fd);
    }
    ASSERT_LT(statusOf(file).st_blocks * 512, gap) << "the file system made no hole";
    const StationSettings sparse = loadSettings(file);
    write("AB" + std::string(static_cast<size_t>(gap), '\0') + rest);
    const StationSettings dense = loadSettings(file);
    const std::string expected = "AB" + std::string(1020, '\0') + "CD";
    EXPECT_EQ(sparse.callsign, expected);
    EXPECT_EQ(dense.callsign, expected);
    EXPECT_EQ(sparse.ownLocator, "JO40AB");
    EXPECT_EQ(sparse.lastQuit, "03-07-1996");
}

// ---------------------------------------------------------------------------
// Killed saves. The new file has no name until it is complete, so a kill
// leaves nothing; where the file system has no unnamed files, the next save
// of the same user removes what a killed one left, once its process is
// gone, and leaves another user's alone.

TEST_F(SettingsFileTest, KilledSaveLeavesNoFileBehind) {
    const std::string old = "DL1ABC\r\nJO40AB\r\n03-07-1996\r\n";
    write(old);
    const int status = inChild([&] {
        settingsFileCalls().fsync = [](int) { return ::raise(SIGKILL); };
        saveSettings(kNew, file);
        return 0;
    });
    EXPECT_EQ(status, 128 + SIGKILL);
    EXPECT_EQ(folderNames(), std::vector<std::string>{kSettingsFileName});
    EXPECT_EQ(bytes(), old);
}

TEST_F(SettingsFileTest, NextSaveRemovesOnlyWhatThisUsersEndedSavesLeft) {
    if (!test::runningAsRoot()) GTEST_SKIP() << "needs root to act as another user";
    ::chmod(folder.c_str(), 0755);
    const fs::path shared = makeFolder(folder / "tmp", 0, 01777);
    const fs::path userDat = shared / kSettingsFileName;
    makeFile(userDat, "DL1ABC\r\nJO40AB\r\n03-07-1996\r\n", 0, 0666);

    // A save without unnamed files that stops at its flush, by `signal`.
    const auto stoppedSave = [&](std::optional<uid_t> user, int signal) {
        return test::startChild(
            [&, signal] {
                SettingsFileCalls& calls = settingsFileCalls();
                calls.openat = noUnnamedFiles(calls.openat);
                calls.fsync = [signal](int) { return ::raise(signal); };
                saveSettings(kNew, userDat);
                return 0;
            },
            user);
    };
    std::vector<std::string> before = namesIn(shared);
    const auto newName = [&] {
        const std::vector<std::string> now = namesIn(shared);
        std::vector<std::string> added;
        std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(added));
        before = now;
        return added.size() == 1 ? added[0] : std::to_string(added.size()) + " new files";
    };
    const pid_t killed = stoppedSave(std::nullopt, SIGKILL);
    ASSERT_EQ(test::waitChild(killed), 128 + SIGKILL);
    const std::string ownLeftover = newName();
    ASSERT_EQ(test::waitChild(stoppedSave(kNobody, SIGKILL)), 128 + SIGKILL);
    const std::string nobodysLeftover = newName();
    const pid_t stopped = stoppedSave(std::nullopt, SIGSTOP);
    int status = 0;
    ASSERT_EQ(::waitpid(stopped, &status, WUNTRACED), stopped);
    ASSERT_TRUE(WIFSTOPPED(status));
    const std::string runningSave = newName();
    // As an earlier version named them; one of another machine; a file
    // that only looks alike.
    const std::string earlierVersion = ".USER.DAT." + std::to_string(killed) + ".3.tmp";
    const std::string otherMachine = ".USER.DAT.elsewhere.example." + std::to_string(killed) + ".3.tmp";
    const std::string lookAlike = ".USER.DAT.notes.tmp";
    for (const std::string& name : {earlierVersion, otherMachine, lookAlike}) test::writeFile(shared / name, "x");

    saveSettings(kNew, userDat);
    std::vector<std::string> expected = {kSettingsFileName, nobodysLeftover, runningSave, otherMachine, lookAlike};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(shared), expected);

    ::kill(stopped, SIGKILL);
    EXPECT_EQ(test::waitChild(stopped), 128 + SIGKILL);
    saveSettings(kNew, userDat);
    expected.erase(std::find(expected.begin(), expected.end(), runningSave));
    EXPECT_EQ(namesIn(shared), expected);

    EXPECT_EQ(saveAs(kNobody, userDat), 0);
    expected.erase(std::find(expected.begin(), expected.end(), nobodysLeftover));
    EXPECT_EQ(namesIn(shared), expected);
    EXPECT_EQ(test::readFile(userDat), kNewBytes);
}

}  // namespace
}  // namespace zorb
