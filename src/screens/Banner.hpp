#pragma once
// The program title in large block letters on the left of the main screen.

#include <string>
#include <vector>

#include "shell/Console.hpp"

namespace zorb {

// One letter: the row above the body (tops of tall letters, i dots), the
// three body rows and the row below (tails), each as UTF-8 text of the
// same width once padded.
struct BannerGlyph {
    char letter;
    const char* rows[5];
};

// The letters the title uses.
const std::vector<BannerGlyph>& bannerGlyphs();

// One word set in its band: the row of the glyphs' top row and the column
// of the first letter.
struct BannerBand {
    const char* word;
    int topRow;
    int firstColumn;
};

const std::vector<BannerBand>& bannerBands();

// The whole banner as PC text, rows 1 to 25 of 80 columns (blank where
// nothing is drawn).
std::vector<std::string> bannerPicture();

// Draws the banner in the current colour over a blank banner area.
void drawBanner(Console& console);

}  // namespace zorb
