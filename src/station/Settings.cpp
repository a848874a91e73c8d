#include "station/Settings.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "shell/Failure.hpp"

namespace zorb {

namespace {

constexpr char kEndOfText = 26;

// Closes the descriptor on every way out, so that no failure leaves the
// file open.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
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

// The three items of the file, one at a time, by the rules of the
// sequential-file reader the format comes from.
class ItemReader {
public:
    explicit ItemReader(std::string_view data) : data_(data) {}

    std::string next() {
        while (pos_ < data_.size() && data_[pos_] == ' ') ++pos_;
        if (pos_ == data_.size() || data_[pos_] == kEndOfText) fail(FailureKind::InputPastEnd);
        return data_[pos_] == '"' ? quotedItem() : plainItem();
    }

private:
    std::string quotedItem() {
        ++pos_;
        const size_t close = data_.find('"', pos_);
        const size_t end = close == std::string_view::npos ? data_.size() : close;
        std::string item(data_.substr(pos_, end - pos_));
        pos_ = close == std::string_view::npos ? data_.size() : close + 1;
        while (pos_ < data_.size() && (data_[pos_] == ' ' || data_[pos_] == '\t' || data_[pos_] == '\n')) ++pos_;
        if (pos_ < data_.size() && data_[pos_] == ',') ++pos_;
        else if (pos_ < data_.size() && data_[pos_] == '\r') consumeLineEnd();
        return item;
    }

    std::string plainItem() {
        std::string item;
        while (pos_ < data_.size()) {
            const char c = data_[pos_];
            if (c == ',') {
                ++pos_;
                break;
            }
            if (c == '\r') {
                consumeLineEnd();
                break;
            }
            if (c == kEndOfText) break;  // left for the next item to fail on
            ++pos_;
            if (c != '\t' && c != '\n') item += c;
        }
        return item;
    }

    void consumeLineEnd() {
        ++pos_;
        if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
    }

    std::string_view data_;
    size_t pos_ = 0;
};

[[noreturn]] void failOnError(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT: fail(FailureKind::DiskFull);
        case EACCES:
        case EPERM:
        case EROFS: fail(FailureKind::PermissionDenied);
        default: fail(FailureKind::PathFileAccessError);
    }
}

std::string readWholeFile(const std::filesystem::path& file) {
    // Non-blocking, so that a FIFO in its place cannot hang the start-up;
    // only a plain file holds settings.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) fail(FailureKind::FileNotFound);
        fail(FailureKind::PathFileAccessError);
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) fail(FailureKind::PathFileAccessError);
    std::string data;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            fail(FailureKind::PathFileAccessError);
        }
        if (got == 0) break;
        data.append(buffer, static_cast<size_t>(got));
    }
    return data;
}

