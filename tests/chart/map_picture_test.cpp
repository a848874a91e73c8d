// The map's picture drawn by its plugin and read back by other readers:
// Skagen's coast where GeographicLib projects it, levels as colour and the
// poor and empty squares hatched in every format, the night's page, the
// same bytes twice; and the command's refusals and missing coastlines.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <vector>

#include "chart/ChartReading.hpp"
#include "chart/MapLayout.hpp"
#include "cli/ChartPlugin.hpp"
#include "cli/CliRun.hpp"
#include "coast/Coastlines.hpp"
#include "map/Grid.hpp"
#include "support/TempFolder.hpp"

namespace zorb::test {
namespace {

using forecast::GeoPoint;

constexpr GeoPoint kSkagen{57.72, 10.59};  // the tip of Jutland
constexpr unsigned kHatchGrey = 0x808080;

GeoPoint centre() { return forecast::locatorCentre("JO53IM").value(); }

// Made-up levels falling with distance (25 dB at the centre, poor under
// -10 dB from 1400 km) and none beyond 1900 km: only the drawing is tested.
struct Fixture {
    std::vector<map::GridPoint> grid;
    std::vector<std::vector<zorb_map_point>> values;
    std::vector<std::string> labels;
    std::vector<zorb_map_panel> panels;
    std::vector<zorb_map_partner> partners;
    std::string shore = coast::kShoreFile, border = coast::kBorderFile;
    std::string label = "X<b>&amp;'\"";
    char problem[512] = {};

