// The reflection layer and the radio side of one underdense trail: the
// scattering angles at a specular point, the initial-radius loss, the power
// factor, the ping length and the counting weight above a threshold.
#pragma once

#include "forecast/Vec3.hpp"

#include <array>
#include <optional>

namespace zorb::forecast {

// The amateur bands the forecast names, MHz; any frequency from 28 to 500
// MHz is accepted as well.
inline constexpr std::array<double, 5> kBandsMHz = {50.0, 70.0, 144.0, 222.0, 432.0};
inline constexpr double kLowestFrequencyMHz = 28.0;
inline constexpr double kHighestFrequencyMHz = 500.0;

struct Radio {
    double frequencyMHz = 144.0;
    double wavelengthM = 0;
};

// Throws std::invalid_argument outside 28..500 MHz or for a non-finite value.
Radio radioForFrequency(double frequencyMHz);

// Heights of reflection points: a Gaussian of mean heightKm and standard
// deviation sigmaKm.
struct Layer {
    double heightKm = 0;
    double sigmaKm = 0;
};

// The band's layer: h0 = 124 - 17 log10 f km (ITU-R P.843), the assumed
// spread.
Layer layerForFrequency(double frequencyMHz);

// An explicit layer height overriding the band's, with the assumed spread
// unless one is given. Throws std::invalid_argument for a height outside
// 70..130 km or a spread outside 0.5..20 km.
Layer layerAtHeight(double heightKm, double sigmaKm = -1);

/*
 * Scattering geometry at a point P for a trail direction s.
 *
 * Given:    txM, rxM   the two stations, ECEF metres
 *           pM         the point, ECEF metres
 *           s          unit trail direction (either sense)
 * Returned: ranges R1 = |T - P|, R2 = |R - P| (m); cos and sin of the half
 *           scattering angle phi (cos 2 phi = e_T . e_R); sin beta = |s . p|
 *           with p the normal of the plane T-P-R; specularity s . n with
 *           n = unit(e_T + e_R), zero at a specular point.
 * References: the vector form of the physics notes 1.1 (McKinley 1961).
 */
struct ScatterGeometry {
    double r1M = 0, r2M = 0;
    double cosPhi = 0, sinPhi = 0;
    double sinBeta = 0;
    double specularity = 0;
};
ScatterGeometry scatterGeometry(const Vec3& txM, const Vec3& rxM, const Vec3& pM, const Vec3& s);

// 1 - cos^2(beta) sin^2(phi): the obliquity factor of the power formula and
// of the counting Jacobian.
double obliquity(const ScatterGeometry& g);

// Initial-radius loss a1 = exp(-8 pi^2 r0^2 cos^2 phi / lambda^2), r0 from
// the height (CCIR Rep. 251).
double initialRadiusLoss(const Radio& radio, double heightKm, double cosPhi);

/*
 * Power factor G = lambda^3 a1 / (R1 R2 (R1 + R2) (1 - cos^2 beta sin^2 phi)),
 * dimensionless: P_R = P_T G_T G_R r_e^2 q^2 sin^2(alpha) G / (16 pi^2) at the
 * trail's start (physics notes 1.3; McKinley 1961, ITU-R P.843).
 */
double powerFactor(const Radio& radio, const ScatterGeometry& g, double heightKm);

// The standard station's power factor at which a +6.5 meteor is just
// detected (q from McKinley's 2e14 per m at +5), dimensionless.
double referencePowerFactor();

// Counting weight of one specular point above the threshold:
// (G / G_ref)^((s - 1) / 2), from N(>q) ~ q^-(s-1) and P ~ q^2 G (Kaiser
// 1953; physics notes 1.4).
double countWeight(double powerFactor, double massIndex);

// Underdense power e-folding time tau = lambda^2 sec^2(phi) / (32 pi^2 D),
// seconds (physics notes 1.3).
double decayTimeS(const Radio& radio, double heightKm, double cosPhi);

// |s . grad(s . n)| at a specular point:
// (1 - sin^2 phi cos^2 beta)(R1 + R2) / (2 cos phi R1 R2), per metre
// (physics notes 1.4): the density of specular points per unit of
// specularity along a trail line.
double specularJacobianPerM(const ScatterGeometry& g);

/*
 * The specular point of one trail line X(t) = X0 + t s: the unique
 * minimum of R1 + R2 along it.
 *
 * Given:    txM, rxM   the stations, ECEF metres
 *           x0M        a point of the line, s its unit direction
 * Returned: the point, ECEF metres; nullopt if the search does not converge
 *           (a line through a station)
 * Notes:
 *  1. d(R1+R2)/dt rises strictly (its derivative is
 *     (1 - (s.e_T)^2)/R1 + (1 - (s.e_R)^2)/R2 > 0), so a Newton step kept
 *     inside the bracket of sign changes converges from anywhere.
 */
std::optional<Vec3> specularPoint(const Vec3& txM, const Vec3& rxM, const Vec3& x0M, const Vec3& s);

}  // namespace zorb::forecast