// Writes everything or reports the error number; short writes are resumed.
int writeAll(int fd, std::string_view bytes) {
    SettingsFileCalls& calls = settingsFileCalls();
    while (!bytes.empty()) {
        const ssize_t done = calls.write(fd, bytes.data(), bytes.size());
        if (done < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (done == 0) return ENOSPC;
        bytes.remove_prefix(static_cast<size_t>(done));
    }
    return 0;
}

// Writes, flushes to the disk and closes; the error number or 0.
int writeSyncClose(FileDescriptor& fd, std::string_view bytes) {
    if (int error = writeAll(fd.get(), bytes)) return error;
    if (settingsFileCalls().fsync(fd.get()) != 0) return errno;
    if (fd.close() != 0) return errno;
    return 0;
}

// Removes the new file unless it has become USER.DAT.
class TemporaryFile {
public:
    explicit TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {}
    ~TemporaryFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::filesystem::path& path() const { return path_; }
    void keep() { path_.clear(); }

private:
    std::filesystem::path path_;
};

// A new, empty file beside USER.DAT under a name no one else uses; -1 with
// errno set when the folder takes no new file.
int createBeside(const std::filesystem::path& file, std::filesystem::path& created) {
    static unsigned counter = 0;
    const std::filesystem::path folder = file.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Appended piece by piece: GCC 12 misreads "literal" + string&& at -O3.
        std::string name = ".";
        name += file.filename().string();
        name += '.';
        name += std::to_string(::getpid());
        name += '.';
        name += std::to_string(counter++);
        name += ".tmp";
        const std::filesystem::path candidate = folder / name;
        const int fd = settingsFileCalls().open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            created = candidate;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

void syncFolder(const std::filesystem::path& file) {
    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The rename is already done; a folder that cannot be synced only makes
    // it less durable, not wrong.
    if (fd.get() >= 0) ::fsync(fd.get());
}

void writeInPlace(const std::filesystem::path& file, std::string_view bytes) {
    FileDescriptor fd(settingsFileCalls().open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0) failOnError(errno);
    if (int error = writeSyncClose(fd, bytes)) failOnError(error);
}

}  // namespace

StationSettings loadSettings(const std::filesystem::path& file) {
    const std::string data = readWholeFile(file);
    ItemReader reader(data);
    StationSettings settings;
    settings.callsign = reader.next();
    settings.ownLocator = reader.next();
    settings.lastQuit = reader.next();
    return settings;
}

std::string settingsFileBytes(const StationSettings& settings) {
    return settings.callsign + "\r\n" + settings.ownLocator + "\r\n" + settings.lastQuit + "\r\n";
}

// The new contents go to a file beside the old one, reach the disk and then
// replace it by a rename, so an interrupted save leaves the old file whole.
void saveSettings(const StationSettings& settings, const std::filesystem::path& file) {
    const std::string bytes = settingsFileBytes(settings);

    // Through a link the file it names is replaced, so the link stays.
    std::filesystem::path target = file;
    struct stat link {};
    if (::lstat(file.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        std::error_code error;
        std::filesystem::path resolved = std::filesystem::canonical(file, error);
        if (!error) target = std::move(resolved);
    }

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) failOnError(errno);
    if (exists) {
        if (!S_ISREG(old.st_mode)) fail(FailureKind::PathFileAccessError);
        // The write bits stand for the PC's read-only attribute: even root,
        // who may write any file, must not replace a read-only one.
        if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) fail(FailureKind::PathFileAccessError);
        if (::access(target.c_str(), W_OK) != 0) {
            if (errno == EROFS) fail(FailureKind::PermissionDenied);
            fail(FailureKind::PathFileAccessError);
        }
    }

    std::filesystem::path created;
    FileDescriptor fd(createBeside(target, created));
    if (fd.get() < 0) {
        // A folder that takes no new file, holding a USER.DAT that may be
        // written: the old way, in place.
        if (exists && (errno == EACCES || errno == EPERM)) return writeInPlace(target, bytes);
        failOnError(errno);
    }
    TemporaryFile temporary(created);
    if (exists) {
        if (::fchmod(fd.get(), old.st_mode & 07777) != 0) failOnError(errno);
        // Only root may give the file back to its owner; anyone else keeps
        // the new one as theirs.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            const int ignored = ::fchown(fd.get(), old.st_uid, old.st_gid);
            (void)ignored;
        }
    }
    if (int error = writeSyncClose(fd, bytes)) failOnError(error);
    if (settingsFileCalls().rename(temporary.path().c_str(), target.c_str()) != 0) failOnError(errno);
    temporary.keep();
    syncFolder(target);
}

SettingsFileCalls defaultSettingsFileCalls() {
    return SettingsFileCalls{
        [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
        [](int fd, const void* data, size_t size) { return ::write(fd, data, size); },
        [](int fd) { return ::fsync(fd); },
        [](const char* from, const char* to) { return ::rename(from, to); },
    };
}

SettingsFileCalls& settingsFileCalls() {
    static SettingsFileCalls calls = defaultSettingsFileCalls();
    return calls;
}

}  // namespace zorb
