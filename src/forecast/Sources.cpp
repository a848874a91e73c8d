// The meteor sources at an instant: each active shower's strength and
// radiant from the modern table, and the six sporadic sources sampled over
// their widths.
#include "forecast/Sources.hpp"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "forecast/Assumptions.hpp"
#include "forecast/Constants.hpp"

namespace zorb::forecast {

namespace {

namespace as = assumption;

// The table's per-day drift turned into per degree (showers-modern
// README: "How to apply the numbers").
constexpr double kSunRateDegPerDay = constant::kSunMeanMotionDegPerDay;

// Speed against which the sporadic speed weighting is taken, km/s (the
// helion and antihelion sources', so their flux weights stand as given).
constexpr double kSporadicReferenceSpeedKmS = 30.0;

/*
 * The six sporadic sources in sun-centred ecliptic coordinates.
 *
 * Positions (lambda - lambda_sun, beta) and flux weights: Fentzke & Janches
 * 2006 (JGR 111, A07313) as implemented in the public SuperDARN meteor-wind
 * scripts (physics notes, section 2): apex 270/+-15, helion 350/0,
 * antihelion 190/0 (IMO: the antihelion area lies ~12 deg east of the
 * antisolar point), toroidal 270/+-60; weights 0.21, 0.7, 0.21.
 * Speeds: approximate mean speeds of the radar sporadic sources (apex about
 * 55, helion and antihelion about 30, toroidal about 35 km/s; Jones & Brown
 * 1993, MNRAS 265:524; Campbell-Brown 2008, Icarus 196:144), used only for
 * the radio speed weighting (see the assumptions).
 */
struct SporadicSource {
    std::string_view code;
    std::string_view name;
    double sunCentredLongitudeDeg;
    double eclipticLatitudeDeg;
    double fluxWeight;
    double speedKmS;
    double widthDeg;
};

constexpr std::array<SporadicSource, 6> kSporadic = {{
    {"NAP", "North apex", 270.0, 15.0, 0.21, 55.0, as::kApexWidthDeg},
    {"SAP", "South apex", 270.0, -15.0, 0.21, 55.0, as::kApexWidthDeg},
    {"HEL", "Helion", 350.0, 0.0, 0.7, 30.0, as::kHelionWidthDeg},
    {"ANT", "Antihelion", 190.0, 0.0, 0.7, 30.0, as::kHelionWidthDeg},
    {"NTS", "North toroidal", 270.0, 60.0, 0.21, 35.0, as::kToroidalWidthDeg},
    {"STS", "South toroidal", 270.0, -60.0, 0.21, 35.0, as::kToroidalWidthDeg},
}};

// Radio weight of a sporadic source: flux weight times the speed factor.
double radioWeight(const SporadicSource& s) {
    return s.fluxWeight *
           std::pow(s.speedKmS / kSporadicReferenceSpeedKmS, as::kSporadicSpeedExponent);
}

/*
 * Fixed sample pattern of a circular Gaussian of standard deviation sigma:
 * the centre, 8 points at 1 sigma and 8 at 2 sigma (turned by 22.5 deg).
 * Each ring carries the Rayleigh probability of its annulus, 0..0.5 sigma,
 * 0.5..1.5 sigma and beyond 1.5 sigma, so the 17 shares add up to 1.
 */
struct PatternPoint {
    double radiusSigmas, bearingDeg, share;
};
constexpr std::size_t kPatternPoints = 17;
std::array<PatternPoint, kPatternPoints> gaussianPattern() {
    const double inner = 1.0 - std::exp(-0.125);             // r < 0.5 sigma
    const double middle = std::exp(-0.125) - std::exp(-1.125);  // 0.5 .. 1.5 sigma
    const double outer = std::exp(-1.125);                   // r > 1.5 sigma
    std::array<PatternPoint, kPatternPoints> p{};
    p[0] = {0.0, 0.0, inner};
    for (int i = 0; i < 8; ++i) {
        p[1 + i] = {1.0, 45.0 * i, middle / 8.0};
        p[9 + i] = {2.0, 45.0 * i + 22.5, outer / 8.0};
    }
    return p;
}

// Mean ecliptic and equinox of J2000 to J2000 equatorial (ICRS): the
// transpose of eraEcm06 at J2000.0 (IAU 2006 obliquity, frame bias).
const Mat3& eclipticToEquatorial() {
    static const Mat3 m = [] {
        double r[3][3];
        eraEcm06(ERFA_DJ00, 0.0, r);
        Mat3 t;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) t.m[i][j] = r[j][i];
        return t;
    }();
    return m;
}

// Sine and cosine of an angle in degrees.
struct SineCosine {
    double sin, cos;
};
SineCosine sineCosine(double deg) {
    const double a = deg * ERFA_DD2R;
    return {std::sin(a), std::cos(a)};
}

#if defined(__x86_64__)
bool hasAvx() {
    static const bool avx = __builtin_cpu_supports("avx");
    return avx;
}

// The first 4 * quads samples' directions (J2000 equatorial) into x, y, z,
// four at a time: each lane the scalar loop's operations in its order
// (AVX has no fused multiply-add), so the same values as two at a time.
// Written out, as a lambda would not take the target.
[[gnu::target("avx")]] void sporadicQuadsAvx(const double* oc, const double* oe, const double* on, std::size_t quads,
                                             const Vec3& centre, const Vec3& east, const Vec3& north, const Mat3& m,
                                             double* x, double* y, double* z) {
    const __m256d cx = _mm256_set1_pd(centre.x), cy = _mm256_set1_pd(centre.y), cz = _mm256_set1_pd(centre.z);
    const __m256d ex = _mm256_set1_pd(east.x), ey = _mm256_set1_pd(east.y), ez = _mm256_set1_pd(east.z);
    const __m256d nx = _mm256_set1_pd(north.x), ny = _mm256_set1_pd(north.y), nz = _mm256_set1_pd(north.z);
    const __m256d m00 = _mm256_set1_pd(m.m[0][0]), m01 = _mm256_set1_pd(m.m[0][1]), m02 = _mm256_set1_pd(m.m[0][2]);
    const __m256d m10 = _mm256_set1_pd(m.m[1][0]), m11 = _mm256_set1_pd(m.m[1][1]), m12 = _mm256_set1_pd(m.m[1][2]);
    const __m256d m20 = _mm256_set1_pd(m.m[2][0]), m21 = _mm256_set1_pd(m.m[2][1]), m22 = _mm256_set1_pd(m.m[2][2]);
    const __m256d one = _mm256_set1_pd(1.0);
    for (std::size_t k = 0; k < 4 * quads; k += 4) {
        const __m256d c = _mm256_loadu_pd(oc + k), e = _mm256_loadu_pd(oe + k), n = _mm256_loadu_pd(on + k);
        const __m256d dx = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(cx, c), _mm256_mul_pd(ex, e)), _mm256_mul_pd(nx, n));
        const __m256d dy = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(cy, c), _mm256_mul_pd(ey, e)), _mm256_mul_pd(ny, n));
        const __m256d dz = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(cz, c), _mm256_mul_pd(ez, e)), _mm256_mul_pd(nz, n));
        const __m256d squares =
            _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)), _mm256_mul_pd(dz, dz));
        const __m256d inverse = _mm256_div_pd(one, _mm256_sqrt_pd(squares));
        const __m256d ux = _mm256_mul_pd(dx, inverse), uy = _mm256_mul_pd(dy, inverse), uz = _mm256_mul_pd(dz, inverse);
        _mm256_storeu_pd(x + k, _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(m00, ux), _mm256_mul_pd(m01, uy)),
                                              _mm256_mul_pd(m02, uz)));
        _mm256_storeu_pd(y + k, _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(m10, ux), _mm256_mul_pd(m11, uy)),
                                              _mm256_mul_pd(m12, uz)));
        _mm256_storeu_pd(z + k, _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(m20, ux), _mm256_mul_pd(m21, uy)),
                                              _mm256_mul_pd(m22, uz)));
    }
}
#endif

