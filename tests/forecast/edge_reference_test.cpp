// The forecast where the response has an edge (a radiant rising, setting,
// skimming below the horizon or passing the zenith) against the direct
// enumeration of trail lines 3 km apart: the first and last minutes with a
// level within 2 minutes, and inside each edge the level within 1.5 dB and
// the heading within 5 degrees. Where the edge is the none rule's -40 dB
// threshold on a slow tail, the efficiency at the edge instead.
#include "forecast/Assumptions.hpp"
#include "forecast/Constants.hpp"
#include "forecast/Forecast.hpp"
#include "forecast/Radio.hpp"
#include "forecast/Station.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace zorb::forecast {
namespace {

struct EdgeCase {
    const char* name;
    double ownLat, ownLon, partnerLat, partnerLon;
    int year, month, day;
    double mhz;
    double layerKm;  // 0: the band's own layer
    const char* shower;
    // Open: an edge of the enumeration lies further off than the tolerance
    // (figures printed).
    bool edgeOpen = false;
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

constexpr double kLineStepKm = 3.0;
constexpr int kEdgeToleranceMin = 2;
constexpr double kLevelToleranceDb = 1.5;
constexpr double kHeadingToleranceDeg = 5.0;

Vec3 frameToEcef(const Path& p, const Vec3& f) { return p.axisX * f.x + p.axisY * f.y + p.axisZ * f.z; }

Mat3 celestialToFrame(const Path& path, const Mat3& rotation) {
    Mat3 m;
    const Vec3 axes[3] = {path.axisX, path.axisY, path.axisZ};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.m[i][j] = dot(axes[i], Vec3{rotation.m[0][j], rotation.m[1][j], rotation.m[2][j]});
    return m;
}

double wrappedDifferenceDeg(double a, double b) { return std::abs(std::remainder(a - b, 360.0)); }

// The level and heading of a step, by the forecast's own none rule.
struct Reading {
    std::optional<double> levelDb;
    double efficiencyDb = -1e9;  // against the table's best; -1e9 where nothing reflects
    Side hotSide = kSideA;
    double headingDeg[2] = {0, 0};  // per side, from the own station
};

class EdgeReference : public ::testing::TestWithParam<EdgeCase> {
protected:
    void SetUp() override {
        const EdgeCase& c = GetParam();
        ForecastSetup setup;
        setup.own = stationFromLatLon(c.ownLat, c.ownLon);
        setup.partner = stationFromLatLon(c.partnerLat, c.partnerLon);
        setup.frequencyMHz = c.mhz;
        if (c.layerKm > 0) setup.layerHeightKm = c.layerKm;
        forecast_.emplace(setup);
        selection_.sporadic = false;
        selection_.allShowers = false;
        selection_.codes = {c.shower};
        day_ = instantFromUtc(c.year, c.month, c.day);
    }

    Instant minute(int m) const { return addMinutes(day_, m); }

    Reading table(int m) const {
        const ForecastStep s = forecast_->at(minute(m), selection_);
        Reading r;
        r.levelDb = s.levelDb;
        r.hotSide = s.hotSide;
        for (int side = 0; side < 2; ++side) r.headingDeg[side] = s.sides[side].fromOwn.azimuthDeg;
        return r;
    }

    Reading direct(int m) const {
        const Instant t = minute(m);
        const Mat3 toFrame = celestialToFrame(forecast_->path(), celestialToTerrestrial(t));
        const double scale = 1.0 / (assumption::kVisualCollectingAreaKm2 * 1e6);
        double rate = 0, best = 0;
        Reading r;
        for (const Source& s : activeSources(t, selection_)) {
            for (const RadiantSample& k : s.samples) {
                const Vec3 d = frameToEcef(forecast_->path(), toFrame * k.directionJ2000);
                const Response x = directResponse(forecast_->path(), forecast_->layer(), forecast_->radio(), d,
                                                  s.massIndex, kLineStepKm);
                rate += s.strength * k.share * x.totalM2() * scale;
                // One sample per shower: its headings are the step's.
                for (int side = 0; side < 2; ++side) r.headingDeg[side] = x.side[side].fromOwn.azimuthDeg;
            }
            best += s.strength * forecast_->table().bestTotalM2(s.massIndex) * scale;
        }
        if (rate > 0 && best > 0) r.efficiencyDb = 10.0 * std::log10(rate / best);
        if (rate >= assumption::kNoneBelowEchoesPerHour && r.efficiencyDb >= assumption::kNoneBelowEfficiencyDb)
            r.levelDb = 10.0 * std::log10(rate);
        return r;
    }

