#pragma once
// A fresh folder of its own under the system's temporary folder (mkdtemp,
// so no two tests or processes meet), with the file helpers tests need; it
// is removed with everything in it when the object goes.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zorb::test {

// Contents of a file, or nullopt when it cannot be opened.
inline std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Writes the bytes exactly, replacing what was there; false when it cannot.
inline bool writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

class TempFolder {
public:
    explicit TempFolder(std::string_view prefix = "zorb") {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder from " + pattern);
        path_ = pattern;
    }
    ~TempFolder() {
        // A test may have taken the write permission away.
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path file(std::string_view name) const { return path_ / name; }

    bool write(std::string_view name, std::string_view bytes) const { return writeFile(file(name), bytes); }
    std::optional<std::string> read(std::string_view name) const { return readFile(file(name)); }
    void remove(std::string_view name) const {
        std::error_code ignored;
        std::filesystem::remove(file(name), ignored);
    }

private:
    std::filesystem::path path_;
};

}  // namespace zorb::test
