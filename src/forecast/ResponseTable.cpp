// The response table: built from layer points (the loop turned around),
// read by bilinear interpolation in direction and log-linear in s.
#include "forecast/ResponseTable.hpp"

#include "forecast/Assumptions.hpp"
#include "forecast/Constants.hpp"

#include <GeographicLib/AzimuthalEquidistant.hpp>
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <omp.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

namespace zorb::forecast {

using constant::kDegToRad;
using constant::kPi;
using constant::kRadToDeg;

namespace {

// Fixed number of pieces per side of the points in row order: the partial
// sums do not depend on how many threads share them out.
constexpr int kChunks = 30;

struct Quadrature {
    std::vector<double> x, w;  // nodes and weights for Int f(x) N(0,1) dx
};

// Gauss-Hermite nodes by Newton on the orthonormal Hermite recurrence
// (Numerical Recipes, gauher), scaled to the standard normal density.
Quadrature gaussHermite(int n) {
    Quadrature q;
    q.x.assign(static_cast<std::size_t>(n), 0.0);
    q.w.assign(static_cast<std::size_t>(n), 0.0);
    const double pim4 = 0.7511255444649425;  // pi^(-1/4)
    double z = 0;
    const int m = (n + 1) / 2;
    for (int i = 0; i < m; ++i) {
        if (i == 0) z = std::sqrt(2.0 * n + 1) - 1.85575 * std::pow(2.0 * n + 1, -0.16667);
        else if (i == 1) z -= 1.14 * std::pow(n, 0.426) / z;
        else if (i == 2) z = 1.86 * z - 0.86 * q.x[0];
        else if (i == 3) z = 1.91 * z - 0.91 * q.x[1];
        else z = 2.0 * z - q.x[static_cast<std::size_t>(i - 2)];
        double pp = 0;
        for (int iteration = 0; iteration < 100; ++iteration) {
            double p1 = pim4, p2 = 0;
            for (int j = 0; j < n; ++j) {
                const double p3 = p2;
                p2 = p1;
                p1 = z * std::sqrt(2.0 / (j + 1)) * p2 - std::sqrt(static_cast<double>(j) / (j + 1)) * p3;
            }
            pp = std::sqrt(2.0 * n) * p2;
            const double z1 = z;
            z = z1 - p1 / pp;
            if (std::abs(z - z1) <= 1e-14) break;
        }
        q.x[static_cast<std::size_t>(i)] = z;
        q.x[static_cast<std::size_t>(n - 1 - i)] = -z;
        q.w[static_cast<std::size_t>(i)] = q.w[static_cast<std::size_t>(n - 1 - i)] = 2.0 / (pp * pp);
    }
    // Physicists' nodes (weight exp(-x^2)) to the standard normal.
    for (int i = 0; i < n; ++i) {
        q.x[static_cast<std::size_t>(i)] *= std::sqrt(2.0);
        q.w[static_cast<std::size_t>(i)] /= std::sqrt(kPi);
    }
    return q;
}

// Gauss-Legendre nodes and weights on (-1, 1) (Numerical Recipes, gauleg).
Quadrature gaussLegendre(int n) {
    Quadrature q;
    q.x.assign(static_cast<std::size_t>(n), 0.0);
    q.w.assign(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < (n + 1) / 2; ++i) {
        double z = std::cos(kPi * (i + 0.75) / (n + 0.5)), pp = 1;
        for (int iteration = 0; iteration < 100; ++iteration) {
            double p1 = 1, p2 = 0;
            for (int j = 0; j < n; ++j) {
                const double p3 = p2;
                p2 = p1;
                p1 = ((2.0 * j + 1) * z * p2 - j * p3) / (j + 1);
            }
            pp = n * (z * p1 - p2) / (z * z - 1);
            const double z1 = z;
            z = z1 - p1 / pp;
            if (std::abs(z - z1) <= 1e-15) break;
        }
        q.x[static_cast<std::size_t>(i)] = -z;
        q.x[static_cast<std::size_t>(n - 1 - i)] = z;
        q.w[static_cast<std::size_t>(i)] = q.w[static_cast<std::size_t>(n - 1 - i)] = 2.0 / ((1 - z * z) * pp * pp);
    }
    return q;
}

// atan2 without libm, for placing directions on the nodes: octants
// folded onto |z| <= tan(pi/8), then the odd series to z^21; error under
// 2e-10 rad (1e-8 deg), a fifth of the cost of the library's. Selects
// where a branch would be mispredicted half the time. On one value or on
// a pack of them (each lane then the one value's operations in its
// order), from y and x and their magnitudes; through references, as a
// pack passed by value would take the AVX calling convention.
template <typename T>
[[gnu::always_inline]] inline void atan2Folded(const T& y, const T& x, const T& ax, const T& ay, T& out) {
    // (-1)^n / (2n + 1), n = 0 .. 10
    static constexpr double c[] = {1.0,      -1.0 / 3,  1.0 / 5,  -1.0 / 7,  1.0 / 9, -1.0 / 11,
                                   1.0 / 13, -1.0 / 15, 1.0 / 17, -1.0 / 19, 1.0 / 21};
    const T zero{};
    // std::max and std::min as selects, which GCC vectorises.
    const T hi = ax < ay ? ay : ax, lo = ay < ax ? ay : ax;
    const T z0 = lo / hi;  // NaN at the origin, replaced below
    const auto fold = z0 > 0.41421356237309503;  // tan(pi/8)
    const T folded = (z0 - 1.0) / (z0 + 1.0);
    const T z = fold ? folded : z0;
    const T base = fold ? zero + kPi / 4 : zero;
    // By Estrin's scheme: four dependent steps where Horner's takes ten.
    const T s = z * z, s2 = s * s, s4 = s2 * s2, s8 = s4 * s4;
    const T p = (((c[0] + c[1] * s) + s2 * (c[2] + c[3] * s)) + s4 * ((c[4] + c[5] * s) + s2 * (c[6] + c[7] * s))) +
                s8 * ((c[8] + c[9] * s) + s2 * c[10]);
    const T r0 = base + z * p, r0c = kPi / 2 - r0;
    const T r1 = ay > ax ? r0c : r0, r1c = kPi - r1;
    const T r2 = x < 0.0 ? r1c : r1, r2c = -r2;
    const T r3 = y < 0.0 ? r2c : r2;
    out = hi > 0.0 ? r3 : zero;
}

[[gnu::always_inline]] inline double fastAtan2(double y, double x) {
    double angle;
    atan2Folded(y, x, std::abs(x), std::abs(y), angle);
    return angle;
}

// q^e for 0 < q <= 1, the deposits' power of the obliquity term, by
// tables for one e: q = 2^k m_j (1 + d) with m_j = 1 + j/64 from the top
// six bits of q's mantissa and |d| < 1/64; 2^(k e) and m_j^e from the
// tables, (1 + d)^e by its binomial series to d^7. Relative error about
// 1e-15, a fraction of the cost of exp(e log q), and a short chain of
// dependent operations.
class UnitPower {
public:
    explicit UnitPower(double e) : e_(e) {
        for (int j = 0; j < kCells; ++j) {
            const double mj = 1.0 + static_cast<double>(j) / kCells;
            cellStart_[j] = mj;
            mantissaPower_[j] = std::pow(mj, e);
            inverse_[j] = 1.0 / mj;
        }
        for (int k = 0; k <= kLowestExponent; ++k) twoPower_[k] = std::pow(2.0, -k * e);
        double c = 1.0;
        for (int n = 0; n < kTerms; ++n) {
            binomial_[n] = c;
            c *= (e - n) / (n + 1);
        }
    }
    double operator()(double q) const { return inTable(q) ? fromTable(q) : std::pow(q, e_); }
    // Whether the tables hold q (a q far below any the deposits meet is
    // left to std::pow).
    static bool inTable(double q) {
        const std::uint64_t biased = std::bit_cast<std::uint64_t>(q) >> 52;
        return biased >= 1023 - kLowestExponent && biased <= 1023;
    }
    // q^e from the tables, for q inTable; without a branch, so that a loop
    // of them vectorises (any other q reads the tables in bounds, and its
    // value is not used).
    double fromTable(double q) const {
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(q);
        const std::uint64_t biased = bits >> 52;
        const std::uint64_t below = biased > 1023 ? 0 : 1023 - biased;  // -exponent
        const std::uint64_t k = below > kLowestExponent ? kLowestExponent : below;
        const std::uint64_t j = (bits >> 46) & (kCells - 1);
        const double m = std::bit_cast<double>((bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
        const double d = (m - cellStart_[j]) * inverse_[j];
        const double* b = binomial_;
        const double d2 = d * d, d4 = d2 * d2;
        const double series = ((b[0] + b[1] * d) + d2 * (b[2] + b[3] * d)) + d4 * ((b[4] + b[5] * d) + d2 * (b[6] + b[7] * d));
        return twoPower_[k] * mantissaPower_[j] * series;
    }

private:
    static constexpr int kCells = 64, kTerms = 8, kLowestExponent = 64;
    double e_;
    double cellStart_[kCells], mantissaPower_[kCells], inverse_[kCells];
    double twoPower_[kLowestExponent + 1];
    double binomial_[kTerms];
};

// Upper tail of the standard normal, P(Z > z).
double upperTail(double z) { return 0.5 * std::erfc(z / std::sqrt(2.0)); }

// Its inverse: the z with P(Z > z) = q, 0 < q < 1 (Acklam's rational
// approximation, then one Halley step on erfc).
double upperTailInverse(double q) {
    static constexpr double a[] = {-3.969683028665376e+01, 2.209460984245205e+02, -2.759285104469687e+02,
                                   1.383577518672690e+02, -3.066479806614716e+01, 2.506628277459239e+00};
    static constexpr double b[] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                                   6.680131188771972e+01, -1.328068155288572e+01};
    static constexpr double c[] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                                   -2.549732539343734e+00, 4.374664141464968e+00, 2.938163982698783e+00};
    static constexpr double d[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                                   3.754408661907416e+00};
    const double p = 1.0 - q;  // lower tail
    double x = 0;
    if (p < 0.02425) {
        const double t = std::sqrt(-2 * std::log(p));
        x = (((((c[0] * t + c[1]) * t + c[2]) * t + c[3]) * t + c[4]) * t + c[5]) /
            ((((d[0] * t + d[1]) * t + d[2]) * t + d[3]) * t + 1);
    } else if (q < 0.02425) {
        const double t = std::sqrt(-2 * std::log(q));
        x = -(((((c[0] * t + c[1]) * t + c[2]) * t + c[3]) * t + c[4]) * t + c[5]) /
            ((((d[0] * t + d[1]) * t + d[2]) * t + d[3]) * t + 1);
    } else {
        const double t = p - 0.5, r = t * t;
        x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * t /
            (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
    }
    const double e = upperTail(x) - q;
    const double u = -e * std::sqrt(2 * kPi) * std::exp(x * x / 2);
    return x - u / (1 + x * u / 2);
}

// Ground distance at which a point at heightKm sets below elevation
// minElevationDeg, on the mean sphere, metres.
double visibleGroundRangeM(double heightKm, double minElevationDeg) {
    const double r = constant::kMeanEarthRadiusM, h = heightKm * 1000.0;
    const double e = minElevationDeg * kDegToRad;
    // Earth-centre angle of the point seen at elevation e.
    const double angle = std::acos(r * std::cos(e) / (r + h)) - e;
    return r * angle;
}

// Every step finite and within its bounds (a NaN fails every comparison).
void checkStep(const char* name, double value, double low, double high, const char* unit) {
    if (!(value >= low && value <= high)) {
        char text[160];
        std::snprintf(text, sizeof text, "table resolution: %s must be %g to %g %s, not %g", name, low, high, unit,
                      value);
        throw std::invalid_argument(text);
    }
}

void checkResolution(const TableResolution& res) {
    using namespace assumption;
    checkStep("azimuth step", res.azimuthStepDeg, kTableMinAngleStepDeg, kTableMaxAngleStepDeg, "deg");
    checkStep("elevation step", res.elevationStepDeg, kTableMinAngleStepDeg, kTableMaxAngleStepDeg, "deg");
    checkStep("grid step", res.gridStepKm, kTableMinGridStepKm, kTableMaxGridStepKm, "km");
    checkStep("circle step", res.circleStepDeg, kTableMinCircleStepDeg, kTableMaxCircleStepDeg, "deg");
    checkStep("normal step", res.normalStepDeg, kTableMinNormalStepDeg, kTableMaxNormalStepDeg, "deg");
    if (!(res.heightNodes >= 1 && res.heightNodes <= kTableMaxHeightNodes))
        throw std::invalid_argument("table resolution: height nodes must be 1 to " +
                                    std::to_string(kTableMaxHeightNodes));
}

// tan(elevation) of a point seen from a station: what pointingTo's
// elevation gives, without its angles.
inline double elevationTangent(const Station& from, const Vec3& pointEcefM) {
    const Vec3 d = pointEcefM - from.ecefM;
    return dot(d, from.up) / std::hypot(dot(d, from.east), dot(d, from.north));
}

// Whether the whole common volume sees only the top of the layer: a point
// span sigma below h0 over the midpoint (where both stations see lowest,
// to the spheroid's few km) lies below a station's minimum elevation.
bool onlyTopSeen(const Path& path, const Layer& layer, double span) {
    const Vec3 low = ecefOf(path.midpoint.latitudeDeg, path.midpoint.longitudeDeg,
                            (layer.heightKm - span * layer.sigmaKm) * 1000.0);
    for (const Station* s : {&path.own, &path.partner})
        if (elevationTangent(*s, low) < std::tan(s->minElevationDeg * kDegToRad)) return true;
    return false;
}

// A point's direction from a station as the moments need it: the azimuth's
// cosine and sine straight from the local axes, and the elevation.
struct LocalDirection {
    double cosAzimuth, sinAzimuth, elevationDeg;
};
inline LocalDirection localDirection(const Station& from, const Vec3& pointEcefM) {
    const Vec3 d = pointEcefM - from.ecefM;
    const double e = dot(d, from.east), n = dot(d, from.north), u = dot(d, from.up);
    const double h = std::hypot(e, n);
    if (!(h > 0)) return {1.0, 0.0, u >= 0 ? 90.0 : -90.0};  // straight up or down: azimuth 0, as atan2 gives
    return {n / h, e / h, std::atan2(u, h) * kRadToDeg};
}

// The tables of the edges' fine azimuths.
struct EdgeAzimuths {
    const float *cosB, *sinB;
    int nodes;
    double stepDeg;
};

// One point's part of its side's edges, lowS and highS: per fine azimuth
// the tangent of the elevation where the point's circle (pole n, both in
// the path frame) crosses it, where that lies above the point's horizon
// (zenith up).
// In single precision, eight azimuths to a pack: an edge's tangent is then
// good to 1e-7 of itself, 1e-5 degrees, far inside anything the
// response does across an edge.
[[gnu::always_inline]] inline void addEdgesOn(const Vec3& n, const Vec3& up, float* lowS, float* highS,
                                              const EdgeAzimuths& e) {
    constexpr float kNoEdge = std::numeric_limits<float>::infinity();
    if (std::abs(n.z) < 1e-12) return;  // a circle through the zenith: a set of no extent
    const float inverseZ = static_cast<float>(-1.0 / n.z);
    const float nx = static_cast<float>(n.x), ny = static_cast<float>(n.y);
    const float upX = static_cast<float>(up.x), upY = static_cast<float>(up.y), upZ = static_cast<float>(up.z);
    // Above the point's horizon c px - s py > 0: the half of the
    // azimuths within 90 deg of -atan2(py, px), one node more
    // either side.
    const double px = up.x - n.x * up.z / n.z, py = up.y - n.y * up.z / n.z;
    const double centre = -std::atan2(py, px) * kRadToDeg;
    const int edgeNodes = e.nodes;
    int first = static_cast<int>(std::floor((centre - 90.0) / e.stepDeg)) - 1;
    first %= edgeNodes;
    if (first < 0) first += edgeNodes;
    const int span = static_cast<int>(std::ceil(180.0 / e.stepDeg)) + 3;
    // In at most two runs of consecutive nodes, without branches.
    const int count = std::min(span, edgeNodes);
    const int runs[2][2] = {{first, std::min(first + count, edgeNodes)}, {0, std::max(0, first + count - edgeNodes)}};
    for (const auto& run : runs) {
        const float* cosB = e.cosB;
        const float* sinB = e.sinB;
#pragma omp simd
        for (int b = run[0]; b < run[1]; ++b) {
            const float c = cosB[b], s = sinB[b];
            const float tanEl = (nx * c - ny * s) * inverseZ;
            const bool above = c * upX - s * upY + tanEl * upZ > 0;  // the point's horizon
            const float low = above ? tanEl : kNoEdge, high = above ? tanEl : -kNoEdge;
            const float lowWas = lowS[b], highWas = highS[b];
            lowS[b] = low < lowWas ? low : lowWas;
            highS[b] = highWas < high ? high : highWas;
        }
    }
}

bool hasAvx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

// Minima and maxima of products and sums: AVX2 changes none of them.
__attribute__((target("avx2"))) void addEdgesAvx2(const Vec3& n, const Vec3& up, float* lowS, float* highS,
                                                  const EdgeAzimuths& e) {
    addEdgesOn(n, up, lowS, highS, e);
}

void addEdgesBaseline(const Vec3& n, const Vec3& up, float* lowS, float* highS, const EdgeAzimuths& e) {
    addEdgesOn(n, up, lowS, highS, e);
}

void addEdges(const Vec3& n, const Vec3& up, float* lowS, float* highS, const EdgeAzimuths& e) {
    if (hasAvx2()) addEdgesAvx2(n, up, lowS, highS, e);
    else addEdgesBaseline(n, up, lowS, highS, e);
}

// A piece's sums onto the total: values begin to end of a side, doubles
// up to singleFrom and pairs of floats from there. One sum per value
// either way, AVX2 only widening them.
// Packs of doubles and floats for the deposits' and the joins' adds,
// read and written at any alignment of a value.
using Pack4 = double __attribute__((vector_size(32), aligned(8), may_alias));
using Pack8f = float __attribute__((vector_size(32), aligned(4), may_alias));
#define ZORB_PACK(type, address) (*reinterpret_cast<type*>(address))
using Int4 = int __attribute__((vector_size(16)));
using Long4 = std::int64_t __attribute__((vector_size(32)));

// cellOf's steps across the azimuth for four directions (degrees in
// [0, 360]): the fine bins of the edges and the node columns either side,
// with the way across each.
struct AzimuthSteps {
    Int4 b0, b1, i0, i1;
    Pack4 tb, ta;
};
[[gnu::always_inline]] inline void azimuthSteps(const Pack4& az, double inverseEdgeStep, int edgeNodes,
                                               double inverseAzimuthStep, int azimuthNodes, AzimuthSteps& s) {
    const Pack4 fb = az * inverseEdgeStep, fa = az * inverseAzimuthStep;
    const Int4 b = __builtin_convertvector(fb, Int4), i = __builtin_convertvector(fa, Int4);
    s.tb = fb - __builtin_convertvector(b, Pack4);
    s.ta = fa - __builtin_convertvector(i, Pack4);
    s.b0 = b >= edgeNodes ? b - edgeNodes : b;
    s.b1 = s.b0 + 1 == edgeNodes ? 0 : s.b0 + 1;
    s.i0 = i >= azimuthNodes ? i - azimuthNodes : i;
    s.i1 = s.i0 + 1 == azimuthNodes ? 0 : s.i0 + 1;
}

// One side's low and high edges there, between the two bins as cellOf
// takes them, and whether both bins have any.
[[gnu::always_inline]] inline void edgesAt(const double* lowDeg, const double* highDeg, const AzimuthSteps& s,
                                          Pack4& low, Pack4& high, Long4& inside) {
    double l0v[4], h0v[4], l1v[4], h1v[4];
    for (int lane = 0; lane < 4; ++lane) {
        l0v[lane] = lowDeg[s.b0[lane]];
        h0v[lane] = highDeg[s.b0[lane]];
        l1v[lane] = lowDeg[s.b1[lane]];
        h1v[lane] = highDeg[s.b1[lane]];
    }
    const Pack4 l0 = ZORB_PACK(const Pack4, l0v), h0 = ZORB_PACK(const Pack4, h0v);
    const Pack4 l1 = ZORB_PACK(const Pack4, l1v), h1 = ZORB_PACK(const Pack4, h1v);
    inside = (l0 <= h0) & (l1 <= h1);
    low = l0 + s.tb * (l1 - l0);
    high = h0 + s.tb * (h1 - h0);
}
using AliasFloat = float __attribute__((may_alias));
template <typename T, typename Wide>
[[gnu::always_inline]] inline void joinValues(T* to, T* from, std::size_t count) {
    // In packs (the build's -O2 does not vectorise the loop).
    constexpr std::size_t kLanes = 32 / sizeof(T);
    std::size_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        *reinterpret_cast<Wide*>(to + i) += *reinterpret_cast<const Wide*>(from + i);
    }
    for (; i < count; ++i) to[i] += from[i];
}

[[gnu::always_inline]] inline void joinOn(double* to, double* from, std::size_t begin, std::size_t end,
                                          std::size_t singleFrom) {
    const std::size_t doublesEnd = std::clamp(singleFrom, begin, end);
    joinValues<double, Pack4>(to + begin, from + begin, doublesEnd - begin);
    joinValues<AliasFloat, Pack8f>(reinterpret_cast<AliasFloat*>(to + doublesEnd),
                                       reinterpret_cast<AliasFloat*>(from + doublesEnd), 2 * (end - doublesEnd));
}

__attribute__((target("avx2"))) void joinAvx2(double* to, double* from, std::size_t begin, std::size_t end,
                                              std::size_t singleFrom) {
    joinOn(to, from, begin, end, singleFrom);
}

void joinBaseline(double* to, double* from, std::size_t begin, std::size_t end, std::size_t singleFrom) {
    joinOn(to, from, begin, end, singleFrom);
}

void join(double* to, double* from, std::size_t begin, std::size_t end, std::size_t singleFrom) {
    if (hasAvx2()) joinAvx2(to, from, begin, end, singleFrom);
    else joinBaseline(to, from, begin, end, singleFrom);
}

}  // namespace

TableResolution defaultResolution() {
    return {assumption::kTableAzimuthStepDeg, assumption::kTableElevationStepDeg, assumption::kTableGridStepKm,
            assumption::kTableCircleStepDeg, assumption::kTableNormalStepDeg, assumption::kTableHeightNodes};
}

Vec3 toPathFrame(const Path& path, const Vec3& ecef) {
    return {dot(ecef, path.axisX), dot(ecef, path.axisY), dot(ecef, path.axisZ)};
}

Vec3 fromAzimuthElevation(double azimuthDeg, double elevationDeg) {
    const double a = azimuthDeg * kDegToRad, e = elevationDeg * kDegToRad;
    return {std::cos(e) * std::cos(a), -std::cos(e) * std::sin(a), std::sin(e)};
}

std::size_t ResponseTable::nodeOffset(int azimuthIndex, int elevationIndex, int side) const {
    const std::size_t index =
        (static_cast<std::size_t>(elevationIndex) * static_cast<std::size_t>(azimuthNodes_) +
         static_cast<std::size_t>(azimuthIndex)) * 2 + static_cast<std::size_t>(side);
    return index * static_cast<std::size_t>(valuesPerSide_);
}

const float* ResponseTable::node(int azimuthIndex, int elevationIndex, int side) const {
    return data_.data() + nodeOffset(azimuthIndex, elevationIndex, side);
}

// One layer point's part of the table: its circle of trail directions in
// the path frame, what its counting weight needs along the circle, and
// its moments.
struct ResponseTable::LayerPoint {
    Vec3 f1, f2;                // the circle's axes
    double up1 = 0, up2 = 0;    // the axes' heights above P's horizon
    double pl1 = 0, pl2 = 0;    // their components normal to the scattering plane
    double sin2Phi = 0;
    int side = kSideA;
    double base[kMassCount] = {};
    double moments[kMoments] = {};
};

// What a build works in and drops at its end: one thread's points and
// edges, and the pieces' sums. Builds come one after another (a forecast's
// bands, a map's squares), and memory handed back to the system is
// faulted in again by the next one, a page at a time: about 2 ms of a
// table's 25 on 15 cores. So a build takes them from here and gives them
// back, up to a bound.
struct ResponseTable::PointScratch {
    std::vector<LayerPoint> points[2];
    std::vector<float> lowTan, highTan;
    std::size_t common = 0;
    std::size_t bytes = 0;  // the points' room, while pooled
};

class ResponseTable::ScratchPool {
public:
    std::unique_ptr<PointScratch> takePoints() {
        std::lock_guard<std::mutex> hold(lock_);
        if (points_.empty()) return std::make_unique<PointScratch>();
        std::unique_ptr<PointScratch> p = std::move(points_.back());
        points_.pop_back();
        pointBytes_ -= p->bytes;
        return p;
    }
    // Sums of `values` zeros.
    std::vector<double> takeSums(std::size_t values) {
        std::vector<double> v;
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (!sums_.empty()) {
                v = std::move(sums_.back());
                sums_.pop_back();
                sumBytes_ -= v.capacity() * sizeof(double);
            }
        }
        v.assign(values, 0.0);
        return v;
    }
    void givePoints(std::unique_ptr<PointScratch> p) {
        p->bytes = 0;
        for (auto& side : p->points) {
            side.clear();
            p->bytes += side.capacity() * sizeof(LayerPoint);
        }
        std::lock_guard<std::mutex> hold(lock_);
        if (pointBytes_ + p->bytes > kMostBytes) return;
        pointBytes_ += p->bytes;
        points_.push_back(std::move(p));
    }
    void giveSums(std::vector<double>&& v) {
        const std::size_t bytes = v.capacity() * sizeof(double);
        std::lock_guard<std::mutex> hold(lock_);
        if (sumBytes_ + bytes > kMostBytes) return;
        sumBytes_ += bytes;
        sums_.push_back(std::move(v));
    }

private:
    static constexpr std::size_t kMostBytes = std::size_t{64} << 20;  // of either
    std::mutex lock_;
    std::vector<std::unique_ptr<PointScratch>> points_;
    std::vector<std::vector<double>> sums_;
    std::size_t sumBytes_ = 0, pointBytes_ = 0;
};