// Samples of one sporadic source, J2000 equatorial, from the sine and
// cosine of its ecliptic longitude at the instant.
void sporadicSamples(const SporadicSource& s, SineCosine longitude, RadiantSamples& out) {
    static const std::array<PatternPoint, kPatternPoints> pattern = gaussianPattern();
    static_assert(kPatternPoints <= RadiantSamples::kCapacity);
    const std::size_t source = static_cast<std::size_t>(&s - kSporadic.data());
    // The pattern's offsets from the centre depend on the source alone:
    // cos r, sin r cos b, sin r sin b, worked out once, each in an array
    // of its own so that two samples can be worked out side by side; so
    // does the centre's latitude.
    struct Offsets {
        std::array<double, kPatternPoints> centre, east, north;
    };
    static const auto offsets = [] {
        std::array<Offsets, kSporadic.size()> o{};
        for (std::size_t i = 0; i < kSporadic.size(); ++i)
            for (std::size_t k = 0; k < pattern.size(); ++k) {
                const double r = pattern[k].radiusSigmas * kSporadic[i].widthDeg * ERFA_DD2R;
                const double b = pattern[k].bearingDeg * ERFA_DD2R;
                o[i].centre[k] = std::cos(r);
                o[i].east[k] = std::sin(r) * std::cos(b);
                o[i].north[k] = std::sin(r) * std::sin(b);
            }
        return o;
    }();
    static const auto latitudes = [] {
        std::array<SineCosine, kSporadic.size()> b{};
        for (std::size_t i = 0; i < kSporadic.size(); ++i) b[i] = sineCosine(kSporadic[i].eclipticLatitudeDeg);
        return b;
    }();
    const Offsets& offset = offsets[source];
    const Mat3& m = eclipticToEquatorial();
    // The centre (J2000 ecliptic) and its local east (increasing
    // longitude) and north.
    const SineCosine& b = latitudes[source];
    const Vec3 centre{b.cos * longitude.cos, b.cos * longitude.sin, b.sin};
    const Vec3 east{-longitude.sin, longitude.cos, 0.0};
    const Vec3 north = cross(centre, east);
    std::size_t k = 0;
#if defined(__x86_64__)
    if (hasAvx()) {
        double x[kPatternPoints], y[kPatternPoints], z[kPatternPoints];
        const std::size_t quads = pattern.size() / 4;
        sporadicQuadsAvx(offset.centre.data(), offset.east.data(), offset.north.data(), quads, centre, east, north, m,
                         x, y, z);
        for (; k < 4 * quads; ++k) out.push_back({{x[k], y[k], z[k]}, pattern[k].share});
    }
#endif
#if defined(__SSE2__)
    // Two samples at a time (those left), each lane the scalar loop's operations in
    // its order (no fused multiply-add): the same values.
    const auto splat = [](double v) { return _mm_set1_pd(v); };
    const __m128d cx = splat(centre.x), cy = splat(centre.y), cz = splat(centre.z);
    const __m128d ex = splat(east.x), ey = splat(east.y), ez = splat(east.z);
    const __m128d nx = splat(north.x), ny = splat(north.y), nz = splat(north.z);
    // The matrix's rows splat before the loop: the samples' stores might
    // alias it, so the compiler would load them again for every pair.
    const __m128d m00 = splat(m.m[0][0]), m01 = splat(m.m[0][1]), m02 = splat(m.m[0][2]);
    const __m128d m10 = splat(m.m[1][0]), m11 = splat(m.m[1][1]), m12 = splat(m.m[1][2]);
    const __m128d m20 = splat(m.m[2][0]), m21 = splat(m.m[2][1]), m22 = splat(m.m[2][2]);
    for (; k + 2 <= pattern.size(); k += 2) {
        const __m128d oc = _mm_loadu_pd(&offset.centre[k]), oe = _mm_loadu_pd(&offset.east[k]),
                      on = _mm_loadu_pd(&offset.north[k]);
        const auto along = [&](__m128d c, __m128d e, __m128d n) {
            return _mm_add_pd(_mm_add_pd(_mm_mul_pd(c, oc), _mm_mul_pd(e, oe)), _mm_mul_pd(n, on));
        };
        const __m128d dx = along(cx, ex, nx), dy = along(cy, ey, ny), dz = along(cz, ez, nz);
        const __m128d squares =
            _mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)), _mm_mul_pd(dz, dz));
        const __m128d inverse = _mm_div_pd(splat(1.0), _mm_sqrt_pd(squares));
        const __m128d ux = _mm_mul_pd(dx, inverse), uy = _mm_mul_pd(dy, inverse), uz = _mm_mul_pd(dz, inverse);
        const auto row = [&](__m128d r0, __m128d r1, __m128d r2) {
            return _mm_add_pd(_mm_add_pd(_mm_mul_pd(r0, ux), _mm_mul_pd(r1, uy)), _mm_mul_pd(r2, uz));
        };
        double x[2], y[2], z[2];
        _mm_storeu_pd(x, row(m00, m01, m02));
        _mm_storeu_pd(y, row(m10, m11, m12));
        _mm_storeu_pd(z, row(m20, m21, m22));
        out.push_back({{x[0], y[0], z[0]}, pattern[k].share});
        out.push_back({{x[1], y[1], z[1]}, pattern[k + 1].share});
    }
