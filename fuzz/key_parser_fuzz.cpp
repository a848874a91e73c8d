// Bytes from the terminal, and when they arrived, through the key parser.
// The first byte picks the escape delay; then each record is a step of the
// clock in milliseconds, a length (0 to 63) and that many bytes, read at
// once as the terminal layer reads them. Checks: every key is one byte, or
// code 0 and one byte; nothing is pending after the final expiry; printable
// text outside escape sequences comes out whole and in order.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/KeyParser.hpp"

namespace {

[[noreturn]] void violation(const std::string& what) {
    std::fprintf(stderr, "\n*** %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

constexpr std::int64_t kDelays[] = {0, 1, zorb::KeyParser::kEscapeDelayMs, 100};

// Where the text after an ESC at `escape` is surely outside its sequence:
// past ESC and any other byte, or past ESC [ or ESC O, parameter and
// intermediate bytes (0x20 to 0x3F) and two more (the final byte, or the
// key letter of ESC [ [). A sequence cut short by a timeout only ends
// sooner.
size_t outsideFrom(std::string_view stream, size_t escape) {
    if (escape + 1 >= stream.size() || (stream[escape + 1] != '[' && stream[escape + 1] != 'O')) return escape + 1;
    size_t k = escape + 2;
    while (k < stream.size() && stream[k] >= 0x20 && stream[k] <= 0x3F) ++k;
    return k + 2;
}

bool printable(unsigned char b) { return b >= 0x20 && b <= 0x7E; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    zorb::KeyParser parser(kDelays[data[0] & 3]);
    std::int64_t now = 1'000'000;
    std::string stream;
    std::vector<zorb::Key> keys;
    auto take = [&](std::vector<zorb::Key> more) {
        for (zorb::Key& key : more) keys.push_back(std::move(key));
    };
    for (size_t i = 1; i + 1 < size;) {
        now += data[i++];
        const size_t asked = data[i++] % 64;
        const size_t length = std::min(asked, size - i);
        const std::string_view bytes(reinterpret_cast<const char*>(data + i), length);
        i += length;
        take(parser.feed(bytes, now));
        take(parser.expire(now));
        stream += bytes;
        if (const auto deadline = parser.deadline(); deadline && *deadline < now)
            violation("a deadline in the past: " + std::to_string(*deadline) + " at " + std::to_string(now));
    }
    if (const auto deadline = parser.deadline()) take(parser.expire(*deadline));
    if (parser.deadline()) violation("bytes still pending after the final expiry");

    std::string printed;  // the printable one-byte keys, in order
    for (const zorb::Key& key : keys) {
        const bool single = key.size() == 1 && key[0] != '\0';
        const bool pair = key.size() == 2 && key[0] == '\0';
        if (!single && !pair) violation("a key of " + std::to_string(key.size()) + " bytes");
        if (single && printable(static_cast<unsigned char>(key[0]))) printed += key[0];
    }
    size_t text = 0;  // bytes from here on are outside any sequence
    size_t found = 0;
    for (size_t p = 0; p < stream.size(); ++p) {
        const auto b = static_cast<unsigned char>(stream[p]);
        if (b == 0x1B) text = outsideFrom(stream, p);
        if (!printable(b) || p < text) continue;
        found = printed.find(stream[p], found);
        if (found == std::string::npos) violation("the text byte at " + std::to_string(p) + " was lost or moved");
        ++found;
    }
    return 0;
}