ResponseTable::ScratchPool& ResponseTable::scratchPool() {
    static ScratchPool pool;
    return pool;
}

// A run of one side's points, in one thread's buffer.
struct ResponseTable::PointRun {
    const LayerPoint* begin;
    const LayerPoint* end;
};

// What the deposits of every piece share.
struct ResponseTable::Deposit {
    int circleCount, lastSteps, momentIndex, lowMomentIndex;
    bool pointing;
    double circleStepRad, circleStepDeg, sinLowest, zenithSplitSin, azimuthStep;
    std::size_t momentBase;  // where a side's moments follow its weights
    const UnitPower *stepPowerOf, *lastPowerOf;
    const std::vector<double>*runCos, *runSin, *zenithTurns;
    const std::vector<float>*runCosF, *runSinF;  // the same in single precision
};

ResponseTable ResponseTable::build(const Path& path, const Layer& layer, const Radio& radio,
                                   const TableResolution& res, int threads, TableContent content) {
    checkResolution(res);
    ResponseTable t;
    t.massIndices_.assign(std::begin(assumption::kTableMassIndices), std::end(assumption::kTableMassIndices));
    t.massCount_ = static_cast<int>(t.massIndices_.size());
    t.momentIndex_ = t.lowMomentIndex_ = -1;
    for (int m = 0; m < t.massCount_; ++m) {
        const double s = t.massIndices_[static_cast<std::size_t>(m)];
        if (std::abs(s - assumption::kMomentMassIndex) < 1e-9) t.momentIndex_ = m;
        if (std::abs(s - assumption::kLowMomentMassIndex) < 1e-9) t.lowMomentIndex_ = m;
    }
    if (t.momentIndex_ < 0 || t.lowMomentIndex_ < 0 || t.lowMomentIndex_ >= t.momentIndex_)
        throw std::logic_error("the moment mass indices must be table mass indices, the low one below");
    t.pointing_ = content == TableContent::kLevelsAndPointing;
    t.valuesPerSide_ = kMassCount;
    static_assert(kMassCount >= 2, "the table interpolates between mass indices");
    t.lowestElevationDeg_ = assumption::kTableLowestElevationDeg;
    // Near the single-hop limit every cell sees only the top of the layer
    // and the response fades where elsewhere it has edges: there the tail
    // reaches further, the cells are finer and the elevation nodes closer.
    const bool topOnly = onlyTopSeen(path, layer, assumption::kTableHeightSpanSigma);
    t.azimuthNodes_ = static_cast<int>(std::lround(360.0 / res.azimuthStepDeg));
    t.azimuthStepDeg_ = 360.0 / t.azimuthNodes_;
    {
        // Node fractions along a column from its low edge to its high one:
        // the uniform step of the resolution in the middle, steps growing
        // from a small first one at either end, where the response ramps.
        // Near the single-hop limit the step is halved, but to no finer
        // than kTableTopOnlyElevationStepDeg (a finer one asked for is
        // kept): a table of every step halved still fits the build's memory.
        const double elevationStep =
            topOnly ? std::min(res.elevationStepDeg,
                               std::max(res.elevationStepDeg / 2, assumption::kTableTopOnlyElevationStepDeg))
                    : res.elevationStepDeg;
        const int uniformNodes = static_cast<int>(std::lround((90.0 - t.lowestElevationDeg_) / elevationStep)) + 1;
        const double h = 1.0 / (uniformNodes - 1);
        const auto endSteps = [h](double first, double growth) {
            std::vector<double> ends;
            for (double step = h * first; step < h; step *= growth) ends.push_back(step);
            return ends;
        };
        const std::vector<double> lowEnd =
            topOnly ? endSteps(assumption::kTableTopOnlyEdgeFirstStep, assumption::kTableTopOnlyEdgeStepGrowth)
                    : endSteps(assumption::kTableEdgeFirstStep, assumption::kTableEdgeStepGrowth);
        const std::vector<double> highEnd =
            endSteps(assumption::kTableHighEdgeFirstStep, assumption::kTableHighEdgeStepGrowth);
        double covered = 0;
        for (const double step : lowEnd) covered += step;
        for (const double step : highEnd) covered += step;
        const int middle = std::max(1, static_cast<int>(std::lround((1.0 - covered) / h)));
        std::vector<double> steps = lowEnd;
        for (int i = 0; i < middle; ++i) steps.push_back((1.0 - covered) / middle);
        steps.insert(steps.end(), highEnd.rbegin(), highEnd.rend());
        t.nodeFraction_.assign(1, 0.0);
        for (const double step : steps) t.nodeFraction_.push_back(t.nodeFraction_.back() + step);
        t.nodeFraction_.back() = 1.0;
        t.elevationNodes_ = static_cast<int>(t.nodeFraction_.size());
        for (std::size_t j = 0; j + 1 < t.nodeFraction_.size(); ++j)
            t.inverseFractionStep_.push_back(1.0 / (t.nodeFraction_[j + 1] - t.nodeFraction_[j]));
        const double largestInverse = *std::max_element(t.inverseFractionStep_.begin(), t.inverseFractionStep_.end());
        t.fractionCells_ = 1;
        while (t.fractionCells_ < 2.0 * largestInverse) t.fractionCells_ *= 2;
        t.fractionStart_.assign(static_cast<std::size_t>(t.fractionCells_), 0);
        for (int k = 0; k < t.fractionCells_; ++k) {
            int j = 0;
            while (j + 2 < t.elevationNodes_ && t.nodeFraction_[static_cast<std::size_t>(j + 1)] <= static_cast<double>(k) / t.fractionCells_) ++j;
            t.fractionStart_[static_cast<std::size_t>(k)] = static_cast<std::uint16_t>(j);
        }
    }
    t.edgePerNode_ = assumption::kTableEdgeNodesPerAzimuthStep;
    t.edgeNodes_ = t.azimuthNodes_ * t.edgePerNode_;
    t.edgeStepDeg_ = t.azimuthStepDeg_ / t.edgePerNode_;
    t.inverseEdgeStep_ = 1.0 / t.edgeStepDeg_;
    t.inverseAzimuthStep_ = 1.0 / t.azimuthStepDeg_;
    const std::size_t nodeValues =
        static_cast<std::size_t>(t.azimuthNodes_) * static_cast<std::size_t>(t.elevationNodes_) * 2 *
        static_cast<std::size_t>(t.valuesPerSide_);
    // The chunks' sums per side: every node's weights, then every node's
    // moments, in whole packs of four doubles, so that the adds need no
    // peeling.
    static_assert(kMassCount == 4 && kLowOffset == 8 && kMomentGroup == 16 && kLowWeightSlot < kMomentGroup &&
                      kHighWeightSlot < kLowOffset,
                  "whole packs, room for every value");
    // A table of levels alone sums the weights alone.
    const bool pointing = t.pointing_;
    const int stride = pointing ? kStride : kMassCount;
    const std::size_t accumulatorValues =
        nodeValues / static_cast<std::size_t>(t.valuesPerSide_) * static_cast<std::size_t>(stride);
    if (static_cast<double>(accumulatorValues) * kChunks * sizeof(double) > assumption::kTableMaxBuildBytes)
        throw std::invalid_argument("table resolution too fine: the table would need more than " +
                                    std::to_string(static_cast<long long>(assumption::kTableMaxBuildBytes / (1 << 20))) +
                                    " MB to build");

    const Quadrature heights = gaussHermite(res.heightNodes);
    std::vector<double> heightKm(heights.x.size()), heightWeightM(heights.x.size());
    const double layerWidthM = layer.sigmaKm * 1000.0 * std::sqrt(2.0 * kPi);
    for (std::size_t k = 0; k < heights.x.size(); ++k) {
        heightKm[k] = layer.heightKm + heights.x[k] * layer.sigmaKm;
        heightWeightM[k] = layerWidthM * heights.w[k];
    }
    // Where the stations see only the top of the layer, the visible part
    // of the Gaussian is integrated on its own: Gauss-Legendre nodes in its
    // tail probability, which erfc gives exactly.
    const Quadrature cut = gaussLegendre(res.heightNodes);
    // A thin tail (a cell at the far edge of the common volume, seeing a
    // few per cent of the layer) on a third of the nodes. Not near the
    // single-hop limit, where every cell sees only a tail.
    const Quadrature thinCut = gaussLegendre(std::max(1, res.heightNodes / 3));
    const bool thinTails = !topOnly;
    const double span = topOnly ? assumption::kTableTopOnlySpanSigma : assumption::kTableHeightSpanSigma;
    const double topKm = layer.heightKm + span * layer.sigmaKm;
    const double minElevation = std::min(path.own.minElevationDeg, path.partner.minElevationDeg);
    const double rangeM = visibleGroundRangeM(topKm, minElevation) + assumption::kTableGridMarginKm * 1000.0;
    const double halfPathM = path.distanceKm * 500.0;
    if (rangeM <= halfPathM) {  // beyond both horizons
        t.data_.assign(nodeValues, 0.0f);
        if (pointing) t.means_.assign(nodeValues / kMassCount, NodeMeans{});
        return t;
    }

    const double stepM = res.gridStepKm * 1000.0 / (topOnly && res.fineNearLimit ? assumption::kTableTopOnlyCellSplit : 1);
    const int alongNodes = static_cast<int>(std::ceil((rangeM - halfPathM) / stepM));
    const int acrossNodes = static_cast<int>(std::ceil(rangeM / stepM));
    const int rows = 2 * alongNodes + 1;

    const int circleCount = std::max(8, static_cast<int>(std::lround(360.0 / res.circleStepDeg)));
    std::vector<double> circleCos(static_cast<std::size_t>(circleCount)),
        circleSin(static_cast<std::size_t>(circleCount));
    for (int k = 0; k < circleCount; ++k) {
        const double psi = (k + 0.5) * 2.0 * kPi / circleCount - kPi;
        circleCos[static_cast<std::size_t>(k)] = std::cos(psi);
        circleSin[static_cast<std::size_t>(k)] = std::sin(psi);
    }
    const double circleStepRad = 2.0 * kPi / circleCount;
    const double normalStepRad = res.normalStepDeg * kDegToRad;

    const double lambda = radio.wavelengthM;
    const double logReference = std::log(referencePowerFactor());
    std::vector<double> exponent(static_cast<std::size_t>(t.massCount_));
    for (int m = 0; m < t.massCount_; ++m) exponent[static_cast<std::size_t>(m)] = (t.massIndices_[static_cast<std::size_t>(m)] - 1.0) / 2.0;

    // The table's mass indices step evenly, so Q^(1 - k) for all of them
    // follows from Q^(1 - k_last) and Q^(k step).
    const double exponentStep = t.massCount_ > 1 ? exponent[1] - exponent[0] : 0.0;
    for (int m = 1; m < t.massCount_; ++m)
        if (std::abs(exponent[static_cast<std::size_t>(m)] - exponent[static_cast<std::size_t>(m - 1)] - exponentStep) > 1e-9)
            throw std::logic_error("the table's mass indices must step evenly");
    const double lastPower = 1.0 - exponent.back();
    // Where that is a whole number of steps (0.3 = 2 x 0.15 for the
    // table's s), Q^(1 - k_last) follows from Q^(k step) by products.
    const double stepsToLast = exponentStep > 0 ? lastPower / exponentStep : 0.0;
    const int lastSteps = std::abs(stepsToLast - std::round(stepsToLast)) < 1e-9 && stepsToLast >= 1 && stepsToLast <= 8
                              ? static_cast<int>(std::round(stepsToLast))
                              : 0;

    const double pathAzimuth = [&] {
        double s12 = 0, a1 = 0, a2 = 0;
        GeographicLib::Geodesic::WGS84().Inverse(path.midpoint.latitudeDeg, path.midpoint.longitudeDeg,
                                                 path.partner.position.latitudeDeg,
                                                 path.partner.position.longitudeDeg, s12, a1, a2);
        return a1 * kDegToRad;
    }();
    const double alongE = std::sin(pathAzimuth), alongN = std::cos(pathAzimuth);
    const double sinLowest = std::sin(t.lowestElevationDeg_ * kDegToRad);
    const int valuesPerSide = t.valuesPerSide_;
    const int azimuthNodes = t.azimuthNodes_, elevationNodes = t.elevationNodes_;
    const double azimuthStep = t.azimuthStepDeg_;
    const double lowest = t.lowestElevationDeg_;
    const int massCount = t.massCount_, momentIndex = t.momentIndex_, lowMomentIndex = t.lowMomentIndex_;
    const std::size_t maxNodes = std::max(heights.x.size(), cut.x.size());
    const double tanMinOwn = std::tan(path.own.minElevationDeg * kDegToRad);
    const double tanMinPartner = std::tan(path.partner.minElevationDeg * kDegToRad);
    // The lowest height both stations see above a ground point, in layer
    // sigmas from h0: tan(elevation) is nearly linear in height over the
    // layer, so two exact elevations per station, at h0 -+ 3 sigma, fix it
    // (beyond, where a longer tail is taken, extrapolated: a secant
    // through h0 -+ 4.5 sigma put the level of every cell near the
    // single-hop limit 2 per cent lower).
    // Only the tangents of the elevations are needed: no angle is taken.
    const double tan89 = std::tan(89.0 * kDegToRad);
    const double lowKm = layer.heightKm - assumption::kTableHeightSpanSigma * layer.sigmaKm;
    const double highKm = layer.heightKm + assumption::kTableHeightSpanSigma * layer.sigmaKm;
    const auto lowestSeenSigma = [&](const Vec3& ground, const Vec3& up, double zEach[2]) {
        const Vec3 low = ground + up * (lowKm * 1000.0), high = ground + up * (highKm * 1000.0);
        double z = -std::numeric_limits<double>::infinity();
        zEach[0] = zEach[1] = z;
        const Station* stations[2] = {&path.own, &path.partner};
        const double tanMin[2] = {tanMinOwn, tanMinPartner};
        for (int i = 0; i < 2; ++i) {
            const double t1 = elevationTangent(*stations[i], low);
            if (t1 >= tanMin[i]) continue;  // the whole layer in view
            const double t2 = std::min(elevationTangent(*stations[i], high), tan89);
            if (!(t2 > t1)) return std::numeric_limits<double>::infinity();
            const double h = lowKm + (tanMin[i] - t1) / (t2 - t1) * (highKm - lowKm);
            zEach[i] = (h - layer.heightKm) / layer.sigmaKm;
            z = std::max(z, zEach[i]);
        }
        return z;
    };

    // The seen mass averaged over a cell rather than taken at its centre.
    // Between the stations z is the larger of two sigmas that grow away
    // from each station, a V along the path whose tip the centre row
    // would sample alone; each is taken linear across the cell (its slope
    // from the mean sphere) and the tail averaged at 4 x 2 points.
    const auto slopeSigmaPerM = [&](int i, double ds) {
        const double theta = ds / constant::kMeanEarthRadiusM;
        const double tanE = i == 0 ? tanMinOwn : tanMinPartner;
        const double rs = constant::kMeanEarthRadiusM + (i == 0 ? path.own.heightM : path.partner.heightM);
        const double den = std::cos(theta) - std::sin(theta) * tanE;
        if (!(den > 0)) return 0.0;
        const double dhdd = rs * (std::sin(theta) + std::cos(theta) * tanE) / (constant::kMeanEarthRadiusM * den * den);
        return dhdd / (layer.sigmaKm * 1000.0);
    };
    const auto cellAverageTail = [&](const double zEach[2], double u, double v, double du, double dv) {
        double gu[2] = {0, 0}, gv[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            if (!std::isfinite(zEach[i])) continue;
            const double us = i == 0 ? -halfPathM : halfPathM;
            const double ds = std::max(std::hypot(u - us, v), du);
            const double g = slopeSigmaPerM(i, ds);
            gu[i] = g * (u - us) / ds;
            gv[i] = g * v / ds;
        }
        double sum = 0;
        for (int a = 0; a < 4; ++a) {
            for (int b = 0; b < 2; ++b) {
                const double x = (a - 1.5) / 4.0 * du, y = (b - 0.5) / 2.0 * dv;
                double z = -std::numeric_limits<double>::infinity();
                for (int i = 0; i < 2; ++i)
                    if (std::isfinite(zEach[i])) z = std::max(z, zEach[i] + gu[i] * x + gv[i] * y);
                sum += upperTail(z);
            }
        }
        return sum / 8.0;
    };
    // The edges: per side and fine azimuth, the lowest and highest
    // elevation at which any point's circle lies above that point's
    // horizon. A point's circle crosses each azimuth a once, at
    // tan(el) = -(n_x cos a - n_y sin a) / n_z in the frame's terms.
    // Minima and maxima do not depend on the order they are taken in, so
    // each thread takes its own as it makes its points.
    const int edgeNodes = t.edgeNodes_;
    std::vector<float> edgeCos(static_cast<std::size_t>(edgeNodes)), edgeSin(static_cast<std::size_t>(edgeNodes));
    for (int b = 0; b < edgeNodes; ++b) {
        const double a = b * t.edgeStepDeg_ * kDegToRad;
        edgeCos[static_cast<std::size_t>(b)] = static_cast<float>(std::cos(a));
        edgeSin[static_cast<std::size_t>(b)] = static_cast<float>(std::sin(a));
    }
    const std::size_t edgeValues = 2 * static_cast<std::size_t>(edgeNodes);
    constexpr double kNoEdge = std::numeric_limits<double>::infinity();
    const EdgeAzimuths edges{edgeCos.data(), edgeSin.data(), edgeNodes, t.edgeStepDeg_};
    // Per half row (right of the path, then left): the thread that made
    // its points, and where they lie in that thread's buffers, per side.
    struct RowRun {
        int thread;
        std::size_t begin[2], end[2];
    };
    std::vector<RowRun> rowRuns(2 * static_cast<std::size_t>(rows));
    std::vector<std::unique_ptr<PointScratch>> scratch;
    const GeographicLib::AzimuthalEquidistant projection(GeographicLib::Geodesic::WGS84());
    const GeographicLib::GeodesicLine pathLine = GeographicLib::Geodesic::WGS84().Line(
        path.midpoint.latitudeDeg, path.midpoint.longitudeDeg, pathAzimuth * kRadToDeg);

    // Half rows one at a time to whichever thread is free: rows differ in
    // length by a factor of ten, and a bench table has only 63. Each
    // thread fills its own buffers and edges (minima and maxima do not
    // depend on the order they are taken in); the rows' order, not the
    // threads', orders the sums below.
#pragma omp parallel num_threads(threads > 0 ? threads : omp_get_max_threads())
    {
#pragma omp single
        scratch.resize(static_cast<std::size_t>(omp_get_num_threads()));
        const int thread = omp_get_thread_num();
        std::unique_ptr<PointScratch> mine = scratchPool().takePoints();
        std::vector<LayerPoint>* out = mine->points;
        std::size_t common = 0;
        std::vector<float>& lowT = mine->lowTan;
        std::vector<float>& highT = mine->highTan;
        lowT.assign(edgeValues, std::numeric_limits<float>::infinity());
        highT.assign(edgeValues, -std::numeric_limits<float>::infinity());
        std::vector<double> nodeKm(maxNodes), nodeWeightM(maxNodes);
#pragma omp for schedule(dynamic, 1)
        for (int half = 0; half < 2 * rows; ++half) {
            const int row = half / 2;
            const int firstCol = half % 2 == 0 ? -acrossNodes : 0, lastCol = half % 2 == 0 ? -1 : acrossNodes;
            RowRun& run = rowRuns[static_cast<std::size_t>(half)];
            run.thread = thread;
            for (int side = 0; side < 2; ++side) run.begin[side] = out[side].size();
            const double u = (row - alongNodes) * stepM;
            // Spheroid normal at the mean height of a grid position (u, v),
            // for the swing across a cell alone: taken along the geodesic
            // square to the path at u, which meets the grid's row on the
            // great circle, where the normal swings fast, and departs from
            // it by second order in v. A position on one geodesic costs a
            // tenth of the projection's.
            const GeographicLib::GeodesicLine rowLine = [&] {
                double lat = 0, lon = 0, azi = 0;
                pathLine.Position(u, lat, lon, azi);
                return GeographicLib::Geodesic::WGS84().Line(lat, lon, azi - 90.0);
            }();
            const auto normalAt = [&](double vM) {
                double lat = 0, lon = 0;
                rowLine.Position(vM, lat, lon);
                const Vec3 p = ecefOf(lat, lon, layer.heightKm * 1000.0);
                return unit(unit(path.own.ecefM - p) + unit(path.partner.ecefM - p));
            };
            Vec3 edgeNormal = normalAt((firstCol - 0.5) * stepM);
            for (int col = firstCol; col <= lastCol; ++col) {
              // Near the great circle the normal swings fast across the
              // path: split such cells so that no direction node is skipped.
              const Vec3 nextNormal = normalAt((col + 0.5) * stepM);
              const double swing = std::acos(std::clamp(dot(edgeNormal, nextNormal), -1.0, 1.0));
              edgeNormal = nextNormal;
              const int parts = std::clamp(static_cast<int>(std::ceil(swing / normalStepRad)), 1, 64);
              for (int part = 0; part < parts; ++part) {
                const double v = (col - 0.5 + (part + 0.5) / parts) * stepM;  // to the left
                const double sequence = row * 0.7548776662466927 + (col * 64 + part) * 0.5698402909980532;
                // Along the path axis and to its left, as east and north.
                const double east = u * alongE - v * alongN, north = u * alongN + v * alongE;
                double lat = 0, lon = 0, azi = 0, rk = 0;
                projection.Reverse(path.midpoint.latitudeDeg, path.midpoint.longitudeDeg, east, north, lat, lon,
                                   azi, rk);
                // At the projection's centre rk is 0/0; the scale there is 1.
                if (std::hypot(east, north) < 1.0) rk = 1.0;
                if (!(rk > 0 && std::isfinite(rk))) continue;
                const double la = lat * kDegToRad, lo = lon * kDegToRad;
                const Vec3 up{std::cos(la) * std::cos(lo), std::cos(la) * std::sin(lo), std::sin(la)};
                // A point at height h above the ground point is ground + h up
                // on the ellipsoid: one conversion serves every height.
                const Vec3 ground = ecefOf(lat, lon, 0.0);
                double zEach[2];
                const double zSeen = lowestSeenSigma(ground, up, zEach);
                if (!(zSeen < span)) continue;  // beyond the tail taken
                if (zSeen <= 0) ++common;
                std::size_t nodes = 0;
                if (zSeen <= -span) {
                    for (std::size_t k = 0; k < heightKm.size(); ++k) {
                        nodeKm[k] = heightKm[k];
                        nodeWeightM[k] = heightWeightM[k];
                    }
                    nodes = heightKm.size();
                } else {
                    const double tail = upperTail(zSeen);
                    const double scaleTail = cellAverageTail(zEach, u, v, stepM, stepM / parts) / tail;
                    const bool thin = thinTails && tail < assumption::kTableThinTail;
                    const Quadrature& q = thin ? thinCut : cut;
                    if (thin) {
                        // Its circles on fewer nodes, but the edges of all:
                        // the highest node's circle reaches furthest.
                        for (std::size_t k = 0; k < cut.x.size(); ++k) {
                            const double h = layer.heightKm + upperTailInverse(tail * (1.0 + cut.x[k]) / 2.0) * layer.sigmaKm;
                            const Vec3 p = ground + up * (h * 1000.0);
                            const Vec3 eT = unit(path.own.ecefM - p), eR = unit(path.partner.ecefM - p);
                            const Vec3 bis = eT + eR;
                            const double cosPhi = std::sqrt((1.0 + std::clamp(dot(eT, eR), -1.0, 1.0)) / 2.0);
                            if (norm(bis) < 1e-9 || norm(cross(eT, eR)) < 1e-12 || cosPhi < 1e-6) continue;
                            const int side = dot(p, path.greatCircleNormal) > 0 ? kSideA : kSideB;
                            const std::size_t edgeSide = static_cast<std::size_t>(side) * static_cast<std::size_t>(edgeNodes);
                            addEdges(toPathFrame(path, unit(bis)), toPathFrame(path, up), lowT.data() + edgeSide,
                                     highT.data() + edgeSide, edges);
                        }
                    }
                    for (std::size_t k = 0; k < q.x.size(); ++k) {
                        const double share = tail * (1.0 + q.x[k]) / 2.0;
                        nodeKm[k] = layer.heightKm + upperTailInverse(share) * layer.sigmaKm;
                        nodeWeightM[k] = layerWidthM * tail * scaleTail * q.w[k] / 2.0;
                    }
                    nodes = q.x.size();
                }
                for (std::size_t k = 0; k < nodes; ++k) {
                    const Vec3 p = ground + up * (nodeKm[k] * 1000.0);
                    const LocalDirection own = localDirection(path.own, p), partner = localDirection(path.partner, p);
                    const Vec3 a = path.own.ecefM - p, b = path.partner.ecefM - p;
                    const double r1 = norm(a), r2 = norm(b);
                    const Vec3 eT = a * (1.0 / r1), eR = b * (1.0 / r2);
                    const double cos2Phi = std::clamp(dot(eT, eR), -1.0, 1.0);
                    const double cosPhi = std::sqrt((1.0 + cos2Phi) / 2.0);
                    const Vec3 bis = eT + eR;
                    const Vec3 pn = cross(eT, eR);
                    if (norm(bis) < 1e-9 || norm(pn) < 1e-12 || cosPhi < 1e-6) continue;
                    const Vec3 n = unit(bis), plane = unit(pn);
                    LayerPoint lp;
                    lp.sin2Phi = (1.0 - cos2Phi) / 2.0;  // sin^2 phi
                    // Circle of trail directions normal to n: u1 its highest
                    // direction in the frame, u2 horizontal.
                    Vec3 u1 = path.axisZ - n * dot(path.axisZ, n);
                    if (norm(u1) < 1e-9) u1 = path.axisX - n * dot(path.axisX, n);
                    u1 = unit(u1);
                    Vec3 u2 = cross(n, u1);
                    {
                        // Turn each point's circle by its own fraction of a
                        // step (an additive recurrence over the grid), so
                        // that neighbouring points do not stack their
                        // directions on the same nodes.
                        const double f = sequence + static_cast<double>(k) * 0.6180339887498949;
                        const double o = (f - std::floor(f)) * circleStepRad;
                        const Vec3 r1v = u1 * std::cos(o) + u2 * std::sin(o);
                        u2 = u2 * std::cos(o) - u1 * std::sin(o);
                        u1 = r1v;
                    }
                    lp.f1 = toPathFrame(path, u1);
                    lp.f2 = toPathFrame(path, u2);
                    const Vec3 normalFrame = toPathFrame(path, n), upFrame = toPathFrame(path, up);
                    lp.up1 = dot(u1, up);
                    lp.up2 = dot(u2, up);
                    lp.pl1 = dot(u1, plane);
                    lp.pl2 = dot(u2, plane);

                    const double area = stepM * stepM / parts * rk *
                                        std::pow(1.0 + nodeKm[k] * 1000.0 / constant::kMeanEarthRadiusM, 2);
                    const double a1 = initialRadiusLoss(radio, nodeKm[k], cosPhi);
                    const double logG0 = std::log(lambda * lambda * lambda * a1 / (r1 * r2 * (r1 + r2))) - logReference;
                    // Jacobian without its obliquity factor, per metre.
                    const double jacobian = (r1 + r2) / (2.0 * cosPhi * r1 * r2);
                    const double scale = area * nodeWeightM[k] * circleStepRad * jacobian;
                    for (int m = 0; m < massCount; ++m)
                        lp.base[m] = scale * std::exp(exponent[static_cast<std::size_t>(m)] * logG0);
                    const double tau = decayTimeS(radio, nodeKm[k], cosPhi);
                    const double moments[kMoments] = {own.cosAzimuth,     own.sinAzimuth,     own.elevationDeg,
                                                      partner.cosAzimuth, partner.sinAzimuth, partner.elevationDeg,
                                                      tau};
                    std::copy(std::begin(moments), std::end(moments), lp.moments);
                    lp.side = dot(p, path.greatCircleNormal) > 0 ? kSideA : kSideB;
                    out[lp.side].push_back(lp);
                    const std::size_t edgeSide = static_cast<std::size_t>(lp.side) * static_cast<std::size_t>(edgeNodes);
                    addEdges(normalFrame, upFrame, lowT.data() + edgeSide, highT.data() + edgeSide, edges);
                }
            }
              }
            for (int side = 0; side < 2; ++side) run.end[side] = out[side].size();
        }
        mine->common = common;
        scratch[static_cast<std::size_t>(thread)] = std::move(mine);
    }
    for (const auto& sc : scratch) t.commonPoints_ += sc->common;

    t.lowEdgeDeg_.assign(edgeValues, kNoEdge);
    t.highEdgeDeg_.assign(edgeValues, -kNoEdge);
    for (std::size_t i = 0; i < edgeValues; ++i) {
        double low = kNoEdge, high = -kNoEdge;
        for (const auto& sc : scratch) {
            low = std::min(low, static_cast<double>(sc->lowTan[i]));
            high = std::max(high, static_cast<double>(sc->highTan[i]));
        }
        if (!(low <= high)) continue;
        const double lowDeg = std::max(std::atan(low) * kRadToDeg, lowest);
        const double highDeg = std::atan(high) * kRadToDeg;
        if (!(highDeg >= lowDeg)) continue;
        t.lowEdgeDeg_[i] = lowDeg;
        t.highEdgeDeg_[i] = highDeg;
    }

    // The pieces of the deposit: per side, the points in row order cut
    // into kChunks runs, the first three times the last and shrinking
    // evenly, so that the last to be handed out end close together
    // whatever the number of threads.
    std::vector<std::vector<PointRun>> pieceRuns(2 * kChunks);
    std::size_t pieceEnd[kChunks];
    for (int side = 0; side < 2; ++side) {
        std::size_t count = 0;
        for (const RowRun& r : rowRuns) count += r.end[side] - r.begin[side];
        {
            // Shares 3 down to 1: piece k ends at share(k + 1) of the whole.
            const auto share = [](int k) { return 3.0 * k - static_cast<double>(k) * (k - 1) / (kChunks - 1); };
            for (int k = 0; k < kChunks; ++k)
                pieceEnd[k] = static_cast<std::size_t>(static_cast<double>(count) * share(k + 1) / share(kChunks));
            pieceEnd[kChunks - 1] = count;
        }
        std::size_t at = 0;  // points of the side before the row
        int chunk = 0;
        for (const RowRun& r : rowRuns) {
            const LayerPoint* base = scratch[static_cast<std::size_t>(r.thread)]->points[side].data();
            std::size_t begin = r.begin[side];
            while (begin < r.end[side]) {
                // The chunk's last point (exclusive), in the side's count.
                const std::size_t chunkEnd = pieceEnd[chunk];
                const std::size_t take = std::min(r.end[side] - begin, chunkEnd - at);
                if (take > 0)
                    pieceRuns[static_cast<std::size_t>(2 * chunk + side)].push_back({base + begin, base + begin + take});
                begin += take;
                at += take;
                if (at == chunkEnd && chunk + 1 < kChunks) ++chunk;
            }
        }
    }

    // Deposit every point's circle on the nodes between the edges. The
    // samples above P's horizon are a half circle: only that arc (one
    // sample more either side) is worked on, its directions and powers in
    // a loop of their own, then its deposits. The cosines run twice
    // round so that an arc is one run.
    // Circle samples above this elevation are split (below); the turns of
    // their parts from the sample, for each count of parts in turn.
    const double zenithSplitSin = std::sin(assumption::kTableZenithSplitElevationDeg * kDegToRad);
    constexpr int kMaxZenithParts = assumption::kTableMaxZenithParts;
    const double circleStepDeg = 360.0 / circleCount;
    std::vector<double> zenithTurns;
    for (int parts = 1; parts <= kMaxZenithParts; ++parts)
        for (int part = 0; part < parts; ++part) {
            const double d = ((part + 0.5) / parts - 0.5) * circleStepRad;
            zenithTurns.push_back(std::cos(d));
            zenithTurns.push_back(std::sin(d));
        }
    // (seven more, read by the last pack of eight of an arc)
    std::vector<double> runCos(2 * static_cast<std::size_t>(circleCount) + 7), runSin(runCos.size());
    std::vector<float> runCosF(runCos.size()), runSinF(runCos.size());
    for (std::size_t k = 0; k < runCos.size(); ++k) {
        runCos[k] = circleCos[k % static_cast<std::size_t>(circleCount)];
        runSin[k] = circleSin[k % static_cast<std::size_t>(circleCount)];
        runCosF[k] = static_cast<float>(runCos[k]);
        runSinF[k] = static_cast<float>(runSin[k]);
    }
    // Side by side, not interleaved: each side of a chunk deposits its
    // points on its own half of the sums (which then stays in a core's
    // cache), as a piece of work of its own.
    const std::size_t sideValues = accumulatorValues / 2;
    const std::size_t sideNodes = static_cast<std::size_t>(azimuthNodes) * static_cast<std::size_t>(elevationNodes);
    const std::size_t momentBase = sideNodes * kMassCount;
    const UnitPower stepPowerOf(exponentStep), lastPowerOf(lastPower);
    const Deposit deposit{circleCount, lastSteps, momentIndex, lowMomentIndex, pointing,
                          circleStepRad, circleStepDeg, sinLowest, zenithSplitSin, azimuthStep,
                          momentBase, &stepPowerOf, &lastPowerOf, &runCos, &runSin, &zenithTurns, &runCosF, &runSinF};
    // Each chunk's side sums on its own, then joins that side's total in
    // chunk order as soon as every earlier chunk's has: the same total for
    // any number of threads, and only about one piece's sums per thread
    // alive at a time (a fresh 1.1 MB each costs its page faults, sixty of
    // them the cache).
    constexpr int kPieces = 2 * kChunks;  // chunk times side
    std::vector<double> total;
    std::mutex joinLock;
    std::vector<std::vector<double>> finished(kPieces), spare;
    constexpr int kSideSlices = 8, kJoinSlices = 2 * kSideSlices;
    const std::size_t sliceValues = (sideValues + kSideSlices - 1) / kSideSlices;
    std::vector<int> sliceNext(kJoinSlices, 0), slicesJoined(kPieces, 0);
    std::vector<char> sliceBusy(kJoinSlices, 0);
    int slicesDone = 0, started = 0;
    // The nodes' solid angles need only the edges: the loop's first item,
    // beside the first pieces' deposits. So does the allocation of the
    // total and the table: fresh pages cost their faults, a millisecond
    // or two on one thread.
    std::vector<double> omega;
    bool totalReady = false;
    // Divide by each node's solid angle: the loop's last items, a block
    // of nodes each, once every slice is joined and the solid angles are
    // there (those that come early wait). About a millisecond on one
    // core: the last thread alone made it the build's serial tail, and on
    // a busy machine a parallel region of its own, which waits for every
    // thread of the team, costs more.
    constexpr int kDivideBlocks = 16;
    std::condition_variable joined;
    bool omegaReady = false;
    char anyIn[kDivideBlocks] = {};
    const auto divide = [&](int block) {
        const std::ptrdiff_t nodes = static_cast<std::ptrdiff_t>(omega.size());
        const auto fixed = [](double value, double scale) {
            return static_cast<std::int16_t>(std::lround(std::clamp(value * scale, -32767.0, 32767.0)));
        };
        bool any = false;
        const std::ptrdiff_t first = nodes * block / kDivideBlocks, last = nodes * (block + 1) / kDivideBlocks;
        for (std::ptrdiff_t n = first; n < last; ++n) {
            const std::size_t node = static_cast<std::size_t>(n);
            const std::size_t side = node % 2, sideNode = node / 2;
            const double* sum = total.data() + side * sideValues + sideNode * kMassCount;
            for (std::size_t j = 0; j < static_cast<std::size_t>(valuesPerSide); ++j) {
                if (sum[j] != 0) any = true;
                t.data_[node * static_cast<std::size_t>(valuesPerSide) + j] =
                    static_cast<float>(omega[node] > 0 ? sum[j] / omega[node] : 0.0);
            }
            if (!pointing || !(omega[node] > 0 && sum[momentIndex] > 0)) continue;
            // The means are ratios of sums: the solid angle drops out.
            const AliasFloat* moments =
                reinterpret_cast<const AliasFloat*>(total.data() + side * sideValues + momentBase);
            double group[kMomentGroup];
            std::copy_n(moments + sideNode * kMomentGroup, kMomentGroup, group);
            if (!(group[kHighWeightSlot] > 0)) {
                // A node weighted only by directions nearer its neighbours:
                // their moments together. One of them holds the nearest
                // node of every direction that weighted this one.
                std::fill(std::begin(group), std::end(group), 0.0);
                const int i = static_cast<int>(sideNode % static_cast<std::size_t>(azimuthNodes));
                const int j = static_cast<int>(sideNode / static_cast<std::size_t>(azimuthNodes));
                for (int dj = -1; dj <= 1; ++dj) {
                    if (j + dj < 0 || j + dj >= elevationNodes) continue;
                    for (int di = -1; di <= 1; ++di) {
                        const int ni = (i + di + azimuthNodes) % azimuthNodes;
                        const std::size_t other = static_cast<std::size_t>(j + dj) * static_cast<std::size_t>(azimuthNodes) +
                                                  static_cast<std::size_t>(ni);
                        const AliasFloat* g = moments + other * kMomentGroup;
                        for (int k = 0; k < kMomentGroup; ++k) group[k] += g[k];
                    }
                }
            }
            const double w = group[kHighWeightSlot], wl = group[kLowWeightSlot];
            if (!(w > 0)) continue;
            NodeMeans& m = t.means_[node];
            const double* low = group + kLowOffset;
            for (int k = 0; k < kPointing; ++k) {
                const double scale = k % 3 == 2 ? kDegreeScale : kUnitScale;
                m.pointing[k] = fixed(group[k] / w, scale);
                m.pointing[kPointing + k] = fixed(wl > 0 ? low[k] / wl : group[k] / w, scale);
            }
            m.tau = static_cast<float>(group[kPointing] / w);
        }
        anyIn[block] = any;
    };
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads > 0 ? threads : omp_get_max_threads())
    for (int piece = -1; piece < kPieces + kDivideBlocks; ++piece) {
        std::unique_lock<std::mutex> hold(joinLock, std::defer_lock);
        if (piece >= kPieces) {
            // Items are handed out in order: every piece has begun, and
            // its thread joins what it finishes.
            hold.lock();
            joined.wait(hold, [&] { return slicesDone == kJoinSlices && omegaReady; });
            hold.unlock();
            divide(piece - kPieces);
            continue;
        }
        if (piece < 0) {
            std::vector<double> sums(accumulatorValues, 0.0);
            hold.lock();
            total = std::move(sums);
            totalReady = true;
            hold.unlock();
            std::vector<float> table(nodeValues, 0.0f);
            std::vector<NodeMeans> means;
            if (pointing) means.assign(nodeValues / kMassCount, NodeMeans{});
            std::vector<double> angles = t.nodeSolidAngles(1);
            hold.lock();
            t.data_ = std::move(table);
            t.means_ = std::move(means);
            omega = std::move(angles);
            omegaReady = true;
            joined.notify_all();
            // Then on to the joins: pieces may have finished meanwhile.
        } else {
            std::vector<double> acc;
            hold.lock();
            ++started;
            if (!spare.empty()) {
                acc = std::move(spare.back());
                spare.pop_back();
            }
            hold.unlock();
            // Zeroed here, by the thread that sums into it: zeroed by the
            // joining thread, it came to this one a missed line at a time.
            if (acc.empty()) acc = scratchPool().takeSums(sideValues);
            else std::fill(acc.begin(), acc.end(), 0.0);
            t.depositChunk(deposit, pieceRuns[static_cast<std::size_t>(piece)], acc.data());
            // Each side's total is joined in slices, each taking the chunks in
            // chunk order, so that several threads can join at once: one slice
            // at a time per thread, outside the lock, while any slice's next
            // piece is ready. Whoever frees a slice or hands over a piece
            // looks again, so none is left waiting.
            hold.lock();
            finished[static_cast<std::size_t>(piece)] = std::move(acc);
        }
        for (;;) {
            int slice = -1;
            for (int k = 0; k < kJoinSlices && slice < 0; ++k) {
                const std::size_t ks = static_cast<std::size_t>(k);
                if (totalReady && !sliceBusy[ks] && sliceNext[ks] < kChunks &&
                    !finished[static_cast<std::size_t>(2 * sliceNext[ks] + k / kSideSlices)].empty())
                    slice = k;
            }
            if (slice < 0) break;
            const std::size_t ss = static_cast<std::size_t>(slice);
            const std::size_t side = ss / kSideSlices;
            const std::size_t part = static_cast<std::size_t>(2 * sliceNext[ss]) + side;
            sliceBusy[ss] = 1;
            double* from = finished[part].data();
            hold.unlock();
            const std::size_t begin = std::min(ss % kSideSlices * sliceValues, sideValues);
            const std::size_t end = std::min(begin + sliceValues, sideValues);
            double* to = total.data() + side * sideValues;
            join(to, from, begin, end, momentBase);
            hold.lock();
            sliceBusy[ss] = 0;
            if (++sliceNext[ss] == kChunks && ++slicesDone == kJoinSlices) joined.notify_all();
            if (++slicesJoined[part] < kSideSlices) continue;
            if (started < kPieces) {
                spare.push_back(std::move(finished[part]));
                continue;
            }
            // No piece needs it any more: kept for the next build.
            std::vector<double> done = std::move(finished[part]);
            hold.unlock();
            scratchPool().giveSums(std::move(done));
            hold.lock();
        }
    }

    for (auto& sc : scratch) scratchPool().givePoints(std::move(sc));
    for (auto& v : spare) scratchPool().giveSums(std::move(v));
    spare.clear();
    t.empty_ = std::none_of(std::begin(anyIn), std::end(anyIn), [](char a) { return a != 0; });
    // The best direction: every node of either side's grid, both sides
    // read there; the largest per column, then over the columns (a
    // maximum does not depend on the order it is taken in).
    std::vector<double> columnBest(2 * static_cast<std::size_t>(azimuthNodes) * kMassCount, 0.0);
    // The columns on every thread: on one alone this was the build's
    // serial tail, about a millisecond.