#endif
    for (; k < pattern.size(); ++k) {
        const Vec3 d = centre * offset.centre[k] + east * offset.east[k] + north * offset.north[k];
        out.push_back({m * unit(d), pattern[k].share});
    }
}

using constant::wrap180Deg;
using constant::wrap360Deg;

// wrap180Deg and wrap360Deg, whose fmod returns an angle within one turn
// either way unchanged: skipped there, as a step's angles all are.
double wrap180DegNear(double d) {
    if (!(std::fabs(d) < 360.0)) return wrap180Deg(d);
    if (d > 180.0) d -= 360.0;
    if (d <= -180.0) d += 360.0;
    return d;
}
double wrap360DegNear(double d) {
    if (!(std::fabs(d) < 360.0)) return wrap360Deg(d);
    return d < 0 ? d + 360.0 : d;
}

// Activity window of a shower in solar longitude: start of its first day,
// end of its last (the table's dates in the reference year).
struct Window {
    double startDeg, lengthDeg;
};
Window windowOf(const ShowerEntry& e) {
    const int y = as::kWindowReferenceYear;
    const double start = solarLongitudeJ2000Deg(instantFromUtc(y, e.startMonth, e.startDay));
    const double end =
        solarLongitudeJ2000Deg(addMinutes(instantFromUtc(y, e.endMonth, e.endDay), 1440.0));
    return {start, wrap360Deg(end - start)};
}

