#include "screens/Banner.hpp"

#include <algorithm>

#include "shell/Cp437.hpp"
#include "shell/Drawing.hpp"
#include "shell/Failure.hpp"

namespace zorb {

namespace {

constexpr int kPictureRows = 25;
constexpr int kPictureColumns = 80;
constexpr int kLetterGap = 1;

}  // namespace

// The x-height body fills the lower five of the six half-rows of the three
// body rows; the row above only ever uses its lower half, so a tall letter
// never touches the band above it.
const std::vector<BannerGlyph>& bannerGlyphs() {
    static const std::vector<BannerGlyph> glyphs = {
        //      above   body 1     body 2     body 3     below
        {'a', {"",     " ▄▄ ",    " ▄▄█",    "▀▄▄█",    ""}},
        {'b', {"▄",    "█▄▄ ",    "█  █",    "█▄▄▀",    ""}},
        {'c', {"",     " ▄▄▄",    "█",       "▀▄▄▄",    ""}},
        {'e', {"",     " ▄▄ ",    "█▄▄█",    "▀▄▄▄",    ""}},
        {'g', {"",     " ▄▄▄",    "█  █",    " ▀▀█",    "▄▄▄▀"}},
        {'h', {"▄",    "█▄▄ ",    "█  █",    "█  █",    ""}},
        {'i', {"▄",    "▄",       "█",       "█",       ""}},
        {'l', {"▄",    "█",       "█",       "▀▄",      ""}},
        {'m', {"",     "▄▄▄▄▄▄ ", "█  █  █", "█  █  █", ""}},
        {'n', {"",     "▄▄▄ ",    "█  █",    "█  █",    ""}},
        {'o', {"",     " ▄▄ ",    "█  █",    "▀▄▄▀",    ""}},
        {'r', {"",     "▄ ▄▄",    "█▀",      "█",       ""}},
        {'t', {" ▄",   "▄█▄",     " █",      " ▀▄",     ""}},
    };
    return glyphs;
}

const std::vector<BannerBand>& bannerBands() {
    static const std::vector<BannerBand> bands = {
        {"the", 3, 10},
        {"orbitrace", 7, 4},
        {"timing", 11, 13},
        {"oracle", 15, 4},
    };
    return bands;
}

std::vector<std::string> bannerPicture() {
    std::vector<std::string> picture(kPictureRows, std::string(kPictureColumns, ' '));
    for (const BannerBand& band : bannerBands()) {
        int column = band.firstColumn;
        for (const char* letter = band.word; *letter; ++letter) {
            const auto& glyphs = bannerGlyphs();
            const auto glyph = std::find_if(glyphs.begin(), glyphs.end(),
                                            [&](const BannerGlyph& g) { return g.letter == *letter; });
            if (glyph == glyphs.end()) fail(FailureKind::IllegalFunctionCall);
            size_t width = 0;
            for (int r = 0; r < 5; ++r) {
                const std::string pc = cp437(glyph->rows[r]);
                width = std::max(width, pc.size());
                // Blanks of a glyph never cover what a neighbouring band
                // drew there (the tail of "g" shares a row with "oracle").
                for (size_t i = 0; i < pc.size(); ++i)
                    if (pc[i] != ' ')
                        picture.at(static_cast<size_t>(band.topRow + r - 1))
                            .at(static_cast<size_t>(column - 1) + i) = pc[i];
            }
            column += static_cast<int>(width) + kLetterGap;
        }
    }
    return picture;
}

void drawBanner(Console& console) {
    const std::vector<std::string> picture = bannerPicture();
    for (size_t r = 0; r < picture.size(); ++r) {
        const std::string& line = picture[r];
        const size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        const size_t last = line.find_last_not_of(' ');
        printAt(console, static_cast<int>(r) + 1, static_cast<int>(first) + 1, line.substr(first, last - first + 1));
    }
}

}  // namespace zorb