#pragma omp parallel for schedule(static) num_threads(threads > 0 ? threads : omp_get_max_threads())
    for (int column = 0; column < 2 * azimuthNodes; ++column) {
        const int side = column / azimuthNodes, i = column % azimuthNodes;
        double* best = columnBest.data() + static_cast<std::size_t>(column) * kMassCount;
        const double az = i * azimuthStep;
        const std::size_t b = static_cast<std::size_t>(side * edgeNodes + i * t.edgePerNode_);
        const double low = t.lowEdgeDeg_[b], high = t.highEdgeDeg_[b];
        if (!(low <= high)) continue;
        for (int j = 0; j < elevationNodes; ++j) {
            const Angles a{az, low + (high - low) * t.nodeFraction_[static_cast<std::size_t>(j)]};
            double v[2][kMassCount];
            int read = 0;
            for (int s = 0; s < 2; ++s) read += t.sideValues(a, s, v[s], kMassCount);
            if (!read) continue;
            for (int m = 0; m < kMassCount; ++m) best[m] = std::max(best[m], v[0][m] + v[1][m]);
        }
    }
    t.best_.assign(static_cast<std::size_t>(t.massCount_), 0.0);
    for (std::size_t column = 0; column < 2 * static_cast<std::size_t>(azimuthNodes); ++column)
        for (int m = 0; m < kMassCount; ++m)
            t.best_[static_cast<std::size_t>(m)] =
                std::max(t.best_[static_cast<std::size_t>(m)], columnBest[column * kMassCount + static_cast<std::size_t>(m)]);
    // Every step's none rule reads them, once per source.
    t.logBest_.clear();
    for (const double w : t.best_) t.logBest_.push_back(w > 0 ? std::log(w) : 0.0);
    return t;
}