// ZHR at dLambda = lambda - lambda_max (deg): B+ before the maximum, B- after.
double profile(double peakZhr, double bPlus, double bMinus, double dLambdaDeg) {
    // 10^(-0) is exactly 1: the peak itself needs no power.
    if (dLambdaDeg == 0) return peakZhr;
    const double b = dLambdaDeg < 0 ? bPlus : bMinus;
    return peakZhr * std::pow(10.0, -b * std::fabs(dLambdaDeg));
}

double orDefault(double v, double fallback) { return std::isnan(v) ? fallback : v; }

// What a step needs of a table row that does not change with the date,
// worked out once: its window, and the defaults in place of what the
// table does not give.
struct PreparedShower {
    bool shower;  // false for ANT, which is the sporadic antihelion source
    Window window;
    double zhr, bPlus, bMinus;
    double massIndex;  // s = 1 + 2.5 log10 r
    double peakUncertaintyDeg;
    double raDriftDegPerDay, decDriftDegPerDay;
};

const std::vector<PreparedShower>& preparedShowers() {
    static const std::vector<PreparedShower> prepared = [] {
        std::vector<PreparedShower> out;
        for (const ShowerEntry& e : showerTable()) {
            const double bDefault = e.radioOnly ? as::kDefaultBRadioOnly : as::kDefaultB;
            const double r = orDefault(e.populationIndex, as::kDefaultPopulationIndex);
            out.push_back({!std::isnan(e.lambdaMaxDeg), windowOf(e),
                           orDefault(e.zhr, e.radioOnly ? as::kDefaultZhrRadioOnly : as::kDefaultZhrVariable),
                           orDefault(e.bPlus, bDefault), orDefault(e.bMinus, bDefault), 1.0 + 2.5 * std::log10(r),
                           e.radioOnly ? as::kPeakUncertaintyRadioOnlyDeg : as::kPeakUncertaintyDeg,
                           orDefault(e.raDriftDegPerDay, as::kDefaultDriftDegPerDay),
                           orDefault(e.decDriftDegPerDay, as::kDefaultDriftDegPerDay)});
        }
        return out;
    }();
    return prepared;
}