    explicit Fixture(int hours = 1) {
        forecast::Station own;
        own.position = centre();
        grid = map::squareGrid(own);
        for (int h = 0; h < hours; ++h) {
            std::vector<zorb_map_point>& v = values.emplace_back();
            for (const map::GridPoint& g : grid) {
                const double level =
                    g.distanceKm > 1900 ? std::numeric_limits<double>::quiet_NaN() : 25 - g.distanceKm / 40 - h;
                v.push_back({g.position.latitudeDeg, g.position.longitudeDeg, level,
                             static_cast<unsigned char>(std::isnan(level) || level < -10)});
            }
            char label[32];
            std::snprintf(label, sizeof label, "%02d:00 UTC", h);
            labels.emplace_back(label);
        }
        for (int h = 0; h < hours; ++h) panels.push_back({labels[static_cast<std::size_t>(h)].c_str(), values[static_cast<std::size_t>(h)].data()});
        partners.push_back({41.40, 2.20, label.c_str(), 0});
    }
    zorb_map map(int format) {
        zorb_map m{};
        m.format = format;
        m.pdfDate = "2026-12-14T02:00:00Z";
        m.shoreFile = shore.c_str();
        m.borderFile = border.c_str();
        m.centreLatitude = centre().latitudeDeg;
        m.centreLongitude = centre().longitudeDeg;
        m.reachKm = 2300;
        m.poorBelowDb = -10;
        m.title = "Map";
        m.subtitle = "2026-12-14T02:00Z";
        m.squareLatDeg = 1;
        m.squareLonDeg = 2;
        m.pointCount = static_cast<int>(grid.size());
        m.panels = panels.data();
        m.panelCount = static_cast<int>(panels.size());
        m.partners = partners.data();
        m.partnerCount = static_cast<int>(partners.size());
        m.outlineProblem = problem;
        m.outlineProblemSize = sizeof problem;
        return m;
    }
    // The grid point nearest a distance from the centre, on a bearing
    // between spokes.
    GeoPoint at(double km, double bearing) const {
        const map::GridPoint* best = nullptr;
        for (const map::GridPoint& g : grid)
            if (!best || std::hypot(g.distanceKm - km, (g.bearingDeg - bearing) * 10) <
                             std::hypot(best->distanceKm - km, (best->bearingDeg - bearing) * 10))
                best = &g;
        return best->position;
    }
};

Image drawn(Fixture& f, int format, const TempFolder& folder, const std::string& name) {
    EXPECT_TRUE(folder.write(name, cli::drawMap(f.map(format))));
    return readPng(folder.file(name).string()).value_or(Image{});
}

// Where a place falls in an image holding the page at scale, shifted.
struct Placing {
    double scale = 1, dx = 0, dy = 0;
    std::pair<int, int> of(const GeoPoint& p) const {
        const coast::MapProjection projection(centre(), 2300, chart::kMapSize);
        const auto px = projection.pixelOf(p);
        return {static_cast<int>(std::lround(px.x * scale + dx)), static_cast<int>(std::lround(px.y * scale + dy))};
    }
};

struct Box {
    int greys = 0;
    int noLevel = 0;
    double medianLight = 0;
};
Box box(const Image& image, std::pair<int, int> at, int half) {
    Box b;
    std::vector<double> light;
    for (int y = at.second - half; y <= at.second + half; ++y)
        for (int x = at.first - half; x <= at.first + half; ++x) {
            const unsigned c = image.at(x, y);
            b.greys += near(c, kHatchGrey, 28);
            b.noLevel += near(c, chart::kNoLevelFill, 6);
            light.push_back(((c >> 16) & 0xff) * 0.3 + ((c >> 8) & 0xff) * 0.59 + (c & 0xff) * 0.11);
        }
    std::nth_element(light.begin(), light.begin() + light.size() / 2, light.end());
    b.medianLight = light[light.size() / 2];
    return b;
}

// The distance from a point to the nearest near-black pixel (the
// coastline's ink) within 20 pixels, or 99 if there is none.
double nearestDark(const Image& image, std::pair<int, int> at) {
    double best = 99;
    for (int y = at.second - 20; y <= at.second + 20; ++y)
        for (int x = at.first - 20; x <= at.first + 20; ++x) {
            const unsigned c = image.at(x, y);
            if (((c >> 16) & 0xff) < 50 && ((c >> 8) & 0xff) < 50 && (c & 0xff) < 50)
                best = std::min(best, std::hypot(x - at.first, y - at.second));
        }
    return best;
}

void expectLevelsAndHatching(const Image& image, const Fixture& f, const Placing& place, const char* reader) {
    SCOPED_TRACE(reader);
    const int half = place.scale < 1 ? 2 : 3;
    const Box nearBox = box(image, place.of(f.at(300, 105)), half);
    const Box midBox = box(image, place.of(f.at(1100, 105)), half);
    const Box poorBox = box(image, place.of(f.at(1650, 105)), half);
    const Box noneBox = box(image, place.of(f.at(2100, 105)), half);
    // Lighter for the higher level; hatched only where poor or none.
    EXPECT_GT(nearBox.medianLight, midBox.medianLight + 30);
    EXPECT_EQ(nearBox.greys, 0);
    EXPECT_EQ(midBox.greys, 0);
    EXPECT_GT(poorBox.greys, 0);
    EXPECT_GT(noneBox.greys, 0);
    EXPECT_GT(noneBox.noLevel, 4);
    EXPECT_EQ(midBox.noLevel, 0);
}

TEST(MapPicture, SkagenCoastWhereGeographicLibProjectsIt) {
    TempFolder folder;
    Fixture f;
    const Image image = drawn(f, ZORB_MAP_PNG, folder, "map.png");
    ASSERT_EQ(image.width, 1600);
    ASSERT_EQ(image.height, 1200);
    EXPECT_STREQ(f.problem, "");
    const auto skagen = Placing{}.of(kSkagen);
    EXPECT_LE(nearestDark(image, skagen), 5.0) << skagen.first << "," << skagen.second;

    // Without the file, nothing dark is there: it was the coast, not a
    // ring or a spoke. The reason names the file.
    f.shore = folder.file("none/binned_GSHHS_l.nc").string();
    const Image bare = drawn(f, ZORB_MAP_PNG, folder, "bare.png");
    EXPECT_GT(nearestDark(bare, skagen), 5.0);
    EXPECT_NE(std::string(f.problem).find(f.shore + " is missing"), std::string::npos) << f.problem;
}

TEST(MapPicture, EveryFormatOpensInAnotherReaderWithTheLevelsInPlace) {
    TempFolder folder;
    Fixture f;
    expectLevelsAndHatching(drawn(f, ZORB_MAP_PNG, folder, "map.png"), f, {}, "libpng");

    ASSERT_TRUE(folder.write("map.svg", cli::drawMap(f.map(ZORB_MAP_SVG))));
    ASSERT_EQ(runLimited("rsvg-convert -o " + folder.file("svg.png").string() + " " + folder.file("map.svg").string()), 0);
    const std::optional<Image> svg = readPng(folder.file("svg.png").string());
    ASSERT_TRUE(svg);
    EXPECT_EQ(svg->width, 1600);
    expectLevelsAndHatching(*svg, f, {}, "rsvg-convert");
    // Glyph outlines only: no text, script or outside reference; the
    // partner's label with its markup characters is not in the file.
    const std::string text = *folder.read("map.svg");
    for (const char* banned : {"<script", "<image", "<foreignObject", "<text", "<b>", "javascript:"})
        EXPECT_EQ(text.find(banned), std::string::npos) << banned;
    for (std::size_t at = text.find("href=\""); at != std::string::npos; at = text.find("href=\"", at + 1))
        EXPECT_EQ(text[at + 6], '#') << text.substr(at, 40);

    // A4 landscape at 72 dpi, the page fitted and centred.
    ASSERT_TRUE(folder.write("map.pdf", cli::drawMap(f.map(ZORB_MAP_PDF))));
    ASSERT_EQ(runLimited("pdftoppm -png -r 72 -singlefile " + folder.file("map.pdf").string() + " " +
                         folder.file("pdf").string()),
              0);
    const std::optional<Image> pdf = readPng(folder.file("pdf.png").string());
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->width, 842);
    const double scale = std::min(841.89 / 1600, 595.28 / 1200);
    expectLevelsAndHatching(*pdf, f, {scale, (841.89 - 1600 * scale) / 2, (595.28 - 1200 * scale) / 2}, "pdftoppm");
}

TEST(MapPicture, TheNightOnOneA4PageEachHourLabelled) {
    TempFolder folder;
    Fixture f(24);
    ASSERT_TRUE(folder.write("night.pdf", cli::drawMap(f.map(ZORB_MAP_PDF))));
    ASSERT_EQ(runLimited("pdfinfo " + folder.file("night.pdf").string() + " > " + folder.file("info").string()), 0);
    const std::string info = *folder.read("info");
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    EXPECT_NE(info.find("841.89 x 595.28"), std::string::npos) << info;
    ASSERT_EQ(runLimited("pdftotext " + folder.file("night.pdf").string() + " " + folder.file("night.txt").string()), 0);
    const std::string words = *folder.read("night.txt");
    for (const char* hour : {"00:00 UTC", "11:00 UTC", "23:00 UTC"}) EXPECT_NE(words.find(hour), std::string::npos) << hour;
}

// Each drawing in a process of its own, as the program draws once: Cairo
// numbers its SVG surfaces through the life of a process.
std::string drawnAlone(Fixture& f, int format, const TempFolder& folder, const std::string& name) {
    const pid_t child = ::fork();
    if (child == 0) _exit(folder.write(name, cli::drawMap(f.map(format))) ? 0 : 1);
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name;
    return folder.read(name).value_or("");
}

TEST(MapPicture, SameInputsGiveTheSameBytes) {
    TempFolder folder;
    Fixture f;
    for (const int format : {ZORB_MAP_SVG, ZORB_MAP_PNG, ZORB_MAP_PDF}) {
        const std::string a = drawnAlone(f, format, folder, "a"), b = drawnAlone(f, format, folder, "b");
        EXPECT_GT(a.size(), 1000u) << format;
        EXPECT_TRUE(a == b) << format;
    }
    Fixture night(3);
    EXPECT_TRUE(drawnAlone(night, ZORB_MAP_SVG, folder, "a") == drawnAlone(night, ZORB_MAP_SVG, folder, "b"));
}

// Before anything is computed: an image for the terminal, or a folder.
TEST(MapCommand, RefusesAnImageForTheTerminalAndABadOutputBeforeComputing) {
    TempFolder folder;
    const struct {
        std::vector<std::string> arguments;
        bool terminal;
        const char* says;
    } cases[] = {
        {{"map", "--own", "JO53IM", "--format", "png"}, true, "give --output FILE"},
        {{"map", "--own", "JO53IM", "--format", "pdf"}, true, "give --output FILE"},
        {{"map", "--own", "JO53IM", "--output", folder.path().string()}, false, "names a folder"},
        {{"map", "--own", "JO53IM", "--output", folder.file("gone/map.svg").string()}, false, "missing folder"},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        const auto status = cli::runForecastCommands(c.arguments, out, err, std::chrono::sys_seconds{}, "no-such-USER.DAT",
                                                     c.terminal);
        EXPECT_EQ(status, 2) << err.str();
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
        EXPECT_EQ(out.str(), "");
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

#if defined(__SANITIZE_ADDRESS__)
#define ZORB_WHOLE_MAP(name) DISABLED_##name
#else
#define ZORB_WHOLE_MAP(name) name
#endif

// A whole map (seconds on all cores; left to the ordinary build) with its
// coastline file away: the map is drawn, says so, and the run succeeds.
TEST(MapCommand, ZORB_WHOLE_MAP(WithoutTheCoastlineFileTheMapIsDrawnAndSaysSo)) {
    TempFolder folder;
    const std::string pdf = folder.file("map.pdf").string(), err = folder.file("err").string();
    const int status = runLimited("env ZORB_COASTLINES=" + folder.file("none").string() + " " + ZORB_BINARY +
                                      " map --own JO53IM --at 2026-12-14T02:00 --output " + pdf + " 2>" + err,
                                  300);
    EXPECT_EQ(status, 0);
    const std::string warning = folder.read("err").value_or("");
    EXPECT_NE(warning.find(folder.file("none/binned_GSHHS_l.nc").string() + " is missing"), std::string::npos) << warning;
    EXPECT_EQ(warning.find('\n'), warning.size() - 1);
    ASSERT_EQ(runLimited("pdftotext " + pdf + " " + folder.file("map.txt").string()), 0);
    std::string words = folder.read("map.txt").value_or("");
    std::replace(words.begin(), words.end(), '\n', ' ');
    EXPECT_NE(words.find("Coastlines and borders are not drawn"), std::string::npos) << words;
    EXPECT_NE(words.find("JO53IM"), std::string::npos);
}

}  // namespace
}  // namespace zorb::test
