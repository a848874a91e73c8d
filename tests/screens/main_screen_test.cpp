// The main screen: its page, the station panel, the notice, the key loop
// and the own-locator change.
#include <gtest/gtest.h>

#include <algorithm>

#include "main_fixture.hpp"
#include "screens/Banner.hpp"
#include "shell/Cp437.hpp"
#include "../support/Golden.hpp"

namespace zorb::test {
namespace {

// Checks the main screen from two sides. ScreenRig runs the program from a settings file, so the
// file must be written and the keys queued before run(). ScreenBench calls runMainScreen alone,
// with true for the whole page or false for a refresh, and shows the state left behind and the
// screen asked for next. The banner tests at the end look at the picture and its letter tables
// without running a screen.
const std::string kNocall = userDat("NOCALL", "FN31PR", "01-01-1996");

// Recognises the registration page by one line of its text, so a test can tell which page a
// settings file led to without comparing all of it.
bool showsRegistration(const ScreenRig& run) { return run.row(15, 6, 28) == "Hit any key to continue"; }

TEST(MainScreen, FirstEditionPage) {
    ScreenRig run("03-07-1996");
    run.writeSettings(kNocall);
    EXPECT_EQ(run.run(), std::nullopt);
    expectGoldenPage(run.page(), "main_1996");
}

TEST(MainScreen, OldVersionPage) {
    ScreenRig run("11-30-2024");
    // The stored date is from 2023 and today is in 2024, so this page carries the notice for an
    // old version.
    run.writeSettings(userDat("DL1ABC", "JO62QM", "07-04-2023"));
    EXPECT_EQ(run.run(), std::nullopt);
    expectGoldenPage(run.page(), "main_2024");
}

// The frame lines of 80 characters rely on the wrap; nothing may scroll.
TEST(MainScreen, FrameStaysInPlace) {
    ScreenRig run("03-07-1996");
    run.writeSettings(kNocall);
    run.run();
    // Joining single cells checks the corners and junctions of a row in one comparison; a line
    // that wrapped one column off would break it.
    EXPECT_EQ(run.row(2, 1, 1) + run.row(2, 48, 48) + run.row(2, 80, 80), "┌┬┐");
    EXPECT_EQ(run.row(8, 48, 48) + run.row(8, 80, 80), "├┤");
    EXPECT_EQ(run.row(20, 1, 1) + run.row(20, 48, 48) + run.row(20, 80, 80), "├┴┤");
    EXPECT_EQ(run.row(24, 1, 1) + run.row(24, 80, 80), "└┘");
    EXPECT_EQ(run.row(25), std::string(80, ' '));
    // 0x70 is black on grey for the title row, and 0x17 is grey on blue for the rows below it.
    // Column 1 stands for the whole row here.
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(run.page().at(r, 1).attr, r == 1 ? 0x70 : 0x17) << "row " << r;
}

// Both texts are padded to ten characters, so a comparison also fixes the column in which the
// number starts.
struct PositionCase {
    const char* locator;
    const char* longitude;  // columns 67 to 76
    const char* latitude;
};

TEST(MainScreen, PositionTextsAndHemispheres) {
    // The values are the centres of the smallest squares, which measure 5 by 2.5 minutes. JJ00AA
    // begins at 0 degrees both ways, so its centre is 2.5 minutes east and 1.25 minutes north,
    // shown as 0.042 and 0.021. II99XX mirrors it to the south-west, and RR99XX ends at 180 and 90
    // degrees.
    const PositionCase cases[] = {
        {"FN31PR", "  72.708 W", "  41.729 N"},
        {"JJ00AA", "   0.042 E", "   0.021 N"},
        {"II99XX", "   0.042 W", "   0.021 S"},
        {"RR99XX", " 179.958 E", "  89.979 N"},
        {"QF56OD", " 151.208 E", "  33.854 S"},
    };
    for (const PositionCase& c : cases) {
        ScreenRig run("03-07-1996");
        run.writeSettings(userDat("NOCALL", c.locator, "01-01-1996"));
        run.run();
        EXPECT_EQ(run.row(4, 51, 79), std::string("Locator:            ") + c.locator + "   ") << c.locator;
        EXPECT_EQ(run.row(5, 51, 79), std::string("Longitude:      ") + c.longitude + "   ") << c.locator;
        EXPECT_EQ(run.row(6, 51, 79), std::string("Latitude:       ") + c.latitude + "   ") << c.locator;
    }
}

TEST(MainScreen, PositionIsKeptForThePathCheck) {
    ScreenBench bench("03-07-1996");
    bench.with({}, [](Context& ctx) { return runMainScreen(ctx, true); });
    // In memory west is negative, while the page shows 72.708 W. For FN31PR the fields add up to
    // 100 + 6 + 1.25 degrees, half a square adds 0.04167, and taking off 180 leaves -72.70833.
    EXPECT_NEAR(bench.state.work.ownPosition.longitude, -72.70833, 1e-4);
    EXPECT_NEAR(bench.state.work.ownPosition.latitude, 41.72917, 1e-4);
}

// Values end in column 76 whatever their length.
TEST(MainScreen, CallsignEndsInColumn76) {
    // The longest case has 76 characters, as many as fit when the last one stands in column 76.
    const std::string cases[] = {"", "K1A", "NOCALL", "DL1ABC/P", std::string(76, 'W')};
    for (const std::string& call : cases) {
        ScreenRig run("03-07-1996");
        run.writeSettings(userDat(call, "FN31PR", "01-01-1996"));
        run.run();
        if (call.size() < 25) {
            // Columns 51 to 76 are 26 wide. K1A gets 23 blanks in front, and the first five of
            // those give way to the label.
            const std::string field = std::string(26 - call.size(), ' ') + call;
            EXPECT_EQ(run.row(3, 51, 79), "Call:" + field.substr(5) + "   ") << call;
        } else {
            // A call of 76 characters starts in column 1 and covers the label and the left part of
            // the row.
            EXPECT_EQ(run.row(3, 1, 76), call);
        }
        EXPECT_FALSE(showsRegistration(run)) << call;
    }
}

// A hand-edited settings file that the page cannot show leads to the
// registration instead.
TEST(MainScreen, UnshowableSettingsLeadToRegistration) {
    // The first two cases are one character longer than the 76 that can end in column 76; the
    // third has a locator that stops in the middle of a pair.
    const std::string cases[] = {
        userDat(std::string(77, 'W'), "FN31PR", "01-01-1996"),
        userDat("NOCALL", std::string(77, 'A'), "01-01-1996"),
        userDat("NOCALL", "FN3", "01-01-1996"),
    };
    for (const std::string& file : cases) {
        ScreenRig run("03-07-1996");
        run.writeSettings(file);
        EXPECT_EQ(run.run(), std::nullopt);
        EXPECT_TRUE(showsRegistration(run)) << file;
    }
}

TEST(MainScreen, LastQuitAsStored) {
    // Dates are stored as month-day-year and shown as day-month-year. Months 00 and 13 have no
    // name, so nothing stands between the hyphens; the text still starts in column 66 and leaves
    // three blanks at its end.
    const std::pair<const char*, const char*> cases[] = {
        {"01-01-1996", "01-Jan-1996"},
        {"12-24-1997", "24-Dec-1997"},
        {"00-15-1996", "15--1996   "},
        {"13-02-1996", "02--1996   "},
    };
    for (const auto& [stored, shown] : cases) {
        ScreenRig run("03-07-1996");
        run.writeSettings(userDat("NOCALL", "FN31PR", stored));
        run.run();
        EXPECT_EQ(run.row(7, 51, 79), std::string("Last Quit:     ") + shown + "   ") << stored;
    }
}

struct NoticeCase {
    const char* today;
    const char* stored;
    bool firstEdition;
};

// Today's year alone decides: 1997 still counts as the first edition and 1998 does not. The stored
// year 2005 must not bring up the other notice.
TEST(MainScreen, NoticeFollowsTodaysYearOnly) {
    const NoticeCase cases[] = {
        {"12-31-1997", "01-01-1996", true},
        {"12-31-1997", "01-01-2005", true},
        {"01-01-1998", "01-01-1996", false},
        {"06-15-2031", "12-31-1997", false},
    };
    for (const NoticeCase& c : cases) {
        ScreenRig run(c.today);
        run.writeSettings(userDat("NOCALL", "FN31PR", c.stored));
        run.run();
        if (c.firstEdition) {
            EXPECT_EQ(run.row(21, 10, 71), "This is the very first edition of THE ORBITRACE TIMING ORACLE.") << c.today;
            EXPECT_EQ(run.row(22, 14, 66), "Do you have any suggestions to improve this program ?");
            // With 14 blanks on either side, the 50 characters fill the 78 columns between the
            // frame lines, so leftovers of other text would be noticed.
            EXPECT_EQ(run.row(23, 2, 79), std::string(14, ' ') +
                                              "Send your message to zorb@example.org - Thank you!" +
                                              std::string(14, ' '));
        } else {
            EXPECT_EQ(run.row(21, 9, 72), "You are using a very old version of THE ORBITRACE TIMING ORACLE.")
                << c.today;
            EXPECT_EQ(run.row(22, 8, 73), "Get a new freeware copy from your local BBS or leave a message to:");
            EXPECT_EQ(run.row(23, 2, 79), std::string(31, ' ') + "zorb@example.org" + std::string(31, ' '));
        }
        // Both notices start at column 9 or later on this row, so the columns before must be blank
        // in either case.
        EXPECT_EQ(run.row(21, 2, 8), std::string(7, ' '));
    }
}

TEST(MainScreen, MenuNamesTheCurrentMonth) {
    ScreenRig run("09-30-1996");
    run.writeSettings(kNocall);
    run.run();
    EXPECT_EQ(run.row(1, 61, 80), "30-September-1996   ");
    // September is the longest month name, so this also shows that the menu line leaves the frame
    // in column 80 alone.
    EXPECT_EQ(run.row(13, 49, 80), "  [2]  What's on in September? │");
}

TEST(MainScreen, KeysAndWhereTheyLead) {
    // The 3 in the list entries is March, taken from today's date, and Enter does the same as 2.
    // Screens that need no month get 0.
    const std::pair<Key, Next> cases[] = {
        {"1", {Screen::OwnLocator, 0}}, {"2", {Screen::ShowerList, 3}}, {kEnter, {Screen::ShowerList, 3}},
        {"3", {Screen::Calendar, 0}},   {"q", {Screen::Quit, 0}},       {"Q", {Screen::Quit, 0}},
        {kEscape, {Screen::Quit, 0}},
    };
    for (const auto& [key, expected] : cases) {
        ScreenBench bench("03-07-1996");
        const auto next = bench.with({key}, [](Context& ctx) { return runMainScreen(ctx, true); });
        ASSERT_TRUE(next) << key;
        EXPECT_EQ(next->screen, expected.screen) << key;
        EXPECT_EQ(next->month, expected.month) << key;
    }
}

TEST(MainScreen, OtherKeysChangeNothing) {
    ScreenBench still("03-07-1996");
    // Without keys the screen is drawn and then waits, which gives the page to compare with below.
    EXPECT_EQ(still.with({}, [](Context& ctx) { return runMainScreen(ctx, true); }), std::nullopt);

    ScreenBench pressed("03-07-1996");
    // Only the last key leads anywhere. The queue is empty afterwards, so the keys before it were
    // read and passed over.
    const auto next = pressed.with({"4", "x", "0", " ", extendedKey('H'), extendedKey(';'), "3"},
                                   [](Context& ctx) { return runMainScreen(ctx, true); });
    ASSERT_TRUE(next);
    EXPECT_EQ(next->screen, Screen::Calendar);
    EXPECT_EQ(pressed.platform.keysLeft(), 0u);
    EXPECT_EQ(pressed.page(), still.page());
}

// The refresh draws the panel, the notice and the menu from memory and
// leaves the rest of the page alone.
TEST(MainScreen, RefreshRedrawsOnlyThePanels) {
    ScreenBench bench("03-07-1996", {"NOCALL", "FN31PR", "12-24-1995"});
    bench.with({}, [](Context& ctx) { return runMainScreen(ctx, true); });
    // The full drawing shows the stored date and then puts today's into memory, so the refresh
    // further down shows 07-Mar-1996.
    EXPECT_EQ(bench.state.settings.lastQuit, "03-07-1996");

    Console& console = bench.console;
    // The marks stand outside the panels, on row 5 inside the banner's area; redrawing those parts
    // would wipe them out.
    for (int row : {1, 2, 5, 12, 20}) {
        console.locate(row, row == 5 ? 20 : 3);
        console.print("#");
    }
    // Changed in memory only: the refresh must take the locator from there and work out the
    // position anew.
    bench.state.settings.ownLocator = "JJ00AA";
    const Page before = bench.page();
    bench.with({}, [](Context& ctx) { return runMainScreen(ctx, false); });
    const Page& after = bench.page();
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column) {
            // The right-hand panel without its frame in columns 48 and 80, and the three notice
            // rows in full width.
            const bool panels = (row >= 3 && row <= 19 && column >= 49 && column <= 79) || (row >= 21 && row <= 23);
            if (!panels) {
                EXPECT_EQ(after.at(row, column), before.at(row, column)) << row << "," << column;
            }
        }
    EXPECT_EQ(bench.row(4, 71, 76), "JJ00AA");
    EXPECT_EQ(bench.row(5, 67, 76), "   0.042 E");
    EXPECT_EQ(bench.row(7, 66, 76), "07-Mar-1996");
    EXPECT_EQ(bench.row(13, 51, 75), "[2]  What's on in March? ");
}

TEST(MainScreen, OwnLocatorChangeShowsAndSavesTheNewLocator) {
    ScreenRig run("03-07-1996");
    run.writeSettings(userDat("NOCALL", "FN31PR", "12-24-1995"));
    run.keys({"1"}).type("jo62qm");
    EXPECT_EQ(run.run(), std::nullopt);
    EXPECT_EQ(run.row(4, 51, 79), "Locator:            JO62QM   ");
    // JO62QM gives 180 + 12 + 1.33333 degrees plus half a square, 0.04167; less 180 that is
    // 13.375.
    EXPECT_EQ(run.row(5, 67, 76), "  13.375 E");
    EXPECT_EQ(run.row(6, 67, 76), "  52.521 N");
    EXPECT_EQ(run.row(7, 51, 76), "Last Quit:     07-Mar-1996");
    // The locator was typed in small letters and is saved in capitals, and today's date is saved
    // with it.
    EXPECT_EQ(run.settingsBytes(), userDat("NOCALL", "JO62QM", "03-07-1996"));
    EXPECT_EQ(run.row(1, 3, 29), "THE ORBITRACE TIMING ORACLE");
}

// Two changes in one visit: each comes back to the key loop.
TEST(MainScreen, OwnLocatorChangeTwice) {
    ScreenRig run("03-07-1996");
    run.writeSettings(kNocall);
    run.keys({"1"}).type("jo62qm").keys({"1"}).type("ii99xx").keys({"Q"});
    // Q ends the program with 0, unlike a run that stops for lack of keys and gives nullopt.
    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(run.settingsBytes(), userDat("NOCALL", "II99XX", "03-07-1996"));
}

// The banner keeps to its area and its bands; the letters stay apart.
TEST(Banner, KeepsToItsArea) {
    const std::vector<std::string> picture = bannerPicture();
    // In code page 437 each block is one byte, so single characters of the picture can be looked
    // up here. As UTF-8 each would take three.
    const std::string blocks = cp437("▄▀█");
    for (int row = 1; row <= 25; ++row) {
        // Rows and columns count from 1 on screen but from 0 in the picture; at() throws if the
        // picture is too small.
        const std::string& line = picture.at(static_cast<size_t>(row - 1));
        for (int column = 1; column <= 80; ++column) {
            const char c = line.at(static_cast<size_t>(column - 1));
            if (c == ' ') continue;
            EXPECT_NE(blocks.find(c), std::string::npos) << row << "," << column;
            EXPECT_TRUE(row >= 3 && row <= 19 && column >= 2 && column <= 47) << row << "," << column;
            // Beside the first band stand the version texts from column 27.
            if (row <= 6) {
                EXPECT_LT(column, 27) << row;
            }
        }
    }
    // Row 19 is only the fourth band's tail row; "oracle" has no tail.
    EXPECT_EQ(picture.at(18), std::string(80, ' '));
}

TEST(Banner, GlyphsFollowTheLetterStyle) {
    const std::string lowerOnly = cp437("▄");
    for (const BannerGlyph& glyph : bannerGlyphs()) {
        size_t width = 0;
        // The width is measured after the conversion, where one byte is one column; the UTF-8 text
        // would come out too wide.
        for (const char* row : glyph.rows) width = std::max(width, cp437(row).size());
        EXPECT_GE(width, 1u) << glyph.letter;
        EXPECT_LE(width, 7u) << glyph.letter;
        // The body reaches its bottom row; the row above holds only tops.
        EXPECT_NE(cp437(glyph.rows[3]).find_first_not_of(' '), std::string::npos) << glyph.letter;
        for (char c : cp437(glyph.rows[0])) EXPECT_TRUE(c == ' ' || c == lowerOnly[0]) << glyph.letter;
    }
    // Each letter of the banner words needs a glyph, so changing a word may mean adding to the
    // glyph table.
    for (const BannerBand& band : bannerBands())
        for (const char* c = band.word; *c; ++c)
            EXPECT_TRUE(std::any_of(bannerGlyphs().begin(), bannerGlyphs().end(),
                                    [&](const BannerGlyph& g) { return g.letter == *c; }))
                << *c;
}

}  // namespace
}  // namespace zorb::test