// Both longitudes lie in [0, 360), so one turn added folds the difference.
bool inWindow(const Window& w, double sunDeg) {
    const double intoWindow = sunDeg - w.startDeg;
    return (intoWindow < 0 ? intoWindow + 360.0 : intoWindow) <= w.lengthDeg;
}

// The most showers in season at once through the year, for the room a
// step reserves: the most overlapping windows meet at one's start.
std::size_t mostShowersInSeason() {
    static const std::size_t most = [] {
        const std::vector<PreparedShower>& prepared = preparedShowers();
        std::size_t m = 0;
        for (const PreparedShower& at : prepared) {
            std::size_t n = 0;
            for (const PreparedShower& p : prepared) n += p.shower && inWindow(p.window, at.window.startDeg);
            m = std::max(m, n);
        }
        return m;
    }();
    return most;
}

bool wanted(std::string_view code, const SourceSelection& sel, bool byDefault) {
    if (byDefault) return true;
    return std::find(sel.codes.begin(), sel.codes.end(), code) != sel.codes.end();
}

}  // namespace

/*
 * Every selected source with a strength above zero at t.
 *
 * Given:    t          UTC instant
 *           selection  which sources; holdAtPeak puts every selected shower
 *                      at its maximum (strength and radiant) whatever the date
 * Returned: the sporadic sources first (in the order NAP, SAP, HEL, ANT,
 *           NTS, STS), then the showers in table order; strengths in
 *           ZHR-equivalent per hour on one scale (no r^(M - 6.5) factor:
 *           s carries r into the radio weights).
 * Notes:
 *  1. The table's ANT row is the sporadic antihelion source: it is never
 *     returned as a shower, the code "ANT" selects the sporadic one, and
 *     its ZHR sets the sporadic scale (assumption::kSporadicAnchorCode).
 *  2. Shower strength ZHR 10^(-B |lambda - lambda_max|), zero outside the
 *     activity window; strengthLow/High span the maximum shifted by the
 *     peak-time uncertainty either way.
 *  3. Radiant at lambda from the table's per-day drift over
 *     (lambda - lambda_max) / kSunMeanMotionDegPerDay days; one sample (the radiant spread
 *     of a shower is below the table's whole-degree resolution).
 *  4. The sporadic background keeps the same total through the year and
 *     the antihelion source stays on while the Taurids run
 *     (assumption::kSporadicSeasonalVariation).
 * References: showers-modern README ("How to apply the numbers");
 *     Jenniskens 1994, A&A 287:990 (profile); Fentzke & Janches 2006.
 */
static_assert(!as::kSporadicSeasonalVariation, "the sporadic sources below keep one total through the year");

std::vector<Source> activeSources(Instant t, const SourceSelection& selection) {
    std::vector<Source> out;
    activeSources(t, selection, out);
    return out;
}

