// The forecast's assumptions: choices that no paper fixes, each with its
// reason, so that a later calibration changes one place. Physical
// constants with published values live in Constants.hpp.
#pragma once

namespace zorb::forecast::assumption {

// ---- Geometry and radio ----------------------------------------------

// ---- Sources and activity --------------------------------------------

// Scale anchor between the sporadic background and the showers: the six
// sporadic sources together as a ZHR-equivalent, per hour. No catalogue
// gives a sporadic ZHR; about 10 is what planners add for the background
// (YA-MS adds a constant 10), and it makes the antihelion share (about 2)
// the same order as the IMO's visual ANT rate of 4.
inline constexpr double kSporadicTotalZhr = 10.0;

// Mass index s of the sporadic background. One value for all six sources,
// from radar measurements near 2.1 (Pokorny & Brown 2016, A&A 592:A150).
inline constexpr double kSporadicMassIndex = 2.1;

// Radio counts above an ionisation threshold favour fast meteors: each
// source's flux weight is multiplied by (v / 30 km/s)^kSporadicSpeedExponent.
// The ionisation law alone (q ~ v^3.4 at fixed mass, N ~ q^-(s-1)) gives
// about 4, but fast meteors ablate higher, where the initial-radius loss
// removes VHF echoes (a height the single layer does not model); 2 makes a
// horizon-weighted check at 50 N near the equinoxes give a maximum near
// 06 h, a minimum near 18 h and max/min 3 to 7, as ITU-R P.843 (about 4)
// and the radar studies (2.3 to 5) report.
inline constexpr double kSporadicSpeedExponent = 2.0;

// Angular size of the sporadic sources: each is a circular Gaussian with
// this standard deviation, degrees. Radar maps show sources tens of degrees
// across (the IMO antihelion area is 30 x 15 deg); the widths keep a
// non-zero diurnal minimum, which a point source would not.
inline constexpr double kApexWidthDeg = 15.0;
inline constexpr double kHelionWidthDeg = 20.0;   // helion and antihelion
inline constexpr double kToroidalWidthDeg = 20.0;

// Peak-time uncertainty, degrees of solar longitude: IMO states that many
// maxima are known to about 1 deg, the daytime radio showers worse.
inline constexpr double kPeakUncertaintyDeg = 1.0;
inline constexpr double kPeakUncertaintyRadioOnlyDeg = 2.0;

// Profile slope B (per degree of solar longitude) where no fit is
// published: Jenniskens 1994 finds 0.19 +- 0.08 for most high-inclination
// streams; the measured daytime ecliptic showers (ARI, DSX) lie at
// 0.06-0.17, so radio-only showers take 0.1.
inline constexpr double kDefaultB = 0.19;
inline constexpr double kDefaultBRadioOnly = 0.1;

// Population index r where the table has none (the radar rows): 2.6, the
// median of the table's r values; s = 1 + 2.5 log10 r = 2.04, close to the
// radar mass indices of the major showers.
inline constexpr double kDefaultPopulationIndex = 2.6;

// ZHR of a shower that IMO lists as variable: 2 per hour. Outside their
// outburst years these showers are barely above the background, and
// outbursts are not modelled.
inline constexpr double kDefaultZhrVariable = 2.0;

// ZHR of a radio-only shower without any published rate (NOC): 10, taken
// equal to its southern branch OCE, which the radar survey counts with
// fewer meteors (837 against 1256), so as not to claim more.
inline constexpr double kDefaultZhrRadioOnly = 10.0;

// Radiant drift where the table gives none (OCT, a one-day shower; AND):
// none, deg per day.
inline constexpr double kDefaultDriftDegPerDay = 0.0;

// The activity windows are the table's month-day dates of this calendar
// year converted once to solar longitudes, and a shower is active while the
// Sun's longitude lies within them in any year. The dates belong to the
// 2026/2027 calendars; a fixed year keeps a window from moving with the
// leap-year cycle (about 0.25 day), well inside the dates' one-day accuracy.
inline constexpr int kWindowReferenceYear = 2026;

}  // namespace zorb::forecast::assumption
