// Radio factors of one underdense trail and the reflection layer.
#include "forecast/Radio.hpp"

#include "forecast/Assumptions.hpp"
#include "forecast/Constants.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace zorb::forecast {

using constant::kPi;

Radio radioForFrequency(double frequencyMHz) {
    if (!std::isfinite(frequencyMHz) || frequencyMHz < kLowestFrequencyMHz || frequencyMHz > kHighestFrequencyMHz)
        throw std::invalid_argument("frequency outside 28 to 500 MHz");
    return {frequencyMHz, constant::kSpeedOfLightMPerS / (frequencyMHz * 1e6)};
}

Layer layerForFrequency(double frequencyMHz) {
    const Radio radio = radioForFrequency(frequencyMHz);
    return {constant::meanEchoHeightKm(radio.frequencyMHz), assumption::kLayerSigmaKm};
}

Layer layerAtHeight(double heightKm, double sigmaKm) {
    // A finite negative spread selects the default; 0, NaN and infinities go on to the range check
    // and throw.
    if (sigmaKm < 0 && std::isfinite(sigmaKm)) sigmaKm = assumption::kLayerSigmaKm;
    if (!std::isfinite(heightKm) || heightKm < assumption::kLayerMinHeightKm ||
        heightKm > assumption::kLayerMaxHeightKm)
        throw std::invalid_argument("layer height outside 70 to 130 km");
    if (!std::isfinite(sigmaKm) || sigmaKm < assumption::kLayerMinSigmaKm || sigmaKm > assumption::kLayerMaxSigmaKm)
        throw std::invalid_argument("layer spread outside 0.5 to 20 km");
    return {heightKm, sigmaKm};
}

ScatterGeometry scatterGeometry(const Vec3& txM, const Vec3& rxM, const Vec3& pM, const Vec3& s) {
    ScatterGeometry g;
    const Vec3 a = txM - pM, b = rxM - pM;
    g.r1M = norm(a);
    g.r2M = norm(b);
    const Vec3 eT = a * (1.0 / g.r1M), eR = b * (1.0 / g.r2M);
    // Rounding can push this just past 1, which would make a square root below NaN.
    const double cos2Phi = std::clamp(dot(eT, eR), -1.0, 1.0);
    // Half-angle formulas: phi is half the angle between the directions to the stations, so 90
    // degrees between them gives 0.707 for both.
    g.cosPhi = std::sqrt((1.0 + cos2Phi) / 2.0);
    g.sinPhi = std::sqrt((1.0 - cos2Phi) / 2.0);
    const Vec3 bisector = eT + eR;
    const double nb = norm(bisector);
    // Zero is the mirror condition, s perpendicular to the bisector; the bisector vanishes for a
    // point straight between the stations.
    g.specularity = nb > 0 ? dot(s, bisector) / nb : 0.0;
    const Vec3 plane = cross(eT, eR);
    const double np = norm(plane);
    g.sinBeta = np > 0 ? std::min(1.0, std::abs(dot(s, plane)) / np) : 0.0;
    return g;
}

// Runs from cos^2 phi for a trail in the plane of the rays to 1 for one across it: 0.25 to 1 at
// phi = 60 degrees.
double obliquity(const ScatterGeometry& g) {
    return 1.0 - g.sinPhi * g.sinPhi * (1.0 - g.sinBeta * g.sinBeta);
}

double initialRadiusLoss(const Radio& radio, double heightKm, double cosPhi) {
    const double r0 = constant::initialRadiusM(heightKm);
    return std::exp(-8.0 * kPi * kPi * r0 * r0 * cosPhi * cosPhi / (radio.wavelengthM * radio.wavelengthM));
}

double powerFactor(const Radio& radio, const ScatterGeometry& g, double heightKm) {
    const double l = radio.wavelengthM;
    return l * l * l * initialRadiusLoss(radio, heightKm, g.cosPhi) /
           (g.r1M * g.r2M * (g.r1M + g.r2M) * obliquity(g));
}

double referencePowerFactor() {
    // P_min = P_T G_T G_R r_e^2 q^2 G_ref / (16 pi^2) with q of a +6.5 meteor.
    const double pMinW = std::pow(10.0, assumption::kStandardThresholdDbm / 10.0) * 1e-3;
    const double gain = std::pow(10.0, assumption::kStandardAntennaGainDbi / 10.0);
    const double q = constant::lineDensityPerM(constant::kZhrLimitingMagnitude);
    const double re = constant::kElectronRadiusM;
    // Solved for G_ref, so a trail whose powerFactor equals it reaches the threshold exactly at
    // the +6.5 line density.
    return pMinW * 16.0 * kPi * kPi / (assumption::kStandardTransmitPowerW * gain * gain * re * re * q * q);
}

// Received power goes as q^2, so a factor 4 times the reference halves the threshold q and, at s =
// 2, doubles the count.
double countWeight(double powerFactor, double massIndex) {
    return std::pow(powerFactor / referencePowerFactor(), (massIndex - 1.0) / 2.0);
}

// cosPhi must not be 0; phi = 60 degrees gives four times the decay time of phi = 0 at the same
// height.
double decayTimeS(const Radio& radio, double heightKm, double cosPhi) {
    const double l = radio.wavelengthM;
    return l * l / (cosPhi * cosPhi * 32.0 * kPi * kPi * constant::diffusionM2PerS(heightKm));
}

// Change of specularity per metre along s at the specular point: the curvature of r1 + r2, as in
// specularPoint, over the bisector's length 2 cosPhi.
double specularJacobianPerM(const ScatterGeometry& g) {
    return obliquity(g) * (g.r1M + g.r2M) / (2.0 * g.cosPhi * g.r1M * g.r2M);
}

// Newton search for the minimum of r1 + r2 along the line, which is convex in t, so zero slope
// marks the specular point. s must be a unit vector for t to be in metres.
std::optional<Vec3> specularPoint(const Vec3& txM, const Vec3& rxM, const Vec3& x0M, const Vec3& s) {
    // Start at the foot of the stations' midpoint on the line.
    double t = dot((txM + rxM) * 0.5 - x0M, s);
    double lo = -std::numeric_limits<double>::infinity(), hi = std::numeric_limits<double>::infinity();
    constexpr double kMaxStepM = 2.0e6;
    for (int iteration = 0; iteration < 100; ++iteration) {
        const Vec3 x = x0M + s * t;
        const Vec3 a = x - txM, b = x - rxM;
        const double r1 = norm(a), r2 = norm(b);
        if (r1 < 1.0 || r2 < 1.0) return std::nullopt;
        const double c1 = dot(s, a) / r1, c2 = dot(s, b) / r2;
        const double slope = c1 + c2;
        const double curvature = (1.0 - c1 * c1) / r1 + (1.0 - c2 * c2) / r2;
        // The slope's sign tells on which side of the minimum t lies, so lo and hi close in on it.
        if (slope > 0) hi = std::min(hi, t);
        else lo = std::max(lo, t);
        double next = curvature > 0 ? t - slope / curvature : t - std::copysign(kMaxStepM, slope);
        next = std::clamp(next, t - kMaxStepM, t + kMaxStepM);
        // A step outside the bracket becomes a bisection, or a 2000 km stride towards the minimum
        // while a bound is still infinite.
        if (!(next > lo && next < hi)) {
            if (std::isfinite(lo) && std::isfinite(hi)) next = (lo + hi) / 2;
            else next = slope > 0 ? t - kMaxStepM : t + kMaxStepM;
        }
        if (std::abs(next - t) < 1e-3) return x0M + s * next;
        t = next;
    }
    return std::nullopt;
}

}  // namespace zorb::forecast
