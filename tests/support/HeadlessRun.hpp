#pragma once
// Runs the whole program headless in a fresh temporary folder: a fixed date,
// scripted keys, an optional USER.DAT. The run stops where the keys run out
// (or at the program's end), and the page, the file and the exit status can
// be read.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "shell/Console.hpp"
#include "shell/Headless.hpp"
#include "program/Program.hpp"

namespace zorb::test {

class HeadlessRun {
public:
    explicit HeadlessRun(std::string today = "01-03-1996") : platform_(std::move(today)), console_(platform_) {
        static std::atomic<int> counter{0};
        folder_ = std::filesystem::temp_directory_path() /
                  ("zorb-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    ~HeadlessRun() {
        std::error_code ignored;
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(folder_, ignored);
    }
    HeadlessRun(const HeadlessRun&) = delete;
    HeadlessRun& operator=(const HeadlessRun&) = delete;

    std::filesystem::path settingsFile() const { return folder_ / "USER.DAT"; }
    const std::filesystem::path& folder() const { return folder_; }

    void writeSettings(const std::string& bytes) {
        std::ofstream(settingsFile(), std::ios::binary) << bytes;
    }
    // Contents of USER.DAT, or nullopt when there is none.
    std::optional<std::string> settingsBytes() const {
        std::ifstream in(settingsFile(), std::ios::binary);
        if (!in) return std::nullopt;
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    HeadlessRun& keys(const std::vector<Key>& keys) {
        platform_.pushKeys(keys);
        return *this;
    }
    HeadlessRun& type(std::string_view text) {
        platform_.typeText(text);
        return *this;
    }

    // Runs the program from launch; returns the exit status, or nullopt when
    // the keys ran out first (the program still waiting for a key).
    std::optional<int> run() {
        try {
            return runProgram(platform_, console_, settingsFile());
        } catch (const KeysExhausted&) {
            return std::nullopt;
        }
    }

    HeadlessPlatform& platform() { return platform_; }
    Console& console() { return console_; }
    // The page as last shown.
    const Page& page() const { return platform_.page(); }
    std::string row(int r, int first = 1, int last = 80) const { return rowText(platform_.page(), r, first, last); }
    std::string text() const { return pageText(platform_.page()); }

private:
    HeadlessPlatform platform_;
    Console console_;
    std::filesystem::path folder_;
};

}  // namespace zorb::test
