// Any key stream through the whole program from launch. The first byte picks
// the settings file written first (none, two usable ones, a damaged one) and
// the fixed date; every further byte is a key, and a zero byte makes a
// two-character key with the byte after it. The run ends where the keys run
// out, or with the program's end.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzSupport.hpp"

namespace {

using zorb::fuzz::violation;

constexpr std::array<const char*, 4> kStartFiles = {
    nullptr,  // first start: no settings file
    "DL1ABC\r\nJO40AB\r\n01-01-1996\r\n",
    "NOCALL\r\nFN31PR\r\n12-24-1997\r\n",
    "DL1ABC\r\nJO4\r\n01-01-1996\r\n",  // locator too short for the main screen
};

// New Year (a shower at its maximum), spring, the last day before the old
// version notice, and a year far on.
constexpr std::array<const char*, 4> kDates = {"01-01-1996", "03-07-1996", "12-31-1997", "08-12-2024"};

// Long enough for every road through the screens; keeps each run short.
constexpr size_t kMaxKeys = 4096;

bool inRange(char c, char low, char high) { return c >= low && c <= high; }

// A file the program wrote: three lines ended by 13 10, a callsign the
// editor can produce, a locator the editors can produce, and either the
// registration's date or today's.
bool wellFormed(const std::string& bytes, const std::string& today) {
    std::array<std::string, 3> lines;
    size_t pos = 0;
    for (std::string& line : lines) {
        const size_t end = bytes.find("\r\n", pos);
        if (end == std::string::npos) return false;
        line = bytes.substr(pos, end - pos);
        pos = end + 2;
    }
    if (pos != bytes.size()) return false;
    const std::string& call = lines[0];
    bool callOk = call == "NOCALL" || (!call.empty() && call.size() <= 9);
    for (char c : call) callOk = callOk && inRange(c, 48, 96);
    const std::string& loc = lines[1];
    const bool locatorOk = loc.size() == 6 && inRange(loc[0], 'A', 'R') && inRange(loc[1], 'A', 'R') &&
                           inRange(loc[2], '0', '9') && inRange(loc[3], '0', '9') && inRange(loc[4], 'A', 'X') &&
                           inRange(loc[5], 'A', 'X');
    return callOk && locatorOk && (lines[2] == "01-01-1996" || lines[2] == today);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char* startFile = kStartFiles[data[0] & 3];
    const std::string today = kDates[(data[0] >> 2) & 3];
    zorb::test::ScreenRig rig(today);
    if (startFile) rig.writeSettings(startFile);
    zorb::HeadlessPlatform& platform = rig.platform;
    size_t keys = 0;
    for (size_t i = 1; i < size && keys < kMaxKeys; ++i, ++keys) {
        if (data[i] == 0) {
            const char second = i + 1 < size ? static_cast<char>(data[++i]) : '\0';
            platform.pushKeys({zorb::extendedKey(second)});
        } else {
            platform.pushKeys({zorb::Key(1, static_cast<char>(data[i]))});
        }
    }

    const zorb::Console& console = rig.console;
    const std::optional<int> status = zorb::fuzz::runHeadless(rig);
    zorb::fuzz::checkPossibleState(platform, console);
    // The scratch folder is writable, so nothing can fail inside the
    // registration: an "Error" end is a fault.
    if (status && *status != 0)
        violation("the program ended on a failure (status " + std::to_string(*status) + ")", &console);

    const std::optional<std::string> after = rig.settingsBytes();
    const bool unchanged = startFile ? after == std::string(startFile) : !after.has_value();
    if (!unchanged) {
        if (!after) violation("the settings file disappeared", &console);
        if (!wellFormed(*after, today)) violation("the program wrote a settings file it could not have produced", &console);
    }
    return 0;
}