void activeSources(Instant t, const SourceSelection& selection, std::vector<Source>& out) {
    const double sunDeg = solarLongitudeJ2000DegHourly(t);

    // Every sporadic strength in proportion to its radio weight, the
    // anchor's at the table's ZHR.
    static const double zhrPerWeight = [] {
        const ShowerEntry* anchor = findShower(as::kSporadicAnchorCode);
        const auto sporadic = std::find_if(kSporadic.begin(), kSporadic.end(), [](const SporadicSource& s) {
            return s.code == as::kSporadicAnchorCode;
        });
        if (!anchor || !std::isfinite(anchor->zhr) || sporadic == kSporadic.end())
            throw std::logic_error("the sporadic anchor is not in the shower table");
        return anchor->zhr / radioWeight(*sporadic);
    }();
    // The sporadic strengths do not change with the date: worked out once.
    static const std::array<double, kSporadic.size()> sporadicStrength = [] {
        std::array<double, kSporadic.size()> out{};
        for (std::size_t i = 0; i < kSporadic.size(); ++i) out[i] = zhrPerWeight * radioWeight(kSporadic[i]);
        return out;
    }();

    const std::vector<ShowerEntry>& table = showerTable();
    const std::vector<PreparedShower>& prepared = preparedShowers();
    // Which showers can count, before anything is built for them: the
    // window first, as most of the table is out of season.
    const auto candidate = [&](std::size_t i) {
        const PreparedShower& p = prepared[i];
        if (!p.shower || !(selection.holdAtPeak || inWindow(p.window, sunDeg))) return false;
        return selection.allShowers || wanted(table[i].code, selection, false);
    };
    out.clear();
    out.reserve(kSporadic.size() + (selection.holdAtPeak ? table.size() : mostShowersInSeason()));

    // Four of the six sources share a longitude from the Sun: each
    // longitude's sine and cosine once a step.
    std::array<double, kSporadic.size()> longitudeDeg{};
    std::array<SineCosine, kSporadic.size()> longitude{};
    std::size_t longitudes = 0;
    for (const SporadicSource& s : kSporadic) {
        if (!wanted(s.code, selection, selection.sporadic)) continue;
        const double lonDeg = sunDeg + s.sunCentredLongitudeDeg;
        std::size_t n = 0;
        while (n < longitudes && !(longitudeDeg[n] == lonDeg)) ++n;
        if (n == longitudes) {
            longitudeDeg[n] = lonDeg;
            longitude[n] = sineCosine(lonDeg);
            ++longitudes;
        }
        Source& src = out.emplace_back();
        src.code = s.code;
        src.name = s.name;
        src.sporadic = true;
        src.massIndex = as::kSporadicMassIndex;
        src.strength = sporadicStrength[static_cast<std::size_t>(&s - kSporadic.data())];
        src.strengthLow = src.strengthHigh = src.strength;
        sporadicSamples(s, longitude[n], src.samples);
    }

    for (std::size_t i = 0; i < table.size(); ++i) {
        if (!candidate(i)) continue;
        const ShowerEntry& e = table[i];
        const PreparedShower& p = prepared[i];

        double strength, strengthLow, strengthHigh;
        double dLambda = 0;  // lambda - lambda_max, degrees
        if (selection.holdAtPeak) {
            strength = strengthLow = strengthHigh = p.zhr;
        } else {
            dLambda = wrap180DegNear(sunDeg - e.lambdaMaxDeg);
            const double u = p.peakUncertaintyDeg;
            strength = profile(p.zhr, p.bPlus, p.bMinus, dLambda);
            // The profile is single-peaked, so over maxima within +-u the
            // rate is highest at the nearest point to the peak (the peak
            // itself, or the nearer end) and lowest at one of the ends.
            const double lo = dLambda - u, hi = dLambda + u;
            const double atLo = profile(p.zhr, p.bPlus, p.bMinus, lo);
            const double atHi = profile(p.zhr, p.bPlus, p.bMinus, hi);
            strengthHigh = (lo <= 0 && hi >= 0) ? profile(p.zhr, p.bPlus, p.bMinus, 0.0)
                                                : (std::fabs(lo) < std::fabs(hi) ? atLo : atHi);
            strengthLow = std::min(atLo, atHi);
        }
        if (!(strength > 0)) continue;

        Source& src = out.emplace_back();
        src.code = e.code;
        src.name = e.name;
        src.massIndex = p.massIndex;
        src.strength = strength;
        src.strengthLow = strengthLow;
        src.strengthHigh = strengthHigh;
        const double days = dLambda / kSunRateDegPerDay;
        const double ra = e.raDeg + p.raDriftDegPerDay * days;
        const double dec = std::clamp(e.decDeg + p.decDriftDegPerDay * days, -90.0, 90.0);
        src.samples.push_back({directionFromRaDec(wrap360DegNear(ra), dec), 1.0});
    }
}

}  // namespace zorb::forecast