// atan2 on a pack of eight floats, for the deposits' directions: folded
// into |z| <= tan(pi/8) as fastAtan2 is, where eight terms of the series
// leave 2e-8, under the floats' own rounding (1e-5 degrees at most, far
// inside a node's 2.5).
[[gnu::always_inline]] inline void atan2Pack8f(const float* yIn, const float* xIn, float* out) {
    const Pack8f y = ZORB_PACK(const Pack8f, yIn), x = ZORB_PACK(const Pack8f, xIn);
    using Bits8 = std::int32_t __attribute__((vector_size(32), aligned(4)));
    static constexpr float c[] = {1.0f, -1.0f / 3, 1.0f / 5, -1.0f / 7, 1.0f / 9, -1.0f / 11, 1.0f / 13, -1.0f / 15};
    constexpr std::int32_t kMagnitude = 0x7FFFFFFF;
    constexpr float kPiF = static_cast<float>(kPi);
    const Pack8f ax = reinterpret_cast<Pack8f>(reinterpret_cast<Bits8>(x) & kMagnitude);
    const Pack8f ay = reinterpret_cast<Pack8f>(reinterpret_cast<Bits8>(y) & kMagnitude);
    const Pack8f zero = {};
    const Pack8f hi = ax < ay ? ay : ax, lo = ay < ax ? ay : ax;
    // lo / hi, or past tan(pi/8) (lo / hi - 1) / (lo / hi + 1): one division.
    const auto fold = lo > 0.41421356f * hi;
    const Pack8f z = (fold ? lo - hi : lo) / (fold ? lo + hi : hi);
    const Pack8f base = fold ? zero + kPiF / 4 : zero;
    const Pack8f s = z * z, s2 = s * s, s4 = s2 * s2;
    const Pack8f p = ((c[0] + c[1] * s) + s2 * (c[2] + c[3] * s)) + s4 * ((c[4] + c[5] * s) + s2 * (c[6] + c[7] * s));
    const Pack8f r0 = base + z * p, r0c = kPiF / 2 - r0;
    const Pack8f r1 = ay > ax ? r0c : r0, r1c = kPiF - r1;
    const Pack8f r2 = x < 0.0f ? r1c : r1, r2c = -r2;
    const Pack8f r3 = y < 0.0f ? r2c : r2;
    ZORB_PACK(Pack8f, out) = hi > 0.0f ? r3 : zero;
}

