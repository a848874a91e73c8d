#include "station/Settings.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

#include "shell/Failure.hpp"

namespace zorb {

namespace {

constexpr char kEndOfText = 26;
constexpr int kMostLinks = 40;  // as the kernel's own limit

// Closes the descriptor on every way out, so that no failure leaves the
// file open.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    // Closes now and reports the result; the descriptor is gone either way.
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

FailureKind readingFailure(int error) {
    return error == ENOENT || error == ENOTDIR ? FailureKind::FileNotFound : FailureKind::PathFileAccessError;
}

FailureKind writingFailure(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT: return FailureKind::DiskFull;
        case EACCES:
        case EPERM:
        case EROFS: return FailureKind::PermissionDenied;
        default: return FailureKind::PathFileAccessError;
    }
}

[[noreturn]] void failOnError(int error) { fail(writingFailure(error)); }

// ---------------------------------------------------------------------------
// Finding the file: the folder that holds it, and its name there.

struct SettingsPlace {
    FileDescriptor folder;
    bool folderReadable = false;  // can be listed and flushed
    std::string name;
    bool exists = false;
    bool throughLink = false;
    struct stat status {};
};

// For reading where possible; a folder that may be searched but not read
// still holds a file that may be opened.
int openFolder(int base, const std::string& path, bool& readable) {
    int fd = ::openat(base, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    readable = fd >= 0;
    if (fd < 0 && errno == EACCES) fd = ::openat(base, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return fd;
}

// The kernel's rule for links in a sticky world-writable folder such as
// /tmp: only the link's owner follows it, unless it belongs to the folder's
// owner. It is applied here whether or not the kernel enforces it, since a
// link planted there is how another user's file would be overwritten.
bool mayFollow(const struct stat& folder, const struct stat& link) {
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

std::optional<std::string> readLink(int folder, const std::string& name) {
    std::string target(256, '\0');
    for (;;) {
        const ssize_t length = ::readlinkat(folder, name.c_str(), target.data(), target.size());
        if (length < 0) return std::nullopt;
        if (static_cast<size_t>(length) < target.size()) {
            target.resize(static_cast<size_t>(length));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

// Follows links one at a time, each under the rule above; the folders on
// the way are the kernel's to find and check. What is left is a plain name
// in an open folder, so nothing later resolves a path again.
SettingsPlace findSettingsFile(const std::filesystem::path& file, FailureKind (*failure)(int)) {
    SettingsPlace place;
    place.name = file.filename().string();
    if (place.name.empty() || place.name == "." || place.name == "..") fail(FailureKind::PathFileAccessError);
    const std::string folder = file.has_parent_path() ? file.parent_path().string() : ".";
    place.folder = FileDescriptor(openFolder(AT_FDCWD, folder, place.folderReadable));
    if (place.folder.get() < 0) fail(failure(errno));
    for (int links = 0;; ++links) {
        if (::fstatat(place.folder.get(), place.name.c_str(), &place.status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) fail(failure(errno));
            place.exists = false;
            return place;
        }
        place.exists = true;
        if (!S_ISLNK(place.status.st_mode)) return place;

        struct stat folderStatus {};
        if (links == kMostLinks || ::fstat(place.folder.get(), &folderStatus) != 0 ||
            !mayFollow(folderStatus, place.status))
            fail(FailureKind::PathFileAccessError);
        const std::optional<std::string> target = readLink(place.folder.get(), place.name);
        if (!target) fail(failure(errno));
        const size_t slash = target->find_last_of('/');
        std::string name = slash == std::string::npos ? *target : target->substr(slash + 1);
        // A link to a folder names no file.
        if (name.empty() || name == "." || name == "..") fail(FailureKind::PathFileAccessError);
        if (slash != std::string::npos) {
            // Relative targets start from the link's own folder, as for the kernel.
            FileDescriptor next(openFolder(place.folder.get(), target->substr(0, slash + 1), place.folderReadable));
            if (next.get() < 0) fail(failure(errno));
            place.folder = std::move(next);
        }
        place.name = std::move(name);
        place.throughLink = true;
    }
}

// ---------------------------------------------------------------------------
// Reading, as a stream: the reading rules let blanks and line feeds run on
// without end, so the file is never held whole.

class ByteStream {
public:
    ByteStream(int fd, off_t size) : fd_(fd), size_(size) {}

    // The next byte, or -1 at the end of the file.
    int peek() {
        if (!fill()) return -1;
        return zeros_ > 0 ? 0 : static_cast<unsigned char>(buffer_[pos_]);
    }
    void advance() {
        if (zeros_ > 0) --zeros_;
        else ++pos_;
    }
    // At a hole in a sparse file: its NUL bytes all at once (0 elsewhere).
    off_t takeHole() { return std::exchange(zeros_, 0); }

private:
    bool fill() {
        if (zeros_ > 0 || pos_ < length_) return true;
        if (ended_) return false;
        // Holes read as NUL bytes; skipping them keeps a huge sparse file
        // as quick as a small one.
        const off_t data = ::lseek(fd_, offset_, SEEK_DATA);
        if (data > offset_) {
            zeros_ = data - offset_;
            offset_ = data;
            return true;
        }
        if (data < 0 && errno == ENXIO) {
            ended_ = true;
            zeros_ = std::max<off_t>(size_ - offset_, 0);
            return zeros_ > 0;
        }
        for (;;) {
            const ssize_t got = ::read(fd_, buffer_, sizeof buffer_);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) fail(FailureKind::PathFileAccessError);
            pos_ = 0;
            length_ = static_cast<size_t>(got);
            offset_ += got;
            ended_ = got == 0;
            return got > 0;
        }
    }

    int fd_;
    off_t size_;
    off_t offset_ = 0;
    off_t zeros_ = 0;
    bool ended_ = false;
    char buffer_[16384];
    size_t pos_ = 0;
    size_t length_ = 0;
};

// An item's characters, of which at most kSettingsItemLimit are held: the
// first half and the latest half.
class BoundedItem {
public:
    void add(char c, off_t count = 1) {
        const size_t toHead = static_cast<size_t>(std::min<off_t>(count, static_cast<off_t>(kHalf - head_.size())));
        head_.append(toHead, c);
        count -= static_cast<off_t>(toHead);
        if (count == 0) return;
        tail_.append(static_cast<size_t>(std::min<off_t>(count, static_cast<off_t>(kHalf))), c);
        if (tail_.size() >= 2 * kHalf) tail_.erase(0, tail_.size() - kHalf);
    }
    std::string text() const {
        return head_ + (tail_.size() <= kHalf ? tail_ : tail_.substr(tail_.size() - kHalf));
    }

private:
    static constexpr size_t kHalf = kSettingsItemLimit / 2;
    std::string head_;
    std::string tail_;
};

// The three items of the file, one at a time, by the rules of the
// sequential-file reader the format comes from.
class ItemReader {
public:
    explicit ItemReader(ByteStream& in) : in_(in) {}

    std::string next() {
        while (in_.peek() == ' ') in_.advance();
        const int c = in_.peek();
        if (c < 0 || c == kEndOfText) fail(FailureKind::InputPastEnd);
        return c == '"' ? quotedItem() : plainItem();
    }

private:
    // NUL bytes of a hole join the item in one go; any other byte singly.
    void take(BoundedItem& item, int c) {
        if (c == 0) {
            if (const off_t hole = in_.takeHole()) return item.add('\0', hole);
        }
        item.add(static_cast<char>(c));
        in_.advance();
    }

    std::string quotedItem() {
        in_.advance();
        BoundedItem item;
        int c;
        while ((c = in_.peek()) >= 0 && c != '"') take(item, c);
        if (c < 0) return item.text();
        in_.advance();
        while ((c = in_.peek()) == ' ' || c == '\t' || c == '\n') in_.advance();
        if (c == ',') in_.advance();
        else if (c == '\r') consumeLineEnd();
        return item.text();
    }

    std::string plainItem() {
        BoundedItem item;
        for (int c; (c = in_.peek()) >= 0;) {
            if (c == ',') {
                in_.advance();
                break;
            }
            if (c == '\r') {
                consumeLineEnd();
                break;
            }
            if (c == kEndOfText) break;  // left for the next item to fail on
            if (c == '\t' || c == '\n') in_.advance();
            else take(item, c);
        }
        return item.text();
    }

    void consumeLineEnd() {
        in_.advance();
        if (in_.peek() == '\n') in_.advance();
    }

    ByteStream& in_;
};

// ---------------------------------------------------------------------------
// Writing.

// Writes everything at the offset or reports the error number; short
// writes are resumed.
int writeAllAt(int fd, std::string_view bytes, off_t offset) {
    SettingsFileCalls& calls = settingsFileCalls();
    while (!bytes.empty()) {
        const ssize_t done = calls.pwrite(fd, bytes.data(), bytes.size(), offset);
        if (done < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (done == 0) return ENOSPC;
        bytes.remove_prefix(static_cast<size_t>(done));
        offset += done;
    }
    return 0;
}

bool readAllAt(int fd, std::string& bytes) {
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

std::string hostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "";
    return std::string(name).substr(0, 64);
}

// Where no unnamed file can be made, the new one is named after the file,
// this machine and this process, so that a later save can tell a file left
// by a killed save from one still being written.
std::string temporaryName(const std::string& name, unsigned number) {
    return "." + name + "." + hostName() + "." + std::to_string(::getpid()) + "." + std::to_string(number) + ".tmp";
}

bool allDigits(std::string_view text) {
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process that made `entry`, when it is a temporary file of a save of
// `name` on this machine. Earlier versions named them without the machine.
std::optional<pid_t> leftoverProcess(std::string_view entry, const std::string& name) {
    const std::string prefix = "." + name + ".";
    const std::string_view suffix = ".tmp";
    if (entry.size() <= prefix.size() + suffix.size() || !entry.starts_with(prefix) || !entry.ends_with(suffix))
        return std::nullopt;
    std::string_view middle = entry.substr(prefix.size(), entry.size() - prefix.size() - suffix.size());
    const size_t numberDot = middle.rfind('.');
    if (numberDot == std::string_view::npos || !allDigits(middle.substr(numberDot + 1))) return std::nullopt;
    middle = middle.substr(0, numberDot);
    const size_t pidDot = middle.rfind('.');
    const std::string_view pid = pidDot == std::string_view::npos ? middle : middle.substr(pidDot + 1);
    if (pidDot != std::string_view::npos && middle.substr(0, pidDot) != hostName()) return std::nullopt;
    if (!allDigits(pid)) return std::nullopt;
    const pid_t process = static_cast<pid_t>(std::stol(std::string(pid)));
    return process > 0 ? std::optional<pid_t>(process) : std::nullopt;
}

// Removes the temporary files that killed saves of this user left here;
// another user's, and those of a process that still runs, stay.
void removeLeftovers(const SettingsPlace& place) {
    if (!place.folderReadable) return;
    const int fd = ::openat(place.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR* folder = ::fdopendir(fd);
    if (!folder) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(folder)) {
        const std::optional<pid_t> process = leftoverProcess(entry->d_name, place.name);
        if (!process || *process == ::getpid()) continue;
        struct stat status {};
        if (::fstatat(::dirfd(folder), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode) || status.st_uid != ::geteuid())
            continue;
        if (::kill(*process, 0) != 0 && errno == ESRCH) ::unlinkat(::dirfd(folder), entry->d_name, 0);
    }
    ::closedir(folder);
}

// Removes a named new file unless it has become USER.DAT.
class TemporaryFile {
public:
    explicit TemporaryFile(int folder) : folder_(folder) {}
    ~TemporaryFile() { remove(); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& name() const { return name_; }
    void named(std::string name) { name_ = std::move(name); }
    void keep() { name_.clear(); }
    void remove() {
        if (!name_.empty()) ::unlinkat(folder_, name_.c_str(), 0);
        name_.clear();
    }

private:
    int folder_;
    std::string name_;
};

// Gives the unnamed file a name; the error number or 0.
int nameUnnamed(int fd, int folder, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return settingsFileCalls().linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                                             : errno;
}

// A new name beside the file for the unnamed file (when `fd` is given) or a
// new, empty named file; -1 with errno set when the folder takes none.
int makeTemporaryName(int folder, const std::string& name, TemporaryFile& temporary, int fd = -1) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = temporaryName(name, counter++);
        int result;
        if (fd >= 0) {
            const int error = nameUnnamed(fd, folder, candidate);
            result = error == 0 ? fd : (errno = error, -1);
        } else {
            result = settingsFileCalls().openat(folder, candidate.c_str(),
                                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        }
        if (result >= 0) {
            temporary.named(candidate);
            return result;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

// The file may be written in place but not replaced: the new bytes go over
// the old ones, which are put back if a step fails. The whole new length is
// reserved first, so that a full disk shows before any old byte changes.
void writeInPlace(const SettingsPlace& place, std::string_view bytes) {
    SettingsFileCalls& calls = settingsFileCalls();
    FileDescriptor fd(calls.openat(place.folder.get(), place.name.c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0));
    // A file that cannot be read back cannot be put back either.
    if (fd.get() < 0) fail(errno == EROFS ? FailureKind::PermissionDenied : FailureKind::PathFileAccessError);
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) fail(FailureKind::PathFileAccessError);
    const off_t oldLength = status.st_size;
    const off_t newLength = static_cast<off_t>(bytes.size());
    std::string old(static_cast<size_t>(std::min(oldLength, newLength)), '\0');
    if (!readAllAt(fd.get(), old)) fail(FailureKind::PathFileAccessError);

    const auto undo = [&](int error) {
        writeAllAt(fd.get(), old, 0);
        calls.ftruncate(fd.get(), oldLength);
        calls.fsync(fd.get());
        failOnError(error);
    };
    if (calls.fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, newLength) != 0) {
        if (errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL) failOnError(errno);
        // No reservation on this file system: the part past the old end
        // goes first, which claims the space without touching an old byte.
        if (newLength > oldLength) {
            if (const int error = writeAllAt(fd.get(), bytes.substr(static_cast<size_t>(oldLength)), oldLength)) {
                calls.ftruncate(fd.get(), oldLength);
                failOnError(error);
            }
        }
    }
    if (const int error = writeAllAt(fd.get(), bytes, 0)) undo(error);
    if (calls.fsync(fd.get()) != 0) undo(errno);
    if (newLength < oldLength && calls.ftruncate(fd.get(), newLength) != 0) undo(errno);
    // Until the cut reaches the disk the old tail may follow the new third
    // line, which the reader never gets to; so this flush may fail.
    calls.fsync(fd.get());
    if (fd.close() != 0) failOnError(errno);
}

// Writes, flushes and keeps the old file's mode (and, for root, its owner).
void fillNewFile(int fd, const SettingsPlace& place, std::string_view bytes) {
    if (place.exists) {
        if (::fchmod(fd, place.status.st_mode & 07777) != 0) failOnError(errno);
        // Only root may give the file back to its owner; anyone else keeps
        // the new one as theirs.
        if (place.status.st_uid != ::geteuid() || place.status.st_gid != ::getegid()) {
            const int ignored = ::fchown(fd, place.status.st_uid, place.status.st_gid);
            (void)ignored;
        }
    }
    if (const int error = writeAllAt(fd, bytes, 0)) failOnError(error);
    if (settingsFileCalls().fsync(fd) != 0) failOnError(errno);
}

// The name a dangling link gives is taken only if it is still free.
void publishExclusively(int folder, TemporaryFile& temporary, const std::string& to) {
    SettingsFileCalls& calls = settingsFileCalls();
    const char* from = temporary.name().c_str();
    if (calls.renameat(folder, from, folder, to.c_str(), RENAME_NOREPLACE) == 0) return temporary.keep();
    // Where the rename cannot refuse to replace, a hard link can; the
    // temporary name then goes with the guard.
    if (errno == EINVAL && calls.linkat(folder, from, folder, to.c_str(), 0) == 0) return;
    fail(errno == EEXIST ? FailureKind::PathFileAccessError : writingFailure(errno));
}

void syncFolder(const SettingsPlace& place) {
    // The new name is already there; a folder that cannot be synced only
    // makes it less durable, not wrong.
    if (place.folderReadable) ::fsync(place.folder.get());
}

bool unnamedFilesUnsupported(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

}  // namespace

StationSettings loadSettings(const std::filesystem::path& file) {
    const SettingsPlace place = findSettingsFile(file, readingFailure);
    if (!place.exists) fail(FailureKind::FileNotFound);
    // Non-blocking, so that a FIFO in its place cannot hang the start-up;
    // only a plain file holds settings.
    FileDescriptor fd(
        ::openat(place.folder.get(), place.name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) fail(readingFailure(errno));
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) fail(FailureKind::PathFileAccessError);
    ByteStream stream(fd.get(), status.st_size);
    ItemReader reader(stream);
    StationSettings settings;
    settings.callsign = reader.next();
    settings.ownLocator = reader.next();
    settings.lastQuit = reader.next();
    return settings;
}

std::string settingsFileBytes(const StationSettings& settings) {
    return settings.callsign + "\r\n" + settings.ownLocator + "\r\n" + settings.lastQuit + "\r\n";
}

// The new contents go to a file of their own, unnamed where the file system
// allows, reach the disk and then replace the old file by a rename, so an
// interrupted save leaves the old file whole and nothing beside it. Only a
// file that cannot be replaced is written in place.
void saveSettings(const StationSettings& settings, const std::filesystem::path& file) {
    const std::string bytes = settingsFileBytes(settings);
    SettingsFileCalls& calls = settingsFileCalls();
    const SettingsPlace place = findSettingsFile(file, writingFailure);
    const int folder = place.folder.get();
    if (place.exists) {
        if (!S_ISREG(place.status.st_mode)) fail(FailureKind::PathFileAccessError);
        // The write bits stand for the PC's read-only attribute: even root,
        // who may write any file, must not replace a read-only one.
        if ((place.status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) fail(FailureKind::PathFileAccessError);
        if (::faccessat(folder, place.name.c_str(), W_OK, 0) != 0) {
            if (errno == EROFS) fail(FailureKind::PermissionDenied);
            fail(FailureKind::PathFileAccessError);
        }
    }
    removeLeftovers(place);

    TemporaryFile temporary(folder);
    // Naming an unnamed file goes through /proc.
    const bool unnamedPossible = ::access("/proc/self/fd", X_OK) == 0;
    FileDescriptor fd(unnamedPossible ? calls.openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666) : -1);
    const bool unnamed = fd.get() >= 0;
    if (!unnamed && (!unnamedPossible || unnamedFilesUnsupported(errno)))
        fd = FileDescriptor(makeTemporaryName(folder, place.name, temporary));
    if (fd.get() < 0) {
        // A folder that takes no new file, holding a USER.DAT that may be
        // written: in place.
        if (place.exists && (errno == EACCES || errno == EPERM)) return writeInPlace(place, bytes);
        failOnError(errno);
    }
    fillNewFile(fd.get(), place, bytes);

    if (unnamed && !place.exists) {
        // The name is taken only while it is free, as a dangling link asks;
        // a plain name that someone took meanwhile is replaced as usual.
        const int error = nameUnnamed(fd.get(), folder, place.name);
        if (error == 0) return syncFolder(place);
        if (error != EEXIST) failOnError(error);
        if (place.throughLink) fail(FailureKind::PathFileAccessError);
    }
    if (unnamed && makeTemporaryName(folder, place.name, temporary, fd.get()) < 0) failOnError(errno);
    if (fd.close() != 0) failOnError(errno);
    if (!place.exists && place.throughLink) {
        publishExclusively(folder, temporary, place.name);
        return syncFolder(place);
    }
    if (calls.renameat(folder, temporary.name().c_str(), folder, place.name.c_str(), 0) != 0) {
        // A sticky folder lets only the file's owner replace it, though
        // anyone it lets write may write it.
        if (errno == EPERM && place.exists) {
            temporary.remove();
            return writeInPlace(place, bytes);
        }
        failOnError(errno);
    }
    temporary.keep();
    syncFolder(place);
}

SettingsFileCalls defaultSettingsFileCalls() {
    return SettingsFileCalls{
        [](int dir, const char* name, int flags, mode_t mode) { return ::openat(dir, name, flags, mode); },
        [](int fd, const void* data, size_t size, off_t offset) { return ::pwrite(fd, data, size, offset); },
        [](int fd) { return ::fsync(fd); },
        [](int fd, off_t length) { return ::ftruncate(fd, length); },
        [](int fd, int mode, off_t offset, off_t length) { return ::fallocate(fd, mode, offset, length); },
        [](int fromDir, const char* from, int toDir, const char* to, int flags) {
            return ::linkat(fromDir, from, toDir, to, flags);
        },
        [](int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
            return flags == 0 ? ::renameat(fromDir, from, toDir, to) : ::renameat2(fromDir, from, toDir, to, flags);
        },
    };
}

SettingsFileCalls& settingsFileCalls() {
    static SettingsFileCalls calls = defaultSettingsFileCalls();
    return calls;
}

}  // namespace zorb
