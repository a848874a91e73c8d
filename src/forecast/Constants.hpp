// Physical constants and published laws of the forecast, each with its unit
// and source. The ellipsoid (WGS84 a and f) comes from GeographicLib itself.
// Choices that no paper fixes live in Assumptions.hpp.
#pragma once

#include <cmath>
#include <numbers>

namespace zorb::forecast::constant {

constexpr double kPi = std::numbers::pi;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kRadToDeg = 180.0 / kPi;

// Mean motion of the Sun in longitude, degrees per day: 36000.76983 deg
// per Julian century of 36525 days (Meeus, Astronomical Algorithms,
// eq. 25.2). A first guess and step scale, and the table's per-day drift
// turned into per degree (at most 3.5 per cent off through the year).
constexpr double kSunMeanMotionDegPerDay = 36000.76983 / 36525.0;  // 0.98564736

// Signed angle d folded into (-180, 180], and into [0, 360), degrees.
inline double wrap180Deg(double d) {
    d = std::fmod(d, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d <= -180.0) d += 360.0;
    return d;
}
inline double wrap360Deg(double d) {
    d = std::fmod(d, 360.0);
    return d < 0 ? d + 360.0 : d;
}

// Speed of light in vacuum, m/s (SI, exact).
constexpr double kSpeedOfLightMPerS = 299792458.0;

// Classical electron radius r_e, m (CODATA 2018: 2.8179403262e-15).
constexpr double kElectronRadiusM = 2.8179403262e-15;

// Mean Earth radius R1, m (IUGG: (2a + b) / 3 of WGS84/GRS80). Only for
// the growth of a layer's area with height; positions are on WGS84.
constexpr double kMeanEarthRadiusM = 6371008.8;

// Mean reflection height of meteor echoes against frequency:
// h0 = 124 - 17 log10 f[MHz] km (ITU-R P.843 eq. 15; CCIR Rep. 251).
constexpr double kEchoHeightInterceptKm = 124.0;
constexpr double kEchoHeightSlopeKmPerDecade = 17.0;
inline double meanEchoHeightKm(double frequencyMHz) {
    return kEchoHeightInterceptKm - kEchoHeightSlopeKmPerDecade * std::log10(frequencyMHz);
}

// Initial trail radius: log10 r0[m] = 0.035 h[km] - 3.45 (CCIR Rep. 251;
// ITU-R P.843).
constexpr double kInitialRadiusLogSlopePerKm = 0.035;
constexpr double kInitialRadiusLogIntercept = -3.45;
inline double initialRadiusM(double heightKm) {
    return std::pow(10.0, kInitialRadiusLogSlopePerKm * heightKm + kInitialRadiusLogIntercept);
}

// Ambipolar diffusion coefficient: log10 D[m^2/s] = 0.067 h[km] - 5.6, a
// common empirical law (quoted in the physics notes as unverified against
// a primary source; it sets only the ping length, not the level).
constexpr double kDiffusionLogSlopePerKm = 0.067;
constexpr double kDiffusionLogIntercept = -5.6;
inline double diffusionM2PerS(double heightKm) {
    return std::pow(10.0, kDiffusionLogSlopePerKm * heightKm + kDiffusionLogIntercept);
}

// Electron line density of a meteor of absolute magnitude +5: 2e12 per cm
// = 2e14 per m (McKinley 1961), scaling as q ~ 10^(-0.4 M) for other
// magnitudes (same source: ionisation over luminosity nearly constant).
constexpr double kLineDensityAtMag5PerM = 2.0e14;
constexpr double kMagnitudeAtReferenceDensity = 5.0;
inline double lineDensityPerM(double absoluteMagnitude) {
    return kLineDensityAtMag5PerM * std::pow(10.0, -0.4 * (absoluteMagnitude - kMagnitudeAtReferenceDensity));
}

// Limiting magnitude of the visual zenithal hourly rate (IMO definition).
constexpr double kZhrLimitingMagnitude = 6.5;

}  // namespace zorb::forecast::constant
