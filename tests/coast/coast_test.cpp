// The coastline reader against a place everybody knows, the projection
// against the geodesic, and damaged or missing files.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>

#include "coast/Coastlines.hpp"
#include "forecast/Station.hpp"

namespace zorb::coast {
namespace {

using forecast::GeoPoint;

constexpr GeoPoint kSkagen{57.72, 10.59};  // the tip of Jutland

double metresBetween(const GeoPoint& a, const GeoPoint& b) {
    double s = 0;
    GeographicLib::Geodesic::WGS84().Inverse(a.latitudeDeg, a.longitudeDeg, b.latitudeDeg, b.longitudeDeg, s);
    return s;
}

TEST(CoastTest, SkagenWhereTheGeodesicPutsIt) {
    const OutlineReading r = readOutlines();
    ASSERT_TRUE(r.outlines) << r.problem;
    ASSERT_FALSE(r.outlines->coastlines.empty());
    ASSERT_FALSE(r.outlines->borders.empty());
    GeoPoint nearest;
    double best = std::numeric_limits<double>::infinity();
    for (const Polyline& line : r.outlines->coastlines)
        if (line.level == kShoreOfLand)
            for (const GeoPoint& p : line.points)
                if (const double d = metresBetween(p, kSkagen); d < best) best = d, nearest = p;
    // The low resolution keeps a vertex within a few km of the tip.
    EXPECT_LT(best, 10e3);

    const GeoPoint centre = forecast::locatorCentre("JO53IM").value();
    const MapProjection projection(centre, 2300.0, 1200);
    const MapProjection::Pixel coast = projection.pixelOf(nearest), skagen = projection.pixelOf(kSkagen);
    EXPECT_LT(std::hypot(coast.x - skagen.x, coast.y - skagen.y), 5.0);

    // Skagen itself: at its geodesic distance from the centre (the
    // projection keeps distances from the centre true) on its azimuth,
    // 600 px standing for 2300 km.
    double metres = 0, azimuth = 0, back = 0;
    GeographicLib::Geodesic::WGS84().Inverse(centre.latitudeDeg, centre.longitudeDeg, kSkagen.latitudeDeg,
                                             kSkagen.longitudeDeg, metres, azimuth, back);
    const double r600 = metres / 2300e3 * 600.0, a = azimuth * std::acos(-1.0) / 180.0;
    EXPECT_NEAR(skagen.x, 600.0 + r600 * std::sin(a), 0.01);
    EXPECT_NEAR(skagen.y, 600.0 - r600 * std::cos(a), 0.01);
    EXPECT_NEAR(skagen.distanceKm, metres / 1000.0, 0.001);
}

TEST(CoastTest, NamesAMissingOrDamagedFile) {
    const std::string garbage = "coast_test_garbage.nc", truncated = "coast_test_truncated.nc";
    {
        std::ofstream out(garbage, std::ios::binary);
        out << "CDF\x01 this is no netCDF file at all";
    }
    {
        std::ifstream in(kShoreFile, std::ios::binary);
        const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(whole.size(), 1000u);
        std::ofstream out(truncated, std::ios::binary);
        out << whole.substr(0, whole.size() / 2);
    }
    const struct {
        std::string shore, border;
        std::string named;
    } cases[] = {
        {"no-such-coast.nc", kBorderFile, "no-such-coast.nc"},
        {garbage, kBorderFile, garbage},
        {truncated, kBorderFile, truncated},
        {kShoreFile, "no-such-border.nc", "no-such-border.nc"},
        {kShoreFile, kShoreFile, kShoreFile},  // a shore file where the borders belong
    };
    for (const auto& c : cases) {
        const OutlineReading r = readOutlines(c.shore, c.border);
        EXPECT_FALSE(r.outlines) << c.named;
        EXPECT_NE(r.problem.find(c.named), std::string::npos) << r.problem;
        EXPECT_EQ(r.problem.find('\n'), std::string::npos);
    }
    std::remove(garbage.c_str());
    std::remove(truncated.c_str());
}

}  // namespace
}  // namespace zorb::coast