    std::optional<PathForecast> forecast_;
    SourceSelection selection_;
    Instant day_{};
};

TEST_P(EdgeReference, EdgesAndLevelsAgreeWithTheEnumeration) {
    const EdgeCase& c = GetParam();
    constexpr int kMinutes = 24 * 60;
    std::vector<Reading> steps;
    for (int m = 0; m <= kMinutes; ++m) steps.push_back(table(m));
    int edges = 0;
    for (int m = 0; m < kMinutes; ++m) {
        if (steps[m].levelDb.has_value() == steps[m + 1].levelDb.has_value()) continue;
        ++edges;
        // The table's last minute with a level, and the way into it.
        const bool setting = steps[m].levelDb.has_value();
        const int last = setting ? m : m + 1, inward = setting ? -1 : 1;
        // The enumeration's: the level minute next to a none one within
        // the tolerance and one minute more.
        std::optional<int> found;
        std::optional<bool> before;
        for (int k = -kEdgeToleranceMin - 1; k <= kEdgeToleranceMin + 1; ++k) {
            const int at = last - inward * k;  // from inside outwards
            const bool level = direct(at).levelDb.has_value();
            if (before && *before && !level && !found) found = at + inward;
            before = level;
        }
        // Where the enumeration still reflects beyond the table's edge, the
        // edge is the none rule's efficiency threshold on a slow tail (a
        // tenth of a dB a minute near -40 dB), not a cut of the geometry:
        // there the time says little and the efficiency is what must agree.
        const Reading outside = direct(last - inward), inside = direct(last);
        constexpr double kTailDb = 3.0;  // both minutes this close to the threshold: a tail, not a cut
        const bool soft = std::abs(inside.efficiencyDb - assumption::kNoneBelowEfficiencyDb) <= kTailDb &&
                          std::abs(outside.efficiencyDb - assumption::kNoneBelowEfficiencyDb) <= kTailDb;
        if (soft) {
            const double threshold = assumption::kNoneBelowEfficiencyDb;
            std::printf("%-28s %s table %02d:%02d at the none rule: enumeration %.1f / %.1f dB against %.0f\n", c.name,
                        setting ? "last " : "first", last / 60, last % 60, inside.efficiencyDb, outside.efficiencyDb,
                        threshold);
            if (c.edgeOpen) continue;
            EXPECT_GE(inside.efficiencyDb, threshold - kLevelToleranceDb) << c.name << " minute " << last;
            EXPECT_LE(outside.efficiencyDb, threshold + kLevelToleranceDb) << c.name << " minute " << last;
            continue;
        }
        if (!found && c.edgeOpen) {
            std::printf("%-28s %s table %02d:%02d: no enumeration edge within %d minutes (open)\n", c.name,
                        setting ? "last " : "first", last / 60, last % 60, kEdgeToleranceMin + 1);
            continue;
        }
        ASSERT_TRUE(found) << c.name << ": no edge of the enumeration within " << kEdgeToleranceMin + 1
                           << " minutes of minute " << last;
        if (!c.edgeOpen) {
            EXPECT_LE(std::abs(*found - last), kEdgeToleranceMin) << c.name << " minute " << last;
        }

        double worstDb = 0, worstDeg = 0;
        for (int k = 3; k <= 15; k += 3) {
            const int at = *found + inward * k;
            if (at < 0 || at > kMinutes) continue;
            const Reading a = steps[at], b = direct(at);
            if (!a.levelDb || !b.levelDb) continue;  // another edge that close
            worstDb = std::max(worstDb, std::abs(*a.levelDb - *b.levelDb));
            // The heading of the side the forecast names, on that side.
            const double heading = wrappedDifferenceDeg(a.headingDeg[a.hotSide], b.headingDeg[a.hotSide]);
            worstDeg = std::max(worstDeg, heading);
            EXPECT_NEAR(*a.levelDb, *b.levelDb, kLevelToleranceDb) << c.name << " minute " << at;
            EXPECT_LE(heading, kHeadingToleranceDeg) << c.name << " minute " << at;
        }
        std::printf("%-28s %s table %02d:%02d enumeration %02d:%02d  inside: %.2f dB, %.1f deg\n", c.name,
                    setting ? "last " : "first", last / 60, last % 60, *found / 60, *found % 60, worstDb, worstDeg);
    }
    EXPECT_GE(edges, 1) << c.name;
}

// Rising, setting and skimming radiants, one passing the midpoint's
// zenith; 50, 144 and 432 MHz; 300 to 2200 km; both hemispheres.
const EdgeCase kCases[] = {
    {"LEO_1000km_144_north", 55.799, 25.415, 62.683, 13.738, 2026, 11, 17, 144, 100, "LEO"},
    {"QUA_930km_50_skimming", 34.057, -4.317, 37.708, 5.102, 2026, 1, 3, 50, 100, "QUA"},
    {"GEM_300km_432_north", 48.0, 11.0, 50.5, 12.3, 2026, 12, 14, 432, 0, "GEM"},
    // Near the single-hop limit every cell sees only the top of the layer:
    // the radiant sets and rises through fades (-9.5 to -38 dB over four
    // minutes) from ever higher reflections, not hard edges.
    {"GEM_2170km_144_north", 36.0, 15.0, 55.5, 15.0, 2026, 12, 14, 144, 0, "GEM"},
    {"ETA_710km_144_south", -33.9, 151.2, -37.8, 145.0, 2026, 5, 6, 144, 0, "ETA"},
    {"GEM_1300km_50_south", -25.0, 28.0, -33.9, 18.4, 2026, 12, 14, 50, 0, "GEM"},
    // Before the zenith hole the heading swings 4 to 6 degrees a minute.
    {"PER_430km_144_zenith", 56.5, 10.0, 58.5, 16.0, 2026, 8, 12, 144, 0, "PER"},
    {"QUA_300km_432_skimming", 36.0, -5.0, 37.0, -2.0, 2026, 1, 3, 432, 0, "QUA"},
    {"SDA_2100km_50_south", -31.9, 115.9, -34.9, 138.6, 2026, 7, 30, 50, 0, "SDA"},
    {"LEO_300km_50_north", 52.0, 0.0, 53.0, 4.0, 2026, 11, 17, 50, 0, "LEO"},
};
INSTANTIATE_TEST_SUITE_P(Edges, EdgeReference, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// The reference itself, by another road: the same count as a volume
// integral, the specular delta taken along each ground column's height
// (N = sum over columns of w J / |d(s.n)/dh| dA, J = |s . grad(s . n)|),
// against the lines 3 km apart. One radiant minutes before the zenith
// hole, where only the farthest points both stations see reflect, and
// one at 40 degrees.
TEST(EdgeReferenceCheck, LinesAgreeWithTheColumnIntegral) {
    ForecastSetup setup;
    setup.own = stationFromLatLon(56.5, 10.0);
    setup.partner = stationFromLatLon(58.5, 16.0);
    setup.frequencyMHz = 144;
    const PathForecast f(setup);
    const Path& path = f.path();
    const Layer layer = f.layer();
    const Radio radio = f.radio();
    constexpr double kMassIndex = 1.86;
    constexpr double kStepDeg = 0.02;  // latitude; twice that in longitude
    constexpr double kReachDeg = 14.0;
    for (const double elevationDeg : {87.9, 40.0}) {
        const Vec3 s0 = unit(frameToEcef(path, fromAzimuthElevation(17.0, elevationDeg)));
        const int rows = static_cast<int>(2 * kReachDeg / kStepDeg), columns = rows;
        std::vector<std::array<double, 4>> sums(static_cast<std::size_t>(rows), {0, 0, 0, 0});
#pragma omp parallel for schedule(dynamic, 8)
        for (int i = 0; i < rows; ++i) {
            const double lat = path.midpoint.latitudeDeg - kReachDeg + (i + 0.5) * kStepDeg;
            for (int j = 0; j < columns; ++j) {
                const double lon = path.midpoint.longitudeDeg - 2 * kReachDeg + (j + 0.5) * 2 * kStepDeg;
                const auto specularity = [&](double hKm) {
                    const Vec3 p = ecefOf(lat, lon, hKm * 1000.0);
                    return dot(unit(unit(path.own.ecefM - p) + unit(path.partner.ecefM - p)), s0);
                };
                double lo = 40.0, hi = 200.0;
                const double atLow = specularity(lo);
                if (!(atLow * specularity(hi) < 0)) continue;
                for (int k = 0; k < 40; ++k) {
                    const double mid = 0.5 * (lo + hi);
                    (specularity(mid) < 0) == (atLow < 0) ? lo = mid : hi = mid;
                }
                const double h = 0.5 * (lo + hi);
                const Vec3 p = ecefOf(lat, lon, h * 1000.0);
                Vec3 up;
                heightAboveEllipsoidM(p, &up);
                const Pointing own = pointingTo(path.own, p), partner = pointingTo(path.partner, p);
                if (dot(s0, up) <= 0 || own.elevationDeg < path.own.minElevationDeg ||
                    partner.elevationDeg < path.partner.minElevationDeg || dot(p, path.greatCircleNormal) <= 0)
                    continue;  // side A alone
                const double perM = std::abs(specularity(h + 0.01) - specularity(h - 0.01)) / 20.0;
                const double d = 1e-4;
                const double areaM2 = norm(cross(ecefOf(lat + d, lon, h * 1000.0) - p, ecefOf(lat, lon + d, h * 1000.0) - p)) /
                                      (d * d) * kStepDeg * 2 * kStepDeg;
                const ScatterGeometry g = scatterGeometry(path.own.ecefM, path.partner.ecefM, p, s0);
                const double z = (h - layer.heightKm) / layer.sigmaKm;
                const double w = countWeight(powerFactor(radio, g, h), kMassIndex) * std::exp(-0.5 * z * z) *
                                 specularJacobianPerM(g) / perM * areaM2;
                std::array<double, 4>& sum = sums[static_cast<std::size_t>(i)];
                sum[0] += w;
                sum[1] += w * std::cos(own.azimuthDeg * constant::kDegToRad);
                sum[2] += w * std::sin(own.azimuthDeg * constant::kDegToRad);
                sum[3] += w * own.elevationDeg;
            }
        }
        std::array<double, 4> total{0, 0, 0, 0};
        for (const auto& sum : sums)
            for (int k = 0; k < 4; ++k) total[static_cast<std::size_t>(k)] += sum[static_cast<std::size_t>(k)];
        const SideResponse lines = directResponse(path, layer, radio, s0, kMassIndex, kLineStepKm).side[kSideA];
        ASSERT_GT(total[0], 0) << elevationDeg;
        EXPECT_NEAR(total[0] / lines.weightM2, 1.0, 0.01) << elevationDeg;
        const double heading = std::fmod(std::atan2(total[2], total[1]) * constant::kRadToDeg + 360.0, 360.0);
        EXPECT_LE(wrappedDifferenceDeg(heading, lines.fromOwn.azimuthDeg), 0.3) << elevationDeg;
        EXPECT_NEAR(total[3] / total[0], lines.fromOwn.elevationDeg, 0.1) << elevationDeg;
    }
}

}  // namespace
}  // namespace zorb::forecast