// The deposits of one chunk's points of one side onto that side's sums,
// acc.
[[gnu::always_inline]] inline void ResponseTable::depositPoints(const Deposit& d, const std::vector<PointRun>& runs,
                                                               double* acc) const {
    const int circleCount = d.circleCount, lastSteps = d.lastSteps;
    const int momentIndex = d.momentIndex, lowMomentIndex = d.lowMomentIndex;
    const bool pointing = d.pointing;
    const double circleStepRad = d.circleStepRad, circleStepDeg = d.circleStepDeg, sinLowest = d.sinLowest;
    const double zenithSplitSin = d.zenithSplitSin, azimuthStep = d.azimuthStep;
    const std::size_t momentBase = d.momentBase;
    const UnitPower &stepPowerOf = *d.stepPowerOf, &lastPowerOf = *d.lastPowerOf;
    const std::vector<double>&runCos = *d.runCos, &runSin = *d.runSin, &zenithTurns = *d.zenithTurns;
    constexpr int kMaxZenithParts = assumption::kTableMaxZenithParts;
    static_assert(kMassCount == 4 && kMoments == 7 && kLowMoments == 6 && kLowOffset == 8 && kMomentGroup == 16,
                  "the packs of the adds");
    // Room for the last pack of eight of an arc in every array.
    const std::size_t arcRoom = static_cast<std::size_t>(circleCount) + 7;
    std::vector<double> arcPower(arcRoom), arcAz(arcRoom), arcEl(arcRoom), arcHorizontal(arcRoom);
    std::vector<double> arcKeep(arcRoom), arcOutside(arcRoom), arcElevation(arcRoom), arcSine(arcRoom);
    // The kept samples of an arc in order (nearly all of it: the arc's
    // ends lie below P's horizon, some samples below the table's lowest
    // elevation), packed so that the work past the first loop runs in
    // whole packs of four.
    std::vector<int> arcKept(arcRoom, 0);
    // The kept samples' adds, worked out a pack at a time and made in a
    // second pass: each pack's chain from the fraction to its node (a
    // division, then dependent look-ups) then overlaps the next one's
    // instead of waiting behind the previous pack's adds.
    std::vector<double> arcCornerWeight(4 * arcRoom), arcPowers(kMassCount * arcRoom);
    std::vector<std::int64_t> arcFirst(arcRoom), arcSecond(arcRoom), arcNearest(arcRoom), arcState(arcRoom);
    std::vector<float> arcHighWeight(arcRoom), arcLowWeight(arcRoom);
    const int edgeNodes = edgeNodes_, azimuthNodes = azimuthNodes_, elevationNodes = elevationNodes_;
    const int fractionCells = fractionCells_;
    const double inverseEdgeStep = inverseEdgeStep_, inverseAzimuthStep = inverseAzimuthStep_;
    const std::uint16_t* fractionStart = fractionStart_.data();
    const double* nodeFraction = nodeFraction_.data();
    const double* inverseFractionStep = inverseFractionStep_.data();
    for (const PointRun& run : runs)
    for (const LayerPoint* point = run.begin; point != run.end; ++point) {
        const LayerPoint& lp = *point;
        const Vec3 &f1 = lp.f1, &f2 = lp.f2;
        // cs up1 + sn up2 = A cos(psi - psi0) > 0 within 90 deg of psi0;
        // sample c lies at psi = (c + 1/2) step - pi.
        int first = 0, count = circleCount;
        if (lp.up1 * lp.up1 + lp.up2 * lp.up2 > 1e-18) {
            const double middle = (std::atan2(lp.up2, lp.up1) + kPi) / circleStepRad - 0.5;
            const double quarter = 0.25 * circleCount;
            first = static_cast<int>(std::floor(middle - quarter)) - 1;
            count = std::min(circleCount, static_cast<int>(std::ceil(middle + quarter)) + 2 - first);
            first %= circleCount;
            if (first < 0) first += circleCount;
        }
        const double* cosArc = runCos.data() + first;
        const double* sinArc = runSin.data() + first;
        double* power = arcPower.data();
        double* azArc = arcAz.data();
        double* elArc = arcEl.data();
        double* horizontalArc = arcHorizontal.data();
        double* keep = arcKeep.data();
        double* outside = arcOutside.data();
        double* elevationArc = arcElevation.data();
        double* sineArc = arcSine.data();  // the kept samples' elevation sines, in kept order
        const double up1 = lp.up1, up2 = lp.up2, pl1 = lp.pl1, pl2 = lp.pl2, sin2Phi = lp.sin2Phi;
        // Counted on the way: nearly always every kept sample lies in one
        // run and no obliquity base outside the power table.
        double keptSum = 0, outsideSum = 0;
#pragma omp simd reduction(+ : keptSum, outsideSum)
        for (int c = 0; c < count; ++c) {
            const double cs = cosArc[c], sn = sinArc[c];
            const double sz = cs * f1.z + sn * f2.z;
            // Above P's horizon and the table's lowest elevation.
            keep[c] = ((cs * up1 + sn * up2 > 0) & (sz >= sinLowest)) ? 1.0 : 0.0;
            const double sinBeta = cs * pl1 + sn * pl2;
            // Q^(1 - k) for every mass index from one power: the
            // exponents step by the same amount.
            const double q = 1.0 - sin2Phi * (1.0 - sinBeta * sinBeta);
            power[c] = stepPowerOf.fromTable(q);
            outside[c] = UnitPower::inTable(q) ? 0.0 : 1.0;
            keptSum += keep[c];
            outsideSum += outside[c];
            const double dx = cs * f1.x + sn * f2.x, dy = cs * f1.y + sn * f2.y;
            // The elevation waits for the kept samples.
            elArc[c] = sz;
            horizontalArc[c] = dx * dx + dy * dy;
        }
        int* kept = arcKept.data();
        int keptCount = 0;
        int runStart = -1;  // the run's first sample, where the kept ones make one
        {
            // One run from the first kept sample to the last: its indices
            // in order, without a test per sample.
            const int total = static_cast<int>(keptSum);
            int begin = 0, end = count;
            while (begin < count && keep[begin] == 0) ++begin;
            while (end > begin && keep[end - 1] == 0) --end;
            if (end - begin == total) {
                for (int k = 0; k < total; ++k) kept[k] = begin + k;
                keptCount = total;
                runStart = begin;
            } else {
                for (int c = 0; c < count; ++c) {
                    kept[keptCount] = c;
                    keptCount += keep[c] != 0;
                }
            }
        }
        // The last pack reads samples in the arrays' bounds.
        for (int k = keptCount; k < keptCount + 7; ++k) kept[k] = 0;
        // The azimuths and elevations eight at a time, in single
        // precision: a direction to 1e-5 degrees places its weights on the
        // nodes as well as one to 1e-12. The divider set the pace of the
        // double form (a division per sample); here it is one per four.
        {
            using Pack4f = float __attribute__((vector_size(16), aligned(4), may_alias));
            const float* cosArcF = d.runCosF->data() + first;
            const float* sinArcF = d.runSinF->data() + first;
            const float f1x = static_cast<float>(f1.x), f1y = static_cast<float>(f1.y), f1z = static_cast<float>(f1.z);
            const float f2x = static_cast<float>(f2.x), f2y = static_cast<float>(f2.y), f2z = static_cast<float>(f2.z);
            const auto wide = [](const Pack8f& v, double* to) __attribute__((always_inline)) {
                ZORB_PACK(Pack4, to) = __builtin_convertvector(__builtin_shufflevector(v, v, 0, 1, 2, 3), Pack4);
                ZORB_PACK(Pack4, to + 4) = __builtin_convertvector(__builtin_shufflevector(v, v, 4, 5, 6, 7), Pack4);
            };
            for (int k = 0; k < keptCount; k += 8) {
                float cs8[8], sn8[8];
                if (runStart >= 0) {
                    ZORB_PACK(Pack8f, cs8) = ZORB_PACK(const Pack8f, cosArcF + runStart + k);
                    ZORB_PACK(Pack8f, sn8) = ZORB_PACK(const Pack8f, sinArcF + runStart + k);
                } else {
                    for (int lane = 0; lane < 8; ++lane) {
                        cs8[lane] = cosArcF[kept[k + lane]];
                        sn8[lane] = sinArcF[kept[k + lane]];
                    }
                }
                const Pack8f cs = ZORB_PACK(const Pack8f, cs8), sn = ZORB_PACK(const Pack8f, sn8);
                float x[8], y[8], sz[8], h[8], angle[8];
                ZORB_PACK(Pack8f, x) = cs * f1x + sn * f2x;
                ZORB_PACK(Pack8f, y) = -(cs * f1y + sn * f2y);
                atan2Pack8f(y, x, angle);
                const Pack8f az = ZORB_PACK(const Pack8f, angle) * static_cast<float>(kRadToDeg), turned = az + 360.0f;
                wide(az < 0.0f ? turned : az, azArc + k);
                const Pack8f xs = ZORB_PACK(const Pack8f, x), ys = ZORB_PACK(const Pack8f, y);
                const Pack8f horizontal = xs * xs + ys * ys;
                // Square roots four at a time (SSE, on any x86-64).
                ZORB_PACK(Pack4f, h) = __builtin_ia32_sqrtps(__builtin_shufflevector(horizontal, horizontal, 0, 1, 2, 3));
                ZORB_PACK(Pack4f, h + 4) =
                    __builtin_ia32_sqrtps(__builtin_shufflevector(horizontal, horizontal, 4, 5, 6, 7));
                ZORB_PACK(Pack8f, sz) = cs * f1z + sn * f2z;
                wide(ZORB_PACK(const Pack8f, sz), sineArc + k);
                atan2Pack8f(sz, h, angle);
                wide(ZORB_PACK(const Pack8f, angle) * static_cast<float>(kRadToDeg), elevationArc + k);
            }
        }
        // The obliquity term's base Q of a trail direction on the circle,
        // as the arc loop above works it out.
        const auto obliquityBase = [&](double cs, double sn) __attribute__((always_inline)) {
            const double sinBeta = cs * pl1 + sn * pl2;
            return 1.0 - sin2Phi * (1.0 - sinBeta * sinBeta);
        };
        if (outsideSum > 0) [[unlikely]]
            for (int c = 0; c < count; ++c) {
                if (outside[c] == 0) continue;
                power[c] = stepPowerOf(obliquityBase(cosArc[c], sinArc[c]));
            }
        // The moments in the two packs the nearest node sums them in: the
        // seven and 1 (for the weight), then the pointing's six, 1 in
        // tau's place and 0 (the low ones have no tau). In registers: no
        // other code sees their address.
        const auto momentPacks = [&](Pack8f* high, Pack8f* low) __attribute__((always_inline)) {
            const double* m = lp.moments;
            const float f[kMoments] = {static_cast<float>(m[0]), static_cast<float>(m[1]), static_cast<float>(m[2]),
                                       static_cast<float>(m[3]), static_cast<float>(m[4]), static_cast<float>(m[5]),
                                       static_cast<float>(m[6])};
            *high = Pack8f{f[0], f[1], f[2], f[3], f[4], f[5], f[6], 1.0f};
            *low = Pack8f{f[0], f[1], f[2], f[3], f[4], f[5], 1.0f, 0.0f};
        };
        Pack8f highMoments, lowMoments;
        momentPacks(&highMoments, &lowMoments);
        // One sample's adds: its weights onto the four corners of its
        // cell, its moments onto the nearest of them alone (means vary
        // slowly): 32 values instead of 72, in 5 cache lines instead of 12.
        // nearest: the corner with the largest weight, the first of equals;
        // wm, wl: the sample's weights at the two moment mass indices.
        const auto addCorners = [&](const double* mass, const double* cw, const std::size_t* corner,
                                    std::size_t nearest, float wm, float wl) __attribute__((always_inline)) {
            // In packs of four: each lane one product and one sum, as the
            // scalar adds, whatever width the processor gives them.
            const Pack4 massPack = ZORB_PACK(const Pack4, mass);
#pragma GCC unroll 4
            for (int k = 0; k < 4; ++k) ZORB_PACK(Pack4, acc + corner[k] * kMassCount) += cw[k] * massPack;
            if (!pointing) return;
            float* dst = reinterpret_cast<float*>(acc + momentBase) + nearest * kMomentGroup;  // packs alias
            ZORB_PACK(Pack8f, dst) += wm * highMoments;
            ZORB_PACK(Pack8f, dst + kLowOffset) += wl * lowMoments;
        };
        const auto deposit = [&](double stepPower, double lastStepPower, double share,
                                 double az, double el) __attribute__((always_inline)) {
            double p = lastStepPower * share;
            double mass[kMassCount];
            for (int m = kMassCount - 1; m >= 0; --m) {
                mass[m] = lp.base[m] * p;
                p *= stepPower;
            }
            const std::optional<Cell> cell = cellOf(az, el, lp.side, true);
            if (!cell) return;
            const std::size_t row0 = static_cast<std::size_t>(cell->j0) * static_cast<std::size_t>(azimuthNodes);
            const std::size_t corner[4] = {row0 + static_cast<std::size_t>(cell->i0),
                                           row0 + static_cast<std::size_t>(cell->i1),
                                           row0 + static_cast<std::size_t>(azimuthNodes + cell->i0),
                                           row0 + static_cast<std::size_t>(azimuthNodes + cell->i1)};
            int nearest = 0;
            for (int k = 1; k < 4; ++k) nearest = cell->cw[k] > cell->cw[nearest] ? k : nearest;
            addCorners(mass, cell->cw, corner, corner[nearest], static_cast<float>(mass[momentIndex]),
                       static_cast<float>(mass[lowMomentIndex]));
        };
        const auto lastPowerAt = [&](double stepPower, double cs, double sn) __attribute__((always_inline)) {
            // Two steps (the default mass indices) without the loop's
            // count: the same product.
            if (lastSteps == 2) return stepPower * stepPower;
            if (lastSteps > 0) {
                double p = stepPower;
                for (int k = 1; k < lastSteps; ++k) p *= stepPower;
                return p;
            }
            return lastPowerOf(obliquityBase(cs, sn));
        };
        // Towards the frame's zenith the azimuth columns close in (a
        // column is one azimuth step times cos(el) wide), so one sample
        // would step over several: it is split along its arc into parts
        // at most two columns apart, each of which reaches the columns
        // either side of it. Rare, so kept out of the common path.
        const auto splitDeposit = [&](double cs, double sn, double horizontal) __attribute__((noinline)) {
            const double columnDeg = azimuthStep * std::sqrt(horizontal);
            const int parts =
                std::clamp(static_cast<int>(std::ceil(circleStepDeg / (2.0 * columnDeg))), 1, kMaxZenithParts);
            const double* turn = zenithTurns.data() + static_cast<std::size_t>(parts * (parts - 1) / 2) * 2;
            for (int part = 0; part < parts; ++part) {
                const double cd = turn[2 * part], sd = turn[2 * part + 1];
                const double pc = cs * cd - sn * sd, ps = sn * cd + cs * sd;
                if (!(pc * up1 + ps * up2 > 0)) continue;  // that part below P's horizon
                const double stepPower = stepPowerOf(obliquityBase(pc, ps));
                const double dx = pc * f1.x + ps * f2.x, dy = pc * f1.y + ps * f2.y, sz = pc * f1.z + ps * f2.z;
                const double az = fastAtan2(-dy, dx) * kRadToDeg;
                const double el = fastAtan2(sz, std::sqrt(dx * dx + dy * dy)) * kRadToDeg;
                deposit(stepPower, lastPowerAt(stepPower, pc, ps), 1.0 / parts, az < 0 ? az + 360.0 : az, el);
            }
        };
        // The kept samples' cells, four at a time: cellOf's steps, the
        // elevation clamped onto the column, each lane rounding as the
        // scalar form does; the look-ups and the deposits lane by lane.
        {
            const std::size_t edgeOffset = static_cast<std::size_t>(lp.side) * static_cast<std::size_t>(edgeNodes);
            const double* lowDeg = lowEdgeDeg_.data() + edgeOffset;
            const double* highDeg = highEdgeDeg_.data() + edgeOffset;
            const std::size_t rowNodes = static_cast<std::size_t>(azimuthNodes);
            const Pack4 zero = {0.0, 0.0, 0.0, 0.0}, one = zero + 1.0;
            for (int k = 0; k < keptCount; k += 4) {
                AzimuthSteps steps;
                azimuthSteps(ZORB_PACK(const Pack4, azArc + k), inverseEdgeStep, edgeNodes, inverseAzimuthStep,
                             azimuthNodes, steps);
                const Pack4 ta = steps.ta;
                const Int4 i0 = steps.i0, i1 = steps.i1;
                Pack4 low, high;
                Long4 inside;
                edgesAt(lowDeg, highDeg, steps, low, high, inside);
                // std::clamp's steps: max, then min.
                const Pack4 elevation = ZORB_PACK(const Pack4, elevationArc + k);
                const Pack4 raised = elevation < low ? low : elevation;
                const Pack4 el = high < raised ? high : raised;
                const Pack4 q = (el - low) / (high - low);
                const Pack4 qRaised = q < 0.0 ? zero : q;
                const Pack4 qClamped = 1.0 < qRaised ? one : qRaised;
                // Outside the edges the fraction is never used: 0 keeps
                // the look-ups in bounds.
                double u[4];
                ZORB_PACK(Pack4, u) = (inside & (high > low)) ? qClamped : zero;
                double startFraction[4], inverseStep[4];
                int j0v[4];
                for (int lane = 0; lane < 4; ++lane) {
                    const int cell = static_cast<int>(u[lane] * fractionCells);
                    int j0 = fractionStart[cell < fractionCells - 1 ? cell : fractionCells - 1];
                    j0 += (j0 + 2 < elevationNodes) & (u[lane] >= nodeFraction[j0 + 1]);
                    j0v[lane] = j0;
                    startFraction[lane] = nodeFraction[j0];
                    inverseStep[lane] = inverseFractionStep[j0];
                }
                const Pack4 f = (ZORB_PACK(const Pack4, u) - ZORB_PACK(const Pack4, startFraction)) *
                                ZORB_PACK(const Pack4, inverseStep);
                const Pack4 fRaised = f < 0.0 ? zero : f;
                const Pack4 te = 1.0 < fRaised ? one : fRaised;
                double* w[4];
                for (int corner = 0; corner < 4; ++corner)
                    w[corner] = arcCornerWeight.data() + static_cast<std::size_t>(corner) * arcRoom + k;
                ZORB_PACK(Pack4, w[0]) = (1 - ta) * (1 - te);
                ZORB_PACK(Pack4, w[1]) = ta * (1 - te);
                ZORB_PACK(Pack4, w[2]) = (1 - ta) * te;
                ZORB_PACK(Pack4, w[3]) = ta * te;
                // The largest of the four, as deposit's search finds it:
                // past half way in azimuth, then in elevation.
                const Long4 nearestCorner = (ta > 0.5 ? Long4{1, 1, 1, 1} : Long4{}) + (te > 0.5 ? Long4{2, 2, 2, 2} : Long4{});
                // Per lane: deposit here (0), split (1) or outside (2).
                const Long4 split = ZORB_PACK(const Pack4, sineArc + k) >= zenithSplitSin;
                using Longs = std::int64_t __attribute__((vector_size(32), aligned(8), may_alias));
                ZORB_PACK(Longs, arcState.data() + k) =
                    split ? Long4{1, 1, 1, 1} : (inside ? Long4{} : Long4{2, 2, 2, 2});
                // The mass-index weights: the same products as deposit's
                // chain, the four lanes at once.
                double spv[4], lastv[4];
                for (int lane = 0; lane < 4; ++lane) spv[lane] = power[kept[k + lane]];
                const Pack4 sp = ZORB_PACK(const Pack4, spv);
                if (lastSteps == 2) ZORB_PACK(Pack4, lastv) = sp * sp;
                else
                    for (int lane = 0; lane < 4; ++lane)
                        lastv[lane] = lastPowerAt(spv[lane], cosArc[kept[k + lane]], sinArc[kept[k + lane]]);
                double* pm[kMassCount];
                for (int m = 0; m < kMassCount; ++m)
                    pm[m] = arcPowers.data() + static_cast<std::size_t>(m) * arcRoom + k;
                ZORB_PACK(Pack4, pm[3]) = ZORB_PACK(const Pack4, lastv);
                ZORB_PACK(Pack4, pm[2]) = ZORB_PACK(const Pack4, pm[3]) * sp;
                ZORB_PACK(Pack4, pm[1]) = ZORB_PACK(const Pack4, pm[2]) * sp;
                ZORB_PACK(Pack4, pm[0]) = ZORB_PACK(const Pack4, pm[1]) * sp;
                // The cells' first corners on either column.
                std::int64_t* first = arcFirst.data() + k;
                std::int64_t* second = arcSecond.data() + k;
                std::int64_t* nearestNode = arcNearest.data() + k;
                {
                    const Long4 j0 = {j0v[0], j0v[1], j0v[2], j0v[3]};
                    const Long4 rowPack = j0 * static_cast<std::int64_t>(rowNodes);
                    const Long4 a = rowPack + __builtin_convertvector(i0, Long4);
                    const Long4 b = rowPack + __builtin_convertvector(i1, Long4);
                    ZORB_PACK(Longs, first) = a;
                    ZORB_PACK(Longs, second) = b;
                    const Long4 column = (nearestCorner & 1) != 0 ? b : a;
                    ZORB_PACK(Longs, nearestNode) =
                        (nearestCorner & 2) != 0 ? column + static_cast<std::int64_t>(rowNodes) : column;
                }
                // The weights at the moment mass indices, as the lanes'
                // mass packs hold them, in single precision.
                float* wmv = arcHighWeight.data() + k;
                float* wlv = arcLowWeight.data() + k;
                {
                    using Floats4 = float __attribute__((vector_size(16), aligned(4), may_alias));
                    const Pack4 high = lp.base[momentIndex] * ZORB_PACK(const Pack4, pm[momentIndex]);
                    const Pack4 low = lp.base[lowMomentIndex] * ZORB_PACK(const Pack4, pm[lowMomentIndex]);
                    ZORB_PACK(Floats4, wmv) = __builtin_convertvector(high, Floats4);
                    ZORB_PACK(Floats4, wlv) = __builtin_convertvector(low, Floats4);
                }
            }
            // The deposits in the arc's order.
            const double* power0 = arcPowers.data();
            const double* weight0 = arcCornerWeight.data();
            for (int k = 0; k < keptCount; ++k) {
                const std::size_t at = static_cast<std::size_t>(k);
                if (arcState[at] != 0) [[unlikely]] {
                    if (arcState[at] == 1) {
                        const int c = kept[k];
                        splitDeposit(cosArc[c], sinArc[c], horizontalArc[c]);
                    }
                    continue;
                }
                const Pack4 p = {power0[at], power0[arcRoom + at], power0[2 * arcRoom + at], power0[3 * arcRoom + at]};
                double mass[kMassCount];
                ZORB_PACK(Pack4, mass) = ZORB_PACK(const Pack4, lp.base) * p;
                const std::size_t a = static_cast<std::size_t>(arcFirst[at]), b = static_cast<std::size_t>(arcSecond[at]);
                const std::size_t corner[4] = {a, b, a + rowNodes, b + rowNodes};
                const double cw[4] = {weight0[at], weight0[arcRoom + at], weight0[2 * arcRoom + at],
                                      weight0[3 * arcRoom + at]};
                addCorners(mass, cw, corner, static_cast<std::size_t>(arcNearest[at]), arcHighWeight[at],
                           arcLowWeight[at]);
            }
        }
    }
}

