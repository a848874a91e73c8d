/*
 * Settles the format and destination of a command's output, and later puts the finished bytes
 * there. checkOutput weighs the named format against the ending of the file name and the state of
 * the file system, and hands back either a choice or a refusal. writeOutputFile takes a path and
 * looks at it afresh: it writes straight into a device or pipe, and otherwise fills a temporary
 * file that takes over the name by a rename.
 */
#include "cli/OutputFile.hpp"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/VisibleText.hpp"

namespace zorb::cli {

namespace {

struct Named {
    const char* name;
    OutputFormat format;
};
constexpr Named kFormats[] = {{"text", OutputFormat::Text}, {"csv", OutputFormat::Csv}, {"json", OutputFormat::Json},
                              {"svg", OutputFormat::Svg},   {"png", OutputFormat::Png}, {"pdf", OutputFormat::Pdf}};

std::string shown(const std::string& text) {
    std::string out(1, '\'');
    out += visibleText(text);
    out += '\'';
    return out;
}

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string baseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The format the name's ending names: ".txt" text, ".csv", ".json", ".svg",
// ".png", ".pdf", in any case.
std::optional<OutputFormat> formatOfEnding(const std::string& path) {
    const std::string name = baseName(path);
    const std::size_t dot = name.rfind('.');
    // A leading dot marks a hidden file, so ".csv" has no ending; "map.v2.CSV" goes by its last
    // dot and is CSV.
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    const std::string ending = lower(name.substr(dot + 1));
    if (ending == "txt") return OutputFormat::Text;
    for (const Named& n : kFormats)
        if (ending == n.name && n.format != OutputFormat::Text) return n.format;
    return std::nullopt;
}

// write may take fewer bytes than offered, so the loop moves on by what was taken. A signal that
// strikes before anything is written gives EINTR, and the same piece is tried again. Returns 0 or
// the errno.
int writeAll(int fd, const std::string& bytes) {
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, next, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        next += n;
        left -= static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

bool isChart(OutputFormat format) {
    return format == OutputFormat::Svg || format == OutputFormat::Png || format == OutputFormat::Pdf;
}

const char* formatName(OutputFormat format) {
    for (const Named& n : kFormats)
        if (n.format == format) return n.name;
    return "";
}

OutputCheck checkOutput(const std::string* format, const std::string* output, bool stdoutIsTerminal) {
    OutputCheck check;
    // The choice is stored in check at the very end of the function, so a refusal goes out with an
    // empty choice.
    auto refuse = [&](const std::string& why) {
        check.refusal = "zorb: " + why;
        return check;
    };
    OutputChoice choice;
    std::optional<OutputFormat> given;
    if (format) {
        for (const Named& n : kFormats)
            if (*format == n.name) given = n.format;
        if (!given) return refuse("unknown format " + shown(*format) + "; give text, csv, json, svg, png or pdf");
    }
    if (output) {
        const std::string& path = *output;
        const std::optional<OutputFormat> ending = formatOfEnding(path);
        struct stat info {};
        if (path.back() == '/' || (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)))
            return refuse("--output " + shown(path) + " names a folder; give a file name");
        const std::string folder = folderOf(path);
        if (::stat(folder.c_str(), &info) != 0)
            return refuse("--output " + shown(path) + " lies in a missing folder " + shown(folder));
        if (!S_ISDIR(info.st_mode)) return refuse("--output " + shown(path) + ": " + shown(folder) + " is not a folder");
        if (!given && !ending)
            return refuse("--output " + shown(path) +
                          " has no ending that names a format (.txt, .csv, .json, .svg, .png, .pdf); give --format");
        if (given && ending && *given != *ending)
            return refuse("--format " + std::string(formatName(*given)) + " contradicts the ending of --output " +
                          shown(path));
        // The refusals above leave at least one of the two set, and equal if both are; the
        // dereference of ending relies on that.
        choice.format = given ? *given : *ending;
        choice.file = path;
    } else if (given) {
        choice.format = *given;
    }
    if (!choice.file && stdoutIsTerminal && (choice.format == OutputFormat::Png || choice.format == OutputFormat::Pdf))
        return refuse(std::string("a ") + (choice.format == OutputFormat::Png ? "PNG" : "PDF") +
                      " image is not for the terminal; give --output FILE or send it into a pipe");
    check.choice = choice;
    return check;
}

int writeOutputFile(const std::string& path, const std::string& bytes) {
    struct stat info {};
    const bool exists = ::stat(path.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
        // A device or a pipe is written as it is, never replaced.
        const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) return errno;
        int error = writeAll(fd, bytes);
        if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
        return error;
    }
    // rename works within one file system, hence the same folder as the target. mkstemp replaces
    // the Xs in place, so temporary holds the real name afterwards.
    std::string temporary = folderOf(path) + "/." + baseName(path) + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return errno;
    // The mode a new file would get, or the one the old file had.
    mode_t mode = 0;
    if (exists) {
        mode = info.st_mode & 07777;
    } else {
        // The umask can be read only by setting it, so it is put back at once. mkstemp makes files
        // private to the owner; with a umask of 022 a new file gets 0666 & ~022 = 0644 instead.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // The steps from here run while error is 0, so the first failure is the one returned; close
    // runs regardless, to give the descriptor back.
    int error = ::fchmod(fd, mode) == 0 ? 0 : errno;
    if (error == 0) error = writeAll(fd, bytes);
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    // The target is untouched until the rename succeeds, so on failure removing the temporary file
    // is all the undoing needed.
    if (error != 0) ::unlink(temporary.c_str());
    return error;
}

}  // namespace zorb::cli
