/*
 * Checks how loadSettings() splits a file into three items and how saveSettings() replaces it
 * without losing the old one. Errors are compared by failure number. The fixture gives each test a
 * temporary folder of its own, and tests replace entries of the shared table settingsFileCalls()
 * to make single system calls fail or to watch their order. After a save the folder is listed as
 * well, since a leftover file beside the settings would be a fault.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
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
#include "support/FailureNumber.hpp"
#include "support/TempFolder.hpp"

namespace zorb {
namespace {

namespace fs = std::filesystem;

using test::failureNumber;

class SettingsFileTest : public ::testing::Test {
protected:
    // The table is shared by all tests, and some replacements capture a test's local variables by
    // reference, so none may stay in place after it.
    void TearDown() override { settingsFileCalls() = defaultSettingsFileCalls(); }

    void write(const std::string& bytes) { test::writeFile(file, bytes); }
    // A missing file reads the same as an empty one here.
    std::string bytes() const { return test::readFile(file).value_or(""); }
    // Directory order is unspecified, so the callers compare the whole list only when they expect
    // a single name.
    std::vector<std::string> folderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        return names;
    }
    // stat() follows links, and the mask drops the file type but keeps the permission and special
    // bits.
    mode_t mode() const {
        struct stat st {};
        ::stat(file.c_str(), &st);
        return st.st_mode & 07777;
    }

    // The order of these three members matters: folder is initialised from scratch, and file from
    // folder.
    test::TempFolder scratch{"zorb-settings"};
    fs::path folder = scratch.path();
    fs::path file = folder / kSettingsFileName;
};

struct ReadCase {
    const char* name;
    std::string contents;
    std::vector<std::string> items;  // callsign, locator, date; empty when it fails
    // Zero means the file loads; otherwise the number expected from the failed load.
    int failure = 0;
};

TEST_F(SettingsFileTest, ReadingRules) {
    // What counts is items, not lines: the first three are taken and the rest is ignored. In
    // "comma splits a line" the third item is therefore JO40AB and the date is not reached. An
    // empty line counts as an item, blanks at the end of the file do not, and running out before
    // the third item gives 62.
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
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.contents);
        if (c.failure != 0) {
            EXPECT_EQ(failureNumber([&] { loadSettings(file); }), c.failure);
            continue;
        }
        const StationSettings s = loadSettings(file);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((std::vector<std::string>{s.callsign, s.ownLocator, s.lastQuit}), c.items);
    }
}

// The same path is tried twice, first with nothing there and then as a folder.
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
    // The lengths are given because the locator starts with a zero byte, which would end a plain C
    // string at once. None of the bytes is one that the reading rules treat specially, such as a
    // comma, quote, tab, line end or code 26.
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
        // Each save goes over the result of the one before, so a longer or older text showing
        // through would be noticed.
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
    // The save puts a new file in the old one's place, so the old bits have to be carried over to
    // it.
    EXPECT_EQ(mode(), 0640u);
}

TEST_F(SettingsFileTest, WritesThroughALinkAndLeavesItALink) {
    const fs::path target = folder / "elsewhere.dat";
    std::ofstream(target, std::ios::binary) << "old\r\n";
    fs::create_symlink(target, file);
    saveSettings({"DL1ABC", "JO40AB", "03-07-1996"}, file);
    // A rename onto the link's own path would have replaced the link with a plain file.
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(bytes(), "DL1ABC\r\nJO40AB\r\n03-07-1996\r\n");
    // The link and its target, and no third name.
    EXPECT_EQ(folderNames().size(), 2u);
}

TEST_F(SettingsFileTest, ReadOnlyFileIsAnAccessErrorAndStaysAsItWas) {
    const std::string old = "DL1ABC\r\nJO40AB\r\n01-01-1996\r\n";
    write(old);
    ::chmod(file.c_str(), 0444);
    // A rename needs write permission on the folder, not on the file it replaces, so the refusal
    // has to come from looking at the old file itself.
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

// Each system call of the save made to fail in turn: the failure number
// follows the error, and the old file is left byte for byte with nothing
// beside it.
TEST_F(SettingsFileTest, FailedSaveLeavesTheOldFileWhole) {
    enum class Call { Open, Write, Fsync, Rename };
    struct FailCase {
        const char* name;
        Call call;
        int error;
        int failure;
    };
    // The number depends on the error and not on the call: a full disk gives 61 at the write and
    // at the flush alike, while EROFS and EPERM give 70 and EIO and EXDEV give 75.
    const std::vector<FailCase> cases = {
        {"disk full half-way", Call::Write, ENOSPC, 61},
        {"quota exceeded half-way", Call::Write, EDQUOT, 61},
        {"write-protected disk", Call::Open, EROFS, 70},
        {"input/output error", Call::Write, EIO, 75},
        {"disk full at the flush", Call::Fsync, ENOSPC, 61},
        {"flush fails", Call::Fsync, EIO, 75},
        {"rename refused", Call::Rename, EPERM, 70},
        {"rename fails", Call::Rename, EXDEV, 75},
    };
    const std::string old = "DL1ABC\r\nJO40AB\r\n01-01-1996\r\n";
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        write(old);
        SettingsFileCalls& calls = settingsFileCalls();
        // Clears the replacement of the case before, so that just one call fails at a time.
        calls = defaultSettingsFileCalls();
        const int error = c.error;
        switch (c.call) {
            case Call::Open:
                calls.open = [error](const char*, int, mode_t) { return errno = error, -1; };
                break;
            case Call::Write:
                // Five bytes reach the file, then the error.
                calls.write = [error, written = size_t{0}](int fd, const void* data, size_t size) mutable -> ssize_t {
                    // The count lives in the mutable lambda. If the first call offers all 28
                    // bytes, 5 are written and reported as a short write; the call for the other
                    // 23 then fails.
                    if (written >= 5) return errno = error, -1;
                    const size_t n = std::min(size, 5 - written);
                    written += n;
                    return ::write(fd, data, n);
                };
                break;
            case Call::Fsync: calls.fsync = [error](int) { return errno = error, -1; }; break;
            case Call::Rename: calls.rename = [error](const char*, const char*) { return errno = error, -1; }; break;
        }
        EXPECT_EQ(failureNumber([&] { saveSettings({"NOCALL", "FN31PR", "01-01-1996"}, file); }), c.failure);
        EXPECT_EQ(bytes(), old);
        // The partly written new file must be gone too.
        EXPECT_EQ(folderNames(), std::vector<std::string>{kSettingsFileName});
    }
}

TEST_F(SettingsFileTest, FolderThatTakesNoNewFileWithoutOldFileIsPermissionDenied) {
    // Every open fails here, and with no old file there is nothing to write in place, so the save
    // gives up with 70.
    settingsFileCalls().open = [](const char*, int, mode_t) { return errno = EACCES, -1; };
    EXPECT_EQ(failureNumber([&] { saveSettings({"NOCALL", "FN31PR", "01-01-1996"}, file); }), 70);
    EXPECT_TRUE(folderNames().empty());
}

TEST_F(SettingsFileTest, FolderThatTakesNoNewFileWritesTheOldFileInPlace) {
    write("DL1ABC\r\nJO40AB\r\n01-01-1996\r\n");
    // Taken before the replacement goes in; looked up later, the entry would be the lambda itself
    // and call itself without end.
    const auto real = settingsFileCalls().open;
    settingsFileCalls().open = [real](const char* path, int flags, mode_t mode) {
        // Only opens that may create a file fail, so the existing one can still be opened and
        // written directly.
        if (flags & O_CREAT) return errno = EACCES, -1;
        return real(path, flags, mode);
    };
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
    // Ignores the offered size and looks at the old file before each byte goes out.
    calls.write = [&](int fd, const void* data, size_t) -> ssize_t {
        ++writes;
        oldSeenEachTime = oldSeenEachTime && bytes() == old;
        return ::write(fd, data, 1);  // one byte at a time: short writes are resumed
    };
    calls.fsync = [&](int fd) {
        ++synced;
        oldSeenEachTime = oldSeenEachTime && bytes() == old;
        return ::fsync(fd);
    };
    calls.rename = [&](const char* from, const char* to) {
        // The flush has to come first: renamed earlier, the name could point at contents not yet
        // on disk when the machine stops.
        EXPECT_EQ(synced, 1) << "renamed before the flush";
        return ::rename(from, to);
    };
    saveSettings({"NOCALL", "FN31PR", "01-01-1996"}, file);
    // One call for each byte: 8 for the callsign line, 8 for the locator line and 12 for the date
    // line, line ends included.
    EXPECT_EQ(writes, 28);
    EXPECT_TRUE(oldSeenEachTime);
    EXPECT_EQ(bytes(), "NOCALL\r\nFN31PR\r\n01-01-1996\r\n");
}

}  // namespace
}  // namespace zorb