// The same sums either way: no fused multiply-add is enabled, so each
// product and sum rounds as the baseline's; AVX2 only widens the adds.
// GCC contracts a * b + c wherever an FMA target is on (even for ISO
// C++), so neither this file nor the build may turn one on: the tables
// would then differ between processors.
__attribute__((target("avx2"))) void ResponseTable::depositPointsAvx2(const Deposit& d,
                                                                       const std::vector<PointRun>& runs,
                                                                       double* acc) const {
    depositPoints(d, runs, acc);
}

void ResponseTable::depositPointsBaseline(const Deposit& d, const std::vector<PointRun>& runs, double* acc) const {
    depositPoints(d, runs, acc);
}

void ResponseTable::depositChunk(const Deposit& d, const std::vector<PointRun>& runs, double* acc) const {
    if (hasAvx2()) depositPointsAvx2(d, runs, acc);
    else depositPointsBaseline(d, runs, acc);
}

[[gnu::always_inline]] inline std::optional<ResponseTable::Cell> ResponseTable::cellOf(double az, double el, int side,
                                                                                     bool clampInside) const {
    // No integer division: az lies in [0, 360], so one wrap serves.
    const double fb = az * inverseEdgeStep_;
    int b0 = static_cast<int>(fb);
    const double tb = fb - b0;
    if (b0 >= edgeNodes_) b0 -= edgeNodes_;
    const int b1 = b0 + 1 == edgeNodes_ ? 0 : b0 + 1;
    const std::size_t offset = static_cast<std::size_t>(side) * static_cast<std::size_t>(edgeNodes_);
    const double* lowDeg = lowEdgeDeg_.data() + offset;
    const double* highDeg = highEdgeDeg_.data() + offset;
    if (!(lowDeg[b0] <= highDeg[b0] && lowDeg[b1] <= highDeg[b1])) return std::nullopt;
    const double low = lowDeg[b0] + tb * (lowDeg[b1] - lowDeg[b0]);
    const double high = highDeg[b0] + tb * (highDeg[b1] - highDeg[b0]);
    if (clampInside) el = std::clamp(el, low, high);
    else if (el < low || el > high) return std::nullopt;
    Cell c;
    const double fa = az * inverseAzimuthStep_;
    c.i0 = static_cast<int>(fa);
    const double ta = fa - c.i0;
    if (c.i0 >= azimuthNodes_) c.i0 -= azimuthNodes_;
    c.i1 = c.i0 + 1 == azimuthNodes_ ? 0 : c.i0 + 1;
    const double u = high > low ? std::clamp((el - low) / (high - low), 0.0, 1.0) : 0.0;
    c.j0 = fractionStart_[static_cast<std::size_t>(std::min(static_cast<int>(u * fractionCells_), fractionCells_ - 1))];
    // At most one node lies inside a cell.
    c.j0 += c.j0 + 2 < elevationNodes_ && u >= nodeFraction_[static_cast<std::size_t>(c.j0 + 1)];
    const std::size_t j = static_cast<std::size_t>(c.j0);
    const double te = std::clamp((u - nodeFraction_[j]) * inverseFractionStep_[j], 0.0, 1.0);
    c.cw[0] = (1 - ta) * (1 - te);
    c.cw[1] = ta * (1 - te);
    c.cw[2] = (1 - ta) * te;
    c.cw[3] = ta * te;
    return c;
}

