// Any bytes as USER.DAT, then start-up with no key: the run ends at the
// first wait, on the main screen or on the registration page. A damaged file
// must always end on the registration; a usable one on the main screen with
// its callsign and locator. The program's reader is also checked against a
// second, independent reading of the item rules.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzSupport.hpp"
#include "station/Settings.hpp"

namespace {

using zorb::fuzz::violation;

// The three items as the reading rules give them, or "fails" for input past
// end. `decided` is false where the rules leave the outcome open (see below);
// such inputs are not compared.
struct SecondReading {
    bool fails = false;
    bool decided = true;
    std::array<std::string, 3> items;
};

class ItemReader {
public:
    explicit ItemReader(std::string_view bytes) : bytes_(bytes) {}

    // One item, or nullopt for input past end.
    std::optional<std::string> next() {
        if (afterCommaLineFeed_) {
            // Whether the line feed after a comma is consumed with it only
            // matters when a blank, a quote, code 26 or the end follows.
            afterCommaLineFeed_ = false;
            if (pos_ == bytes_.size() || bytes_[pos_] == ' ' || bytes_[pos_] == '"' || bytes_[pos_] == 26)
                decided_ = false;
        }
        while (pos_ < bytes_.size() && bytes_[pos_] == ' ') ++pos_;
        if (pos_ == bytes_.size() || bytes_[pos_] == 26) return std::nullopt;
        return bytes_[pos_] == '"' ? quoted() : plain();
    }
    bool decided() const { return decided_; }

private:
    std::string quoted() {
        ++pos_;
        const size_t close = bytes_.find('"', pos_);
        if (close == std::string_view::npos) {
            // An unterminated quote: what it yields is not laid down.
            decided_ = false;
            pos_ = bytes_.size();
            return {};
        }
        std::string item(bytes_.substr(pos_, close - pos_));
        if (item.find('\x1a') != std::string::npos) decided_ = false;
        pos_ = close + 1;
        while (pos_ < bytes_.size() && (bytes_[pos_] == ' ' || bytes_[pos_] == '\t' || bytes_[pos_] == '\n')) ++pos_;
        if (pos_ < bytes_.size() && bytes_[pos_] == ',') ++pos_;
        else if (pos_ < bytes_.size() && bytes_[pos_] == '\r') {
            ++pos_;
            if (pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
        }
        return item;
    }

    std::string plain() {
        std::string item;
        while (pos_ < bytes_.size()) {
            const char c = bytes_[pos_];
            if (c == 26) break;
            ++pos_;
            if (c == ',' || c == '\r') {
                if (pos_ < bytes_.size() && bytes_[pos_] == '\n') {
                    ++pos_;
                    afterCommaLineFeed_ = c == ',';
                }
                break;
            }
            if (c != '\t' && c != '\n') item += c;
        }
        return item;
    }

    std::string_view bytes_;
    size_t pos_ = 0;
    bool decided_ = true;
    bool afterCommaLineFeed_ = false;
};

SecondReading readAgain(std::string_view bytes) {
    SecondReading reading;
    ItemReader reader(bytes);
    for (std::string& item : reading.items) {
        std::optional<std::string> next = reader.next();
        if (!next) {
            reading.fails = true;
            break;
        }
        item = *next;
    }
    reading.decided = reader.decided();
    return reading;
}

std::string quote(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c >= 32 && c < 127 && c != '"' && c != '\\') out += static_cast<char>(c);
        else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out + "\"";
}

void compareReadings(const SecondReading& expected, const std::optional<zorb::StationSettings>& read) {
    if (!expected.decided) return;
    if (expected.fails != !read.has_value())
        violation(std::string("the settings reader ") + (read ? "read" : "failed on") + " a file that the item rules " +
                  (expected.fails ? "fail on" : "read"));
    if (!read) return;
    const std::array<const std::string*, 3> fields{&read->callsign, &read->ownLocator, &read->lastQuit};
    for (size_t i = 0; i < fields.size(); ++i)
        if (*fields[i] != expected.items[i])
            violation("item " + std::to_string(i + 1) + " read as " + quote(*fields[i]) + ", the item rules give " +
                      quote(expected.items[i]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    zorb::test::ScreenRig rig("03-07-1996");
    rig.writeSettings(bytes);

    std::optional<zorb::StationSettings> read;
    try {
        read = zorb::loadSettings(rig.settingsFile());
    } catch (const zorb::RuntimeFailure& failure) {
        if (failure.kind() != zorb::FailureKind::InputPastEnd)
            violation("reading an existing settings file failed with " + std::to_string(failure.number()));
    }
    compareReadings(readAgain(bytes), read);

    const zorb::HeadlessPlatform& platform = rig.platform;
    const zorb::Console& console = rig.console;
    const std::optional<int> status = zorb::fuzz::runHeadless(rig);
    if (status) violation("the program ended without a key, status " + std::to_string(*status), &console);
    zorb::fuzz::checkPossibleState(platform, console);
    if (rig.settingsBytes() != bytes) violation("start-up changed the settings file", &console);

    const bool damaged = !read || read->ownLocator.size() < 6 || read->callsign.size() >= 77 ||
                         read->ownLocator.size() >= 77;
    if (damaged) {
        if (!zorb::fuzz::showsRegistration(console))
            violation("a damaged settings file did not lead to the registration", &console);
        return 0;
    }
    // A usable file: the main screen, with each value ending in column 76.
    // Only the part right of its label is compared: which of the two is
    // drawn first is the screen's business.
    const zorb::Page& page = console.page();
    if (zorb::fuzz::rowCodes(page, 1, 3, 29) != "THE ORBITRACE TIMING ORACLE")
        violation("a usable settings file did not lead to the main screen", &console);
    const auto showsValue = [&](int row, int labelEnd, const std::string& value) {
        const size_t shown = std::min<size_t>(value.size(), static_cast<size_t>(76 - labelEnd));
        return shown == 0 ||
               zorb::fuzz::rowCodes(page, row, 77 - static_cast<int>(shown), 76) == value.substr(value.size() - shown);
    };
    if (!showsValue(3, 55, read->callsign))
        violation("the main screen does not show the callsign " + quote(read->callsign), &console);
    if (!showsValue(4, 58, read->ownLocator))
        violation("the main screen does not show the locator " + quote(read->ownLocator), &console);
    return 0;
}
