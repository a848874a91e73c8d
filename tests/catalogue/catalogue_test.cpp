/*
 * Checks the built-in shower catalogue and constant table against expected contents, from how the
 * columns of one record are parsed up to which records the monthly pages can show. The tests that
 * only read share one constant copy through builtIn(), and the reload test loads its own because
 * it overwrites it. Positions, slots and text columns count from 1, while the arrays here count
 * from 0, hence the offsets by one. The page tests select records with listed(), which restates
 * the rule from the record values, whereas unreachable() asks the program's own monthlyList().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/Catalogue.hpp"
#include "catalogue/MonthlyList.hpp"

namespace zorb {
namespace {

// Owns the loaded tables and gives their two parts shorter names. The order of the members
// matters: tables must be initialised before the references bind into it. A copy would keep
// references into the object it was copied from, so this is handed out by reference.
struct Tables {
    StartupTables tables = loadStartupTables();
    const ShowerCatalogue& catalogue = tables.catalogue;
    const ConstantTable& constants = tables.table;
};

// Loads on the first call and returns the same object from then on, so the tests share one load.
// It is constant because a change made by one test would show up in the others.
const Tables& builtIn() {
    static const Tables tables;
    return tables;
}

// The 232 names in catalogue order, letter for letter.
const std::array<const char*, kShowerCount> kNames = {
    "QUADRANTIDS", "Alpha Hydraeids", "Alpha Crucids", "Sigma Puppids", "Alpha Crucids A", "Beta Leonids",
    "KAPPA CYGNIDS", "Alpha Canis Minorids", "Alpha Crucids B", "Zeta Hydraeids", "Pyxids", "Delta Velorids",
    "Capricornids", "ALPHA AURIGIDS", "Iota Cancrids", "Chi Capricornids", "Alpha Puppids", "Alpha Centaurids",
    "Delta Corvids", "Delta Craterids", "Alpha Muscids", "Gamma Leonids", "Centaurids", "Theta Centaurids",
    "Epsilon Carinids", "Pi Hydraeds", "Sextanids", "Delta Ophiuchids", "Gamma Virginids 1",
    "ALPHA BETA PERSEIDS", "Alpha Scorpiids", "Leonids-Ursids", "ZETA BOOTIDS", "Mu Sagittariids", "ARAEIDS",
    "Alpha Lupids", "H-Virginids", "Mu Hydrids", "N-Virginids", "Crucids", "Cameloparids", "Virginids",
    "Beta Corvids", "35 Coma Berenicids", "Mu Geminids", "Beta Ursa Majorids", "Corona Australids",
    "A-VIRGINIDS", "Beta Triangulum Australids", "Delta Pavonids", "Theta Virginids", "Alpha Arietids",
    "Q-Alpha Virginids", "Ursa Majorids", "Delta Craterids", "P-Virginids", "S-Gamma Virginids",
    "Omicron Leonids", "Gamma Draconids", "Velids", "Theta Carinids", "Beta Serpentids", "Sigma Sagittariids",
    "Alpha Librids", "LYRIDS", "Sigma Puppids", "Nu Sagittariids", "A-Ophiuchids", "Phi Bootids",
    "Alpha Capricornids", "ETA AQUARIDS", "Gamma Normids", "Librids", "HALLEYIDS", "Beta Pavonids", "PISCIDS",
    "Piscids Australids", "NU PISCIDS", "Ophiuchids", "Nu Librids", "Alpha Coronids", "OMECRON CETIDS",
    "Theta Aquilaeids", "Epsilon Corona Australids", "Eta Pegasids", "Eta Aquilaeids", "Omega Capricornids",
    "Zeta Herculids", "Nu Scorpiids", "Cassiopeids", "Herculids", "Librids", "Xi Draconids", "OPHIUCHIDS",
    "ARIETIDS", "ZETA PERSEIDS", "Aquilaeids", "LYRIDS", "Pegasids", "Eta Perseids", "Beta Cygnids",
    "SCORPIO-SAGITTARIDS", "54 PERSEIDS", "BETA TAURIDS", "Alpha Draconids", "Corvids", "Sagittarids",
    "Epsilon Cepheids", "ALPHA-BETA PERSEIDS", "THETA AURIGIDS", "LACERTIDS", "24 VULPECULIDS", "CAPRICORNIDS",
    "Kappa Delphinids", "Kappa Aurigids", "ALPHA CYGNIDS", "ALPHA ORIONIDS", "NU GEMINIDS", "LAMBDA GEMINIDS",
    "BETA CANCRIDS", "Phoenicids", "BETA TRIANGULIDS", "SIGMA CASSIOPEIDS", "Beta Capricornids",
    "PI ANDROMEDIDS", "GAMMA DRACONIDS", "ALPHA CAPRICORNIDS", "Cepheids", "Nu Ophiuchids", "Fornacids",
    "Gamma Delphinids", "Alpha Andromedids", "PISCIS AUSTRALIDS", "DELTA AQUARIDS S", "ALPHA ARIETIDS",
    "Nu Andromedids", "GAMMA PEGASIDS", "IOTA AQUARIDS S", "Epsilon Pegasids", "PERSEIDS", "DELTA AQUARIDS N",
    "Delta Cepheids", "Mu Perseids", "IOTA AQUARIDS N", "Tau Herculids", "Gamma Pegasides", "Cepheids",
    "KAPPA CYGNIDS", "Alpha Sculptorids", "Gamma Andromedids", "ALPHA AURIGIDS", "Alpha Cameloparids",
    "Beta Cassiopeids", "Rho Aurigids", "Alpha Hydrids", "Gamma Eridanids", "Epsilon Perseids", "Pi Cetids",
    "Eta Cetids", "Nu Eridanids", "PISCIDS", "Cameloparids", "Zeta Draconids", "11 Orionids", "Kappa Aquarids",
    "Theta Aurigids", "Xi Aurigids", "292 Cameloparids", "Mu Leporids", "30 Lyncids", "DRACONIDS",
    "Sigma Ursa Majorids", "Eta Cepheids", "Theta Eridanids", "Octanids", "EPSILON ARIETIDS", "Beta Doradids",
    "Kappa Leonids", "Beta Arietids", "Epsilon Geminids", "Pegasids", "Beta Canis Majorids", "Alpha Cetids",
    "ORIONIDS", "Nu Aurigids", "Aquarids", "Cetids", "Aquarids", "Cygnids-Lyrids", "Tau 2 Eridanids",
    "TAURIDS S", "CASSIOPEIDES", "Pi Orionids", "Iota Cancrids", "TAURIDS N", "ANDROMEDIDS",
    "Alpha Canis Majorids", "LEONIDS", "Alpha Columbids", "Delta Canis Majorids", "Mu Ursa Majorids",
    "Epsilon Ursa Majorids", "Gamma Cameloparids", "PUPPIDS-VELIDS", "Alpha Cassiopeids", "PHOENICIDS",
    "Monocerotids", "Epsilon Canis Majorids", "Alpha Hydraeids", "Theta Ophiuchids", "Delta Geminids",
    "Zeta Taurids", "GEMINIDS", "Alpha Aurigids", "Epsilon Craterids", "Leonids", "Beta Taurids",
    "Iota Cassiopeids", "Omicron Piscids", "URSIDS", "37 Coma Berenicids", "Epsilon Hydrids", "Theta Geminids",
    "Delta Cancrids", "Delta Leonids", "38 Lyncids", "Carinids", "Alpha Muscids", "Alpha Craterids", "Corvids",
    "Canis Majorids", "ALPHA LEONIDS",
};

// Each case names a first column, counted from 1, and a width. Reading starts at the first
// non-blank character and stops at the first one that cannot continue the number. A range without
// a leading number gives 0 and no error.
TEST(ShowerRecord, ColumnValueReadsSignedDigitsUpToTheFirstOtherCharacter) {
    // Columns 16 to 18 hold "1 2", which must read as 1 and not 12. Columns 19 to 21 hold " x4",
    // where the letter comes first and the 4 is never reached. Moving a character here shifts the
    // ranges in the table below.
    const ShowerRecord record(" 87 -58   0    1 2 x4 +12 Name");
    struct Case {
        int first, width;
        double value;
    };
    const Case cases[] = {
        {1, 3, 87},    // leading blank skipped
        {5, 3, -58},   // sign directly before the digits
        {9, 3, 0},     // a plain zero
        {12, 3, 0},    // blanks only
        {16, 3, 1},    // a blank inside the range ends the number
        {19, 3, 0},    // a letter before any digit
        {23, 3, 12},   // an explicit plus
        {27, 4, 0},    // text is no number
        {60, 3, 0},    // past the end of the record
    };
    for (const Case& c : cases) EXPECT_EQ(record.columnValue(c.first, c.width), c.value) << c.first;
    // A width that runs past the end is cut to what is there, so names of differing length can be
    // asked for with one generous width.
    EXPECT_EQ(record.columnText(27, 99), "Name");
    // A start beyond the end gives an empty text and does not throw.
    EXPECT_EQ(record.columnText(60, 3), "");
}

// Compares the stored text and the parsed values separately, so a failure tells whether the data
// or the column reading has changed.
TEST(Catalogue, TellingRecordsReadBackByTextAndValue) {
    struct Case {
        int position;
        const char* text;
        double ra, dec, rate, startDay, startMonth, endDay, endMonth, peak;
    };
    // Dates are packed as day then month. In record 15, "2501  102 2901" means a start on 25
    // January, an end on 1 February and a peak on 29 January. A peak of 0 means that the record
    // gives none, as in record 11.
    const Case cases[] = {
        {1, "230  48 100  101  501  301 QUADRANTIDS", 230, 48, 100, 1, 1, 5, 1, 301},
        {11, "135 -34   4 2101 2701    0 Pyxids", 135, -34, 4, 21, 1, 27, 1, 0},
        {15, "132  32   0 2501  102 2901 Iota Cancrids", 132, 32, 0, 25, 1, 1, 2, 2901},
        {49, "240 -57   4  504  904  604 Beta Triangulum Australids", 240, -57, 4, 5, 4, 9, 4, 604},
        {73, "236 -19   7 2804 1405  605 Librids", 236, -19, 7, 28, 4, 14, 5, 605},
        {84, "284 -36   4 2204 1006 2205 Epsilon Corona Australids", 284, -36, 4, 22, 4, 10, 6, 2205},
        {86, "294   0   0  205 2007    0 Eta Aquilaeids", 294, 0, 0, 2, 5, 20, 7, 0},
        {91, "242  43   0  806  806    0 Herculids", 242, 43, 0, 8, 6, 8, 6, 0},
        {92, "227 -28   3  106 1906  806 Librids", 227, -28, 3, 1, 6, 19, 6, 806},
        {116, "315  48   5 1507 1509 1207 ALPHA CYGNIDS", 315, 48, 5, 15, 7, 15, 9, 1207},
        {117, " 87  12  50  907 1507 1206 ALPHA ORIONIDS", 87, 12, 50, 9, 7, 15, 7, 1206},
        {128, "334  64   0 1507 1907 1707 Cepheids", 334, 64, 0, 15, 7, 19, 7, 1707},
        {140, " 45  59  80 2007 2308 1208 PERSEIDS", 45, 59, 80, 20, 7, 23, 8, 1208},
        {147, "359  75   5 1208 1808 1508 Cepheids", 359, 75, 5, 12, 8, 18, 8, 1508},
        {153, "  1  63   0 2008 1509  309 Beta Cassiopeids", 1, 63, 0, 20, 8, 15, 9, 309},
        {175, "148 -87   6 1510 1510    0 Octanids", 148, -87, 6, 15, 10, 15, 10, 0},
        {192, "358  61 120  811 1311  911 CASSIOPEIDES", 358, 61, 120, 8, 11, 13, 11, 911},
        {204, "135 -48  15 2411  901 2512 PUPPIDS-VELIDS", 135, -48, 15, 24, 11, 9, 1, 2512},
        {213, "112  33  80  712 1612 1312 GEMINIDS", 112, 33, 80, 7, 12, 16, 12, 1312},
        {226, "138  43   0 1012 2001 1812 38 Lyncids", 138, 43, 0, 10, 12, 20, 1, 1812},
        {228, "188 -68   8 2612  401    0 Alpha Muscids", 188, -68, 8, 26, 12, 4, 1, 0},
        {229, "160 -14  10 2712 2201 1301 Alpha Craterids", 160, -14, 10, 27, 12, 22, 1, 1301},
        {232, "159   6  10 2812 1302 2901 ALPHA LEONIDS", 159, 6, 10, 28, 12, 13, 2, 2901},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        const ShowerRecord& r = builtIn().catalogue.at(c.position);
        EXPECT_EQ(r.text(), c.text);
        EXPECT_EQ(r.rightAscension(), c.ra);
        EXPECT_EQ(r.declination(), c.dec);
        EXPECT_EQ(r.rate(), c.rate);
        EXPECT_EQ(r.startDay(), c.startDay);
        EXPECT_EQ(r.startMonth(), c.startMonth);
        EXPECT_EQ(r.endDay(), c.endDay);
        EXPECT_EQ(r.endMonth(), c.endMonth);
        EXPECT_EQ(r.peak(), c.peak);
        // Splitting the peak must lose nothing: 2901 gives day 29 and month 1, and 29 * 100 + 1 is
        // 2901 again. With no peak both parts have to come out as 0.
        EXPECT_EQ(r.peakDay() * 100 + r.peakMonth(), c.peak);
    }
}

// The texts keep their padding, which a parsed number would lose. In record 1 the start "101"
// fills a four-column field as " 101", so the day reads " 1" with a blank and the month "01" with
// a zero.
TEST(Catalogue, ScreensSeeTheRawColumnTexts) {
    const ShowerRecord& first = builtIn().catalogue.at(1);
    EXPECT_EQ(first.columnText(13, 2), " 1");
    EXPECT_EQ(first.columnText(15, 2), "01");
    EXPECT_EQ(first.columnText(18, 2), " 5");
    EXPECT_EQ(first.columnText(23, 2), " 3");
    EXPECT_EQ(first.columnText(9, 3), "100");
    EXPECT_EQ(builtIn().catalogue.at(11).columnText(23, 4), "   0");
    EXPECT_EQ(builtIn().catalogue.at(86).columnText(9, 3), "  0");
    EXPECT_EQ(builtIn().catalogue.at(140).columnText(1, 3), " 45");
    // The list shows 22 characters of a name, the prediction screen 25.
    EXPECT_EQ(builtIn().catalogue.at(49).columnText(28, 22), "Beta Triangulum Austra");
    // This name has 26 characters, so even the wider cut drops its last letter. The name of record
    // 84 has exactly 25 and fits whole.
    EXPECT_EQ(builtIn().catalogue.at(49).columnText(28, 25), "Beta Triangulum Australid");
    EXPECT_EQ(builtIn().catalogue.at(84).columnText(28, 22), "Epsilon Corona Austral");
    EXPECT_EQ(builtIn().catalogue.at(84).columnText(28, 25), "Epsilon Corona Australids");
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A right-aligned number: blanks, an optional minus (when allowed), digits,
// no leading zero unless the number is 0.
bool rightAligned(const std::string& field, bool signedField) {
    size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    // The sign may only follow the blanks. In "- 5" the blank after the minus then fails the digit
    // check at the end.
    if (signedField && i < field.size() && field[i] == '-') ++i;
    // Refuses a field of blanks alone and a lone minus. It also guarantees that field[i] exists
    // for the next check.
    if (i == field.size()) return false;
    // A leading 0 is accepted only as the last character, so "  0" passes and "007" does not.
    if (field[i] == '0' && i + 1 != field.size()) return false;
    return std::all_of(field.begin() + static_cast<long>(i), field.end(), isDigit);
}

// Accepts a day padded with a blank and a month padded with a zero: " 101" is 1 January, while
// "0101" is refused for the zero before the day. The empty peak "   0" is refused too, as its day
// part is all blanks, so callers must allow for it themselves. The day is not checked against the
// length of the month.
bool dayMonth(const std::string& field) {
    if (field.size() != 4 || !rightAligned(field.substr(0, 2), false)) return false;
    // The check above has made sure that there is a digit, so stoi, which skips the leading blank,
    // cannot throw here.
    const int day = std::stoi(field.substr(0, 2));
    const std::string month = field.substr(2);
    // Both month characters are tested before stoi sees them. The short-circuit keeps a blank or a
    // letter from raising an exception in place of a plain false.
    return day >= 1 && day <= 31 && isDigit(month[0]) && isDigit(month[1]) && std::stoi(month) >= 1 &&
           std::stoi(month) <= 12;
}

TEST(Catalogue, EveryRecordKeepsTheFixedColumns) {
    for (int p = 1; p <= kShowerCount; ++p) {
        SCOPED_TRACE(p);
        const ShowerRecord& r = builtIn().catalogue.at(p);
        const std::string& t = r.text();
        // Fatal, unlike the checks below, because the loop over the blanks indexes the text up to
        // 26 and must not run past its end. The bounds are the 27 columns before the name plus
        // names of 6 to 26 characters, such as "LYRIDS" and "Beta Triangulum Australids".
        ASSERT_GE(t.size(), 33u);
        ASSERT_LE(t.size(), 53u);
        // These are indexes from 0, so index 3 is column 4, the gap between right ascension and
        // declination. The message adds 1 to report the column.
        for (size_t blank : {3, 7, 11, 16, 21, 26}) EXPECT_EQ(t[blank], ' ') << "column " << blank + 1;
        EXPECT_TRUE(rightAligned(r.columnText(1, 3), false)) << t;
        EXPECT_TRUE(rightAligned(r.columnText(5, 3), true)) << t;
        EXPECT_TRUE(rightAligned(r.columnText(9, 3), false)) << t;
        EXPECT_TRUE(dayMonth(r.columnText(13, 4))) << t;
        EXPECT_TRUE(dayMonth(r.columnText(18, 4))) << t;
        // Only the peak may be missing; the start and end dates above must be real dates.
        EXPECT_TRUE(r.columnText(23, 4) == "   0" || dayMonth(r.columnText(23, 4))) << t;
        EXPECT_GE(r.rightAscension(), 1);
        EXPECT_LE(r.rightAscension(), 359);
        EXPECT_GE(r.declination(), -87);
        EXPECT_LE(r.declination(), 77);
        EXPECT_GE(r.rate(), 0);
        EXPECT_LE(r.rate(), 120);
        EXPECT_EQ(r.name(), kNames[static_cast<size_t>(p - 1)]);
        // A trailing blank would be hard to see in the data and would count towards the length of
        // the name.
        EXPECT_NE(t.back(), ' ');
    }
}

// Together with the bounds in the test above, the strict comparisons prove that each extreme
// belongs to one record alone. Record 147 has right ascension 359, record 175 declination -87,
// record 192 rate 120 and record 49 the 26-character name.
TEST(Catalogue, ExtremesBelongToTheirTellingRecords) {
    const ShowerCatalogue& c = builtIn().catalogue;
    for (int p = 1; p <= kShowerCount; ++p) {
        SCOPED_TRACE(p);
        if (p != 147) {
            EXPECT_LT(c.at(p).rightAscension(), 359);
        }
        if (p != 175) {
            EXPECT_GT(c.at(p).declination(), -87);
        }
        if (p != 192) {
            EXPECT_LT(c.at(p).rate(), 120);
        }
        if (p != 49) {
            EXPECT_LT(c.at(p).name().size(), 26u);
        }
    }
    std::map<std::string, std::vector<int>> byName;
    // Positions are added in rising order, so each list is already sorted for the comparisons
    // below.
    for (int p = 1; p <= kShowerCount; ++p) byName[c.at(p).name()].push_back(p);
    int twice = 0;
    for (const auto& [name, positions] : byName) {
        // Names are compared with their case. "ALPHA AURIGIDS" occurs twice and "Alpha Aurigids"
        // once, and ignoring case would make three of them.
        EXPECT_LE(positions.size(), 2u) << name;
        if (positions.size() == 2) ++twice;
    }
    // Fifteen repeated names among 232 records leave 217 different ones, so a name alone does not
    // identify a record and the position has to be used.
    EXPECT_EQ(twice, 15);
    EXPECT_EQ(byName["Librids"], (std::vector<int>{73, 92}));
    EXPECT_EQ(byName["Cepheids"], (std::vector<int>{128, 147}));
}

// The monthly list's rule: a record belongs to month m when its start, end or
// peak month is m, and to page p when its rate lies in the page's band.
std::vector<int> listed(int month, int page) {
    // Indexed by page from 1 to 3, with entry 0 as a filler. Page 1 takes rates from 10 up, page 2
    // from 5 to 9 and page 3 from 0 to 4. Rates are whole numbers, so none falls between two
    // bands.
    const double low[] = {0, 10, 5, 0};
    const double high[] = {0, 999, 9, 4};
    std::vector<int> positions;
    for (int p = 1; p <= kShowerCount; ++p) {
        const ShowerRecord& r = builtIn().catalogue.at(p);
        // Months that lie between start and end do not count. Record 86 runs from 2 May to 20 July
        // without a peak, so it is listed in May and July but not in June. A missing peak has
        // month 0, which matches no month.
        const bool inMonth = r.startMonth() == month || r.endMonth() == month || r.peakMonth() == month;
        if (inMonth && r.rate() >= low[page] && r.rate() <= high[page]) positions.push_back(p);
    }
    return positions;
}

// Gives the entries from the seventeenth on, in their order, or nothing when the page fits its 16
// rows.
std::vector<int> pastRowSixteen(const std::vector<int>& positions) {
    return positions.size() > 16 ? std::vector<int>(positions.begin() + 16, positions.end()) : std::vector<int>{};
}

TEST(MonthlyLists, FullPagesAndWhatFallsPastTheirLastRow) {
    struct Case {
        int month, page;
        size_t count;
        std::vector<int> hidden;
    };
    // April's page 3 collects 20 records, so the last four get no row. July's page 1 collects 17
    // and loses one.
    const Case cases[] = {
        {4, 3, 20, {70, 75, 84, 87}},
        {7, 1, 17, {151}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "month " << c.month << " page " << c.page);
        const std::vector<int> positions = listed(c.month, c.page);
        EXPECT_EQ(positions.size(), c.count);
        EXPECT_EQ(pastRowSixteen(positions), c.hidden);
    }
    EXPECT_EQ(listed(1, 1).front(), 1);
}

TEST(MonthlyLists, WhereSingleShowersAreListed) {
    struct Case {
        int position, month, page;
        bool listed;
    };
    // The first six cases show that records cut from a full April or July page still have a row in
    // another month. Record 117 is active in July, but its peak date of 12 June lists it in June
    // as well. Record 91 starts and ends on 8 June, so July leaves it out.
    const Case cases[] = {
        {70, 5, 3, true},  {75, 5, 3, true},   {84, 5, 3, true},  {87, 5, 3, true},
        {151, 8, 1, true}, {151, 11, 1, true}, {86, 5, 3, true},  {86, 7, 3, true},
        {86, 6, 3, false}, {86, 6, 1, false},  {86, 6, 2, false}, {117, 6, 1, true},
        {117, 7, 1, true}, {1, 1, 1, true},    {91, 6, 3, true},  {91, 7, 3, false},
    };
    for (const Case& c : cases) {
        // Listed means on one of the page's 16 rows, so that it can be chosen.
        std::vector<int> positions = listed(c.month, c.page);
        // Cuts the list to the visible rows before the search, so a record that matches the month
        // and rate but falls past row 16 counts as not listed.
        if (positions.size() > 16) positions.resize(16);
        const bool found = std::find(positions.begin(), positions.end(), c.position) != positions.end();
        EXPECT_EQ(found, c.listed) << "record " << c.position << " month " << c.month << " page " << c.page;
    }
}

// With listed() this covers all 36 combinations of month and page, so no choice of the two leads
// to an empty list.
TEST(MonthlyLists, EveryPageOfEveryMonthListsAShower) {
    for (int month = 1; month <= 12; ++month)
        for (int page = 1; page <= 3; ++page)
            EXPECT_FALSE(listed(month, page).empty()) << "month " << month << " page " << page;
}

// The records no list page shows among its 16 rows, so no one can pick them.
std::vector<int> unreachable() {
    // One element more than there are records, so that positions from 1 to 232 index it directly;
    // element 0 stays unused.
    std::vector<bool> shown(kShowerCount + 1, false);
    for (int month = 1; month <= 12; ++month)
        for (const MonthlyEntry& entry : monthlyList(builtIn().catalogue, month))
            if (entry.shown) shown[static_cast<size_t>(entry.position)] = true;
    std::vector<int> positions;
    for (int p = 1; p <= kShowerCount; ++p)
        if (!shown[static_cast<size_t>(p)]) positions.push_back(p);
    return positions;
}

// The quoted positions are the same ones as in the table of telling records above, so the two
// lists should change together. A new record, or a changed date or rate, can push others past row
// 16 and alter the expected remainder.
TEST(MonthlyLists, EveryQuotedRecordCanBePickedAndFewOthersCannot) {
    const std::vector<int> out = unreachable();
    for (int quoted : {1, 11, 15, 49, 73, 84, 86, 91, 92, 116, 117, 128, 140, 147, 153, 175, 192, 204, 213, 226,
                       228, 229, 232})
        EXPECT_EQ(std::count(out.begin(), out.end(), quoted), 0) << "record " << quoted << " is on no page";
    // Active in January alone, past the sixteenth row of its page 3; January's
    // pages stay as they are, and 224's values all come from the lists.
    EXPECT_EQ(out, (std::vector<int>{27, 38, 44, 221, 224}));
}

TEST(ConstantTable, HoldsTheBuiltInNumbers) {
    // Day counts before each month, the sidereal bases of the four years of
    // the leap cycle (slots 13 to 16), the four antenna directions.
    const float expected[kConstantCount] = {0,         31,        59,        90,        120, 151, 181,
                                            212,       243,       273,       304,       334, 6.622408f,
                                            6.606493f, 6.590579f, 6.640374f, 45,        90,  135,
                                            180};
    // The comparison is exact, which works because the expected values are floats too. A double
    // literal such as 6.622408 would differ from the stored float in its last digits.
    for (int slot = 1; slot <= kConstantCount; ++slot)
        EXPECT_EQ(builtIn().constants.at(slot), expected[slot - 1]) << "slot " << slot;
}

// Works on its own copy, since it overwrites values that the other tests rely on.
TEST(BuiltInTables, ReloadingRestoresEveryValue) {
    StartupTables tables = loadStartupTables();
    ShowerCatalogue& catalogue = tables.catalogue;
    ConstantTable& constants = tables.table;
    catalogue.at(1) = ShowerRecord("changed");
    catalogue.at(232) = ShowerRecord("");
    // No built-in constant is negative, so this value changes every slot and a slot left out by
    // the reload would be noticed.
    for (int slot = 1; slot <= kConstantCount; ++slot) constants.set(slot, -1.5f);
    // Assigns into the same object, so the two references taken above stay valid and now see the
    // reloaded values.
    tables = loadStartupTables();
    for (int p = 1; p <= kShowerCount; ++p) EXPECT_EQ(catalogue.at(p).text(), builtIn().catalogue.at(p).text()) << p;
    for (int slot = 1; slot <= kConstantCount; ++slot)
        EXPECT_EQ(constants.at(slot), builtIn().constants.at(slot)) << slot;
}

// Tries the neighbours of both ends: positions run from 1 to 232 and slots from 1 to 20. Index 0
// must throw as well, which catches a caller that counts from 0.
TEST(BuiltInTables, PositionsAndSlotsOutsideTheTablesAreRefused) {
    const Tables& t = builtIn();
    EXPECT_THROW(t.catalogue.at(0), std::out_of_range);
    EXPECT_THROW(t.catalogue.at(233), std::out_of_range);
    EXPECT_THROW(t.constants.at(0), std::out_of_range);
    EXPECT_THROW(t.constants.at(21), std::out_of_range);
}

}  // namespace
}  // namespace zorb