std::vector<double> ResponseTable::nodeSolidAngles(int threads) const {
    // Per fine azimuth, Int hat_j(x) cos(x) dx over the node's elevations
    // (radians), in closed form: (cos x_j - cos x_j-1) / w below the node,
    // (cos x_j - cos x_j+1) / w above it, -sin and +sin at the two ends;
    // summed over the fine azimuths under each node's azimuth hat.
    //
    // No node counts as smaller than the edge node of a column spanning
    // the whole elevation range: its first step is as fine as the layer
    // grid's circles resolve. A narrower column squeezes its nodes far
    // finer, and a node there would hold a stray part of one circle's
    // deposits on a sliver of sky: its weight is spread over the smallest
    // resolved cell instead (nothing lies beyond the edge).
    const int n = elevationNodes_;
    std::vector<double> omega(static_cast<std::size_t>(n) * static_cast<std::size_t>(azimuthNodes_) * 2, 0.0);
    std::vector<double> floor(omega.size(), 0.0);
    const double fineRad = edgeStepDeg_ * kDegToRad;
    const double halfFirstStepRad = 0.5 * nodeFraction_[1] * (90.0 - lowestElevationDeg_) * kDegToRad;
    // Each fine azimuth's integrals on their own (in parallel), then
    // added onto the nodes in a fixed order.
    const std::size_t columns = 2 * static_cast<std::size_t>(edgeNodes_);
    std::vector<double> integrals(columns * static_cast<std::size_t>(n), 0.0), least(integrals.size(), 0.0);
    std::vector<char> spans(columns, 0);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (std::ptrdiff_t column = 0; column < static_cast<std::ptrdiff_t>(columns); ++column) {
        const std::size_t e = static_cast<std::size_t>(column);
        const double low = lowEdgeDeg_[e], high = highEdgeDeg_[e];
        if (!(low <= high)) continue;
        const double spanRad = (high - low) * kDegToRad;
        if (!(spanRad > 1e-9)) continue;
        spans[e] = 1;
        // The neighbours of a node are the ends of its hat, so the
        // cosines at the nodes serve every integral.
        double* cosNode = least.data() + e * static_cast<std::size_t>(n);
        for (int j = 0; j < n; ++j)
            cosNode[j] = std::cos(low * kDegToRad + spanRad * nodeFraction_[static_cast<std::size_t>(j)]);
        double* integral = integrals.data() + e * static_cast<std::size_t>(n);
        for (int j = 0; j < n; ++j) {
            const std::size_t k = static_cast<std::size_t>(j);
            double sum = 0;
            if (j > 0)  // below the node
                sum += (cosNode[k] - cosNode[k - 1]) / (spanRad * (nodeFraction_[k] - nodeFraction_[k - 1]));
            else
                sum -= std::sin(low * kDegToRad);
            if (j < n - 1)  // above it
                sum += (cosNode[k] - cosNode[k + 1]) / (spanRad * (nodeFraction_[k + 1] - nodeFraction_[k]));
            else
                sum += std::sin(low * kDegToRad + spanRad);
            integral[k] = sum;
        }
        for (int j = 0; j < n; ++j) cosNode[j] *= halfFirstStepRad;
    }
    for (int side = 0; side < 2; ++side) {
        for (int b = 0; b < edgeNodes_; ++b) {
            const std::size_t e = static_cast<std::size_t>(side * edgeNodes_ + b);
            if (!spans[e]) continue;
            const int i = b / edgePerNode_, r = b % edgePerNode_;
            const double hatNear = 1.0 - static_cast<double>(r) / edgePerNode_, hatFar = 1.0 - hatNear;
            const int iFar = (i + 1) % azimuthNodes_;
            const double* integral = integrals.data() + e * static_cast<std::size_t>(n);
            const double* smallest = least.data() + e * static_cast<std::size_t>(n);
            for (int j = 0; j < n; ++j) {
                const std::size_t k = static_cast<std::size_t>(j);
                const std::size_t row = static_cast<std::size_t>(j) * static_cast<std::size_t>(azimuthNodes_);
                const std::size_t near = (row + static_cast<std::size_t>(i)) * 2 + static_cast<std::size_t>(side);
                const std::size_t far = (row + static_cast<std::size_t>(iFar)) * 2 + static_cast<std::size_t>(side);
                omega[near] += hatNear * fineRad * integral[k];
                floor[near] += hatNear * fineRad * smallest[k];
                if (hatFar > 0) {
                    omega[far] += hatFar * fineRad * integral[k];
                    floor[far] += hatFar * fineRad * smallest[k];
                }
            }
        }
    }
    for (std::size_t k = 0; k < omega.size(); ++k) omega[k] = std::max(omega[k], floor[k]);
    return omega;
}

[[gnu::always_inline]] inline std::optional<ResponseTable::Angles> ResponseTable::anglesOf(const Vec3& d) const {
    if (empty_ || !std::isfinite(d.x + d.y + d.z)) return std::nullopt;
    Angles a;
    a.el = fastAtan2(d.z, std::sqrt(d.x * d.x + d.y * d.y)) * kRadToDeg;
    if (a.el < lowestElevationDeg_) return std::nullopt;
    a.az = fastAtan2(-d.y, d.x) * kRadToDeg;
    if (a.az < 0) a.az += 360.0;
    return a;
}

ResponseTable::MassBracket ResponseTable::massBracket(double massIndex) const {
    // Log-linear between the bracketing mass indices, extrapolated by at
    // most one interval beyond the ends.
    MassBracket b{0, 0.0};
    while (b.m0 + 2 < massCount_ && massIndex > massIndices_[static_cast<std::size_t>(b.m0 + 1)]) ++b.m0;
    const double s0 = massIndices_[static_cast<std::size_t>(b.m0)];
    const double s1 = massIndices_[static_cast<std::size_t>(b.m0 + 1)];
    b.ts = std::clamp((massIndex - s0) / (s1 - s0), -1.0, 2.0);
    return b;
}

bool ResponseTable::sideValues(const Angles& a, int side, double* v, int count) const {
    const std::optional<Cell> c = cellOf(a.az, a.el, side, false);
    if (!c) {
        std::fill(v, v + count, 0.0);
        return false;
    }
    const float *c0 = node(c->i0, c->j0, side), *c1 = node(c->i1, c->j0, side);
    const float *c2 = node(c->i0, c->j0 + 1, side), *c3 = node(c->i1, c->j0 + 1, side);
    const double w0 = c->cw[0], w1 = c->cw[1], w2 = c->cw[2], w3 = c->cw[3];
    // The corners in turn, as a sum from zero would add them.
#pragma omp simd
    for (int j = 0; j < count; ++j) v[j] = ((w0 * c0[j] + w1 * c1[j]) + w2 * c2[j]) + w3 * c3[j];
    return true;
}

[[gnu::always_inline]] inline double ResponseTable::weightBetween(double w0, double w1, double ts) {
    // On a node (the sporadic s is one) no logarithm is needed.
    if (ts == 0) return std::max(0.0, w0);
    if (ts == 1) return std::max(0.0, w1);
    if (w0 > 0 && w1 > 0) return std::exp((1 - ts) * std::log(w0) + ts * std::log(w1));
    const double t = std::clamp(ts, 0.0, 1.0);
    return std::max(0.0, (1 - t) * w0 + t * w1);
}

ResponseTable::MassReading ResponseTable::readingFor(double massIndex) const {
    const MassBracket mb = massBracket(massIndex);
    MassReading m;
    m.m0 = mb.m0;
    m.ts = mb.ts;
    // The pointing between the two moment mass indices: 1 at the moment
    // one (the sporadic s), where the low moments are not read.
    const double sLow = massIndices_[static_cast<std::size_t>(lowMomentIndex_)];
    const double sHigh = massIndices_[static_cast<std::size_t>(momentIndex_)];
    m.pointingShare = std::clamp((massIndex - sLow) / (sHigh - sLow), -0.5, 1.5);
    m.count = !pointing_ ? kMassCount : m.pointingShare == 1 ? kHighValues : kValues;
    return m;
}

std::array<SideSums, 2> ResponseTable::sumsAt(const Vec3& d, double massIndex) const {
    return sumsAt(d, readingFor(massIndex));
}

// fastAtan2 on four lanes: the same values.
[[gnu::always_inline]] inline void fastAtan2Pack(const double* yIn, const double* xIn, double* out) {
    const Pack4 y = ZORB_PACK(const Pack4, yIn), x = ZORB_PACK(const Pack4, xIn);
    const Long4 magnitude = Long4{} + std::numeric_limits<std::int64_t>::max();  // all but the sign bit
    const Pack4 ax = reinterpret_cast<Pack4>(reinterpret_cast<Long4>(x) & magnitude);
    const Pack4 ay = reinterpret_cast<Pack4>(reinterpret_cast<Long4>(y) & magnitude);
    atan2Folded(y, x, ax, ay, ZORB_PACK(Pack4, out));
}

[[gnu::always_inline]] inline void ResponseTable::sideSums(const Cell& c, int side, const MassReading& reading,
                                                          SideSums& out) const {
    const double u = reading.pointingShare;
    const int count = reading.count;
    const std::size_t row0 = static_cast<std::size_t>(c.j0) * static_cast<std::size_t>(azimuthNodes_);
    const std::size_t row1 = row0 + static_cast<std::size_t>(azimuthNodes_);
    const std::size_t s = static_cast<std::size_t>(side);
    const std::size_t i0 = static_cast<std::size_t>(c.i0), i1 = static_cast<std::size_t>(c.i1);
    const std::size_t corner[4] = {(row0 + i0) * 2 + s, (row0 + i1) * 2 + s, (row1 + i0) * 2 + s,
                                   (row1 + i1) * 2 + s};
    const float* cw[4];
    for (int k = 0; k < 4; ++k) cw[k] = data_.data() + corner[k] * kMassCount;
    const double w0 = c.cw[0], w1 = c.cw[1], w2 = c.cw[2], w3 = c.cw[3];
    double v[kMassCount];
    for (int j = 0; j < kMassCount; ++j) v[j] = ((w0 * cw[0][j] + w1 * cw[1][j]) + w2 * cw[2][j]) + w3 * cw[3][j];
    const double w = weightBetween(v[reading.m0], v[reading.m0 + 1], reading.ts);
    const double wm = v[momentIndex_];
    if (!(wm > 0 && w > 0)) return;
    out.weightM2 = w;
    if (!pointing_) return;
    // The means of the corners that hold trails, by their bilinear
    // weights alone: weighting them by the weights too would pull a
    // look-up towards the stronger corner, which near an edge lies a
    // node further in, where the pointing differs.
    double share[4], shares = 0;
    for (int k = 0; k < 4; ++k) {
        share[k] = cw[k][momentIndex_] > 0 ? c.cw[k] : 0.0;
        shares += share[k];
    }
    const double inverse = 1.0 / shares;  // wm > 0: some corner holds trails
    // In single precision: four terms of 16-bit values lose nothing a
    // heading shows. Eight and four lanes at a time, each lane a product
    // and a sum per corner, whatever width the processor gives them.
    static_assert(2 * kPointing == 12, "a pack of eight and one of four");
    using Float8 = float __attribute__((vector_size(32)));
    using Float4 = float __attribute__((vector_size(16)));
    using Short8 = std::int16_t __attribute__((vector_size(16), aligned(2), may_alias));
    using Short4 = std::int16_t __attribute__((vector_size(8), aligned(2), may_alias));
    Float8 first = {};
    Float4 rest = {};
    float tau = 0;
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
        const NodeMeans& m = means_[corner[k]];
        const float f = static_cast<float>(share[k] * inverse);
        tau += f * m.tau;
        first += f * __builtin_convertvector(*reinterpret_cast<const Short8*>(m.pointing), Float8);
        rest += f * __builtin_convertvector(*reinterpret_cast<const Short4*>(m.pointing + 8), Float4);
    }
    float mean[2 * kPointing];
    std::memcpy(mean, &first, sizeof first);
    std::memcpy(mean + 8, &rest, sizeof rest);
    static constexpr double kScale[kPointing] = {1 / kUnitScale, 1 / kUnitScale, 1 / kDegreeScale,
                                                 1 / kUnitScale, 1 / kUnitScale, 1 / kDegreeScale};
    double* means = out.means;
    if (count == kHighValues) {
#pragma GCC unroll 6
        for (int j = 0; j < kPointing; ++j) means[j] = mean[j] * kScale[j];
    } else {
        const double low = 1.0 - u;
#pragma GCC unroll 6
        for (int j = 0; j < kPointing; ++j) {
            const double high = mean[j] * kScale[j];
            means[j] = high + low * (mean[kPointing + j] * kScale[j] - high);
        }
    }
    means[kPointing] = tau;
}

std::array<SideSums, 2> ResponseTable::sumsAt(const Vec3& d, const MassReading& reading) const {
    std::array<SideSums, 2> r;  // zeroed below, without a call to memset
    for (SideSums& side : r) {
        side.weightM2 = 0;
#pragma GCC unroll 7
        for (double& m : side.means) m = 0;
    }
    const std::optional<Angles> a = anglesOf(d);
    if (!a) return r;
    for (int side = 0; side < 2; ++side) {
        const std::optional<Cell> c = cellOf(a->az, a->el, side, false);
        if (c) sideSums(*c, side, reading, r[static_cast<std::size_t>(side)]);
    }
    return r;
}

void ResponseTable::sumsAtMany(const Vec3* d, std::size_t n, const MassReading& reading,
                               std::array<SideSums, 2>* out) const {
#if defined(__x86_64__)
    if (hasAvx2()) {
        sumsAtManyAvx2(d, n, reading, out);
        return;
    }
#endif
    for (std::size_t k = 0; k < n; ++k) out[k] = sumsAt(d[k], reading);
}

// Four lanes are two instructions' work without AVX2, and its masks more.
__attribute__((target("avx2"))) void ResponseTable::sumsAtManyAvx2(const Vec3* d, std::size_t n,
                                                                    const MassReading& reading,
                                                                    std::array<SideSums, 2>* out) const {
    for (std::size_t k = 0; k < n; ++k)
        for (SideSums& side : out[k]) {
            side.weightM2 = 0;
#pragma GCC unroll 7
            for (double& m : side.means) m = 0;
        }
    if (empty_) return;
    const Pack4 zero = {0.0, 0.0, 0.0, 0.0}, one = zero + 1.0;
    for (std::size_t k = 0; k < n; k += 4) {
        // anglesOf's steps, a short last pack filled with its last direction.
        const std::size_t lanes = std::min<std::size_t>(4, n - k);
        double xv[4], yv[4], zv[4], hv[4];
        for (std::size_t lane = 0; lane < 4; ++lane) {
            const Vec3& v = d[k + std::min(lane, lanes - 1)];
            xv[lane] = v.x, yv[lane] = v.y, zv[lane] = v.z;
        }
        const Pack4 x = ZORB_PACK(const Pack4, xv), y = ZORB_PACK(const Pack4, yv), z = ZORB_PACK(const Pack4, zv);
        const Pack4 sum = (x + y) + z;
        ZORB_PACK(Pack4, hv) = x * x + y * y;
        for (double& h : hv) h = std::sqrt(h);
        double elv[4], turnedv[4], minusY[4];
        ZORB_PACK(Pack4, minusY) = -y;
        fastAtan2Pack(zv, hv, elv);
        fastAtan2Pack(minusY, xv, turnedv);
        const Pack4 el = ZORB_PACK(const Pack4, elv) * kRadToDeg;
        const Pack4 turned = ZORB_PACK(const Pack4, turnedv) * kRadToDeg;
        // A lane outside the table reads zero; its azimuth is set to 0 so
        // that its indices stay in bounds.
        const Long4 valid = ((sum - sum) == 0.0) & (el >= lowestElevationDeg_);
        const Pack4 az = valid ? (turned < 0.0 ? turned + 360.0 : turned) : zero;
        // cellOf's steps: the azimuth's are the same on both sides.
        AzimuthSteps steps;
        azimuthSteps(az, inverseEdgeStep_, edgeNodes_, inverseAzimuthStep_, azimuthNodes_, steps);
        const Pack4 ta = steps.ta;
        const Int4 i0 = steps.i0, i1 = steps.i1;
        for (int side = 0; side < 2; ++side) {
            const std::size_t offset = static_cast<std::size_t>(side) * static_cast<std::size_t>(edgeNodes_);
            Pack4 low, high;
            Long4 bins;
            edgesAt(lowEdgeDeg_.data() + offset, highEdgeDeg_.data() + offset, steps, low, high, bins);
            std::int64_t inside[4];
            ZORB_PACK(Long4, inside) = valid & bins & (el >= low) & (el <= high);
            // std::clamp's steps: the lower bound, then the upper.
            const Pack4 q = (el - low) / (high - low);
            const Pack4 qRaised = q < 0.0 ? zero : q;
            const Pack4 qClamped = 1.0 < qRaised ? one : qRaised;
            double u[4];
            ZORB_PACK(Pack4, u) = high > low ? qClamped : zero;
            for (std::size_t lane = 0; lane < lanes; ++lane) {
                if (!inside[lane]) continue;
                Cell c;
                c.i0 = i0[lane];
                c.i1 = i1[lane];
                c.j0 = fractionStart_[static_cast<std::size_t>(
                    std::min(static_cast<int>(u[lane] * fractionCells_), fractionCells_ - 1))];
                c.j0 += c.j0 + 2 < elevationNodes_ && u[lane] >= nodeFraction_[static_cast<std::size_t>(c.j0 + 1)];
                const std::size_t j = static_cast<std::size_t>(c.j0);
                const double te = std::clamp((u[lane] - nodeFraction_[j]) * inverseFractionStep_[j], 0.0, 1.0);
                c.cw[0] = (1 - ta[lane]) * (1 - te);
                c.cw[1] = ta[lane] * (1 - te);
                c.cw[2] = (1 - ta[lane]) * te;
                c.cw[3] = ta[lane] * te;
                sideSums(c, side, reading, out[k + lane][static_cast<std::size_t>(side)]);
            }
        }
    }
}

double ResponseTable::totalAt(const Vec3& d, double massIndex) const { return totalAt(d, readingFor(massIndex)); }

double ResponseTable::totalAt(const Vec3& d, const MassReading& reading) const {
    const std::array<SideSums, 2> r = sumsAt(d, reading);
    return r[0].weightM2 + r[1].weightM2;
}

Response ResponseTable::at(const Vec3& d, double massIndex) const {
    Response r;
    const std::array<SideSums, 2> sums = sumsAt(d, massIndex);
    for (int side = 0; side < 2; ++side) {
        const SideSums& in = sums[static_cast<std::size_t>(side)];
        if (in.weightM2 <= 0) continue;
        SideResponse& out = r.side[static_cast<std::size_t>(side)];
        out.weightM2 = in.weightM2;
        out.fromOwn.azimuthDeg = std::fmod(std::atan2(in.means[1], in.means[0]) * kRadToDeg + 360.0, 360.0);
        out.fromOwn.elevationDeg = in.means[2];
        out.fromPartner.azimuthDeg = std::fmod(std::atan2(in.means[4], in.means[3]) * kRadToDeg + 360.0, 360.0);
        out.fromPartner.elevationDeg = in.means[5];
        out.pingLengthS = in.means[6];
    }
    return r;
}

double ResponseTable::bestTotalM2(double massIndex) const {
    if (empty_) return 0;
    int m0 = 0;
    while (m0 + 2 < massCount_ && massIndex > massIndices_[static_cast<std::size_t>(m0 + 1)]) ++m0;
    const double s0 = massIndices_[static_cast<std::size_t>(m0)], s1 = massIndices_[static_cast<std::size_t>(m0 + 1)];
    const double ts = std::clamp((massIndex - s0) / (s1 - s0), -1.0, 2.0);
    const double w0 = best_[static_cast<std::size_t>(m0)], w1 = best_[static_cast<std::size_t>(m0 + 1)];
    return w0 > 0 && w1 > 0
               ? std::exp((1 - ts) * logBest_[static_cast<std::size_t>(m0)] + ts * logBest_[static_cast<std::size_t>(m0 + 1)])
               : 0.0;
}

Response directResponse(const Path& path, const Layer& layer, const Radio& radio, const Vec3& radiantEcef,
                        double massIndex, double lineStepKm) {
    const Vec3 s = unit(radiantEcef);
    const Vec3 helper = std::abs(s.z) < 0.9 ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
    const Vec3 a = unit(cross(s, helper)), b = cross(s, a);
    const Vec3 origin = ecefOf(path.midpoint.latitudeDeg, path.midpoint.longitudeDeg, layer.heightKm * 1000.0);
    // Lines out to 1500 km from the midpoint each way reach past the farthest
    // point both stations of a single hop see; heights outside 0 to 200 km
    // lie far beyond the layer's Gaussian.
    constexpr double kHalfWidthM = 1500e3, kHighestKm = 200.0;
    // A first pass on lines ten times as far apart, its angles relaxed by
    // a degree or twice what such a spacing turns the vertical by, marks
    // where the fine lines can count; each fine line is then tried within
    // one coarse spacing of a mark.
    constexpr int kCoarse = 10;
    const double d = lineStepKm * 1000.0;
    const double coarseSlackDeg = std::max(1.0, 2.0 * kCoarse * d / constant::kMeanEarthRadiusM * kRadToDeg);
    const int n = static_cast<int>(std::ceil(kHalfWidthM / d));
    const int nc = n / kCoarse + 1;
    const int width = 2 * nc + 1;

    // Per side: w, then w times (cos az, sin az, el) from each station.
    struct Sums {
        double v[2][7] = {};
    };
    // relaxed: the coarse pass's slack on every angle; out null: only
    // whether the line would count.
    const auto lineAt = [&](double x, double y, bool relaxed, Sums* out) {
        const auto p = specularPoint(path.own.ecefM, path.partner.ecefM, origin + a * x + b * y, s);
        if (!p) return false;
        Vec3 up;
        const double hKm = heightAboveEllipsoidM(*p, &up) / 1000.0;
        if (hKm < 0 || hKm > kHighestKm) return false;
        const double slack = relaxed ? coarseSlackDeg : 0.0;
        if (relaxed ? dot(s, up) <= -std::sin(slack * kDegToRad) : dot(s, up) <= 0) return false;
        const Pointing own = pointingTo(path.own, *p), partner = pointingTo(path.partner, *p);
        if (own.elevationDeg < path.own.minElevationDeg - slack ||
            partner.elevationDeg < path.partner.minElevationDeg - slack)
            return false;
        if (!out) return true;
        const ScatterGeometry g = scatterGeometry(path.own.ecefM, path.partner.ecefM, *p, s);
        const double dh = (hKm - layer.heightKm) / layer.sigmaKm;
        const double w = countWeight(powerFactor(radio, g, hKm), massIndex) * std::exp(-0.5 * dh * dh) * d * d;
        double* v = out->v[dot(*p, path.greatCircleNormal) > 0 ? kSideA : kSideB];
        v[0] += w;
        v[1] += w * std::cos(own.azimuthDeg * kDegToRad);
        v[2] += w * std::sin(own.azimuthDeg * kDegToRad);
        v[3] += w * own.elevationDeg;
        v[4] += w * std::cos(partner.azimuthDeg * kDegToRad);
        v[5] += w * std::sin(partner.azimuthDeg * kDegToRad);
        v[6] += w * partner.elevationDeg;
        return true;
    };
    std::vector<char> mark(static_cast<std::size_t>(width) * static_cast<std::size_t>(width), 0);
    for (int i = -nc; i <= nc; ++i)
        for (int j = -nc; j <= nc; ++j)
            mark[static_cast<std::size_t>((i + nc) * width + j + nc)] =
                lineAt(i * kCoarse * d, j * kCoarse * d, true, nullptr);
    const auto near = [&](int i, int j) {
        // The coarse nodes around fine line (i, j).
        const int ci = static_cast<int>(std::floor(static_cast<double>(i) / kCoarse));
        const int cj = static_cast<int>(std::floor(static_cast<double>(j) / kCoarse));
        for (int x = ci - 1; x <= ci + 2; ++x)
            for (int y = cj - 1; y <= cj + 2; ++y)
                if (x >= -nc && x <= nc && y >= -nc && y <= nc && mark[static_cast<std::size_t>((x + nc) * width + y + nc)])
                    return true;
        return false;
    };
    // One partial sum per row, added in row order: the same for any
    // number of threads.
    std::vector<Sums> rows(static_cast<std::size_t>(2 * n + 1));
#pragma omp parallel for schedule(dynamic, 4)
    for (int i = -n; i <= n; ++i)
        for (int j = -n; j <= n; ++j)
            if (near(i, j)) lineAt(i * d, j * d, false, &rows[static_cast<std::size_t>(i + n)]);
    Sums sum;
    for (const Sums& r : rows)
        for (int side = 0; side < 2; ++side)
            for (int k = 0; k < 7; ++k) sum.v[side][k] += r.v[side][k];

    Response out;
    for (int side = 0; side < 2; ++side) {
        const double* v = sum.v[side];
        if (!(v[0] > 0)) continue;
        SideResponse& r = out.side[static_cast<std::size_t>(side)];
        r.weightM2 = v[0];
        r.fromOwn = {std::fmod(std::atan2(v[2], v[1]) * kRadToDeg + 360.0, 360.0), v[3] / v[0]};
        r.fromPartner = {std::fmod(std::atan2(v[5], v[4]) * kRadToDeg + 360.0, 360.0), v[6] / v[0]};
    }
    return out;
}

std::array<double, 2> directResponseM2(const Path& path, const Layer& layer, const Radio& radio,
                                       const Vec3& radiantEcef, double massIndex, double lineStepKm) {
    const Response r = directResponse(path, layer, radio, radiantEcef, massIndex, lineStepKm);
    return {r.side[0].weightM2, r.side[1].weightM2};
}

}  // namespace zorb::forecast
