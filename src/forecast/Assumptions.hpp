// The forecast's assumptions: choices that no paper fixes, each with its
// reason, so that a later calibration changes one place. Physical
// constants with published values live in Constants.hpp.
#pragma once

namespace zorb::forecast::assumption {

// ---- Geometry and radio ----------------------------------------------

// Spread of the reflection layer: a Gaussian in height about h0 with this
// standard deviation, km. Radar echo heights at VHF spread over about
// 15 km at half maximum (Steel & Elford 1991), i.e. about 6 km as a
// standard deviation, the spread the physics notes recommend.
inline constexpr double kLayerSigmaKm = 6.0;

// Lowest and highest layer height accepted as an explicit override, km.
inline constexpr double kLayerMinHeightKm = 70.0;
inline constexpr double kLayerMaxHeightKm = 130.0;

// Layer spread accepted as an explicit override, km (standard deviation):
// thinner than 0.5 km no grid resolves, wider than 20 km spans the whole
// meteor zone.
inline constexpr double kLayerMinSigmaKm = 0.5;
inline constexpr double kLayerMaxSigmaKm = 20.0;

// Station height, m: from the Dead Sea shore (-430 m) with margin to above
// the highest summits; minimum antenna elevation, deg: 0 (the horizon) to
// 60, beyond which no forward-scatter volume is left.
inline constexpr double kStationMinHeightM = -500.0;
inline constexpr double kStationMaxHeightM = 9000.0;
inline constexpr double kStationMinElevationDeg = 0.0;
inline constexpr double kStationMaxElevationDeg = 60.0;

// Most steps one span may ask for: 100000 steps is 69 days at one minute,
// 11 years at an hour, which keeps one call's result under about 100 MB.
inline constexpr double kMaxForecastSteps = 100000;

// The standard station that turns the radio threshold into counts: 400 W,
// 14 dBi at both ends, -130 dBm at the receiver (the link-budget defaults
// of YA-MS quoted in the physics notes), sin^2(alpha) = 1 (horizontal
// polarisation near the path). Antenna gains are constant in every
// direction (no pattern).
inline constexpr double kStandardTransmitPowerW = 400.0;
inline constexpr double kStandardAntennaGainDbi = 14.0;
inline constexpr double kStandardThresholdDbm = -130.0;

// Visual collecting area that turns a ZHR into a flux through a plane
// normal to the radiant: ZHR / 37200 km^2 per hour for meteors to +6.5
// (the effective area usually quoted from Koschack & Rendtel 1990, WGN 18,
// not checked against the paper here; its r dependence is left out). It
// fixes only the absolute echo rate, not any ratio.
inline constexpr double kVisualCollectingAreaKm2 = 37200.0;

// Longest path the forecast accepts for one hop, km: sporadic hot spots
// merge and vanish near 2300 km (OZ1RH, retelling Hines 1956).
inline constexpr double kSingleHopLimitKm = 2300.0;

// Response-table resolution: radiant nodes every 2.5 deg in azimuth and
// elevation (the usual planner grid, azimuth halved); layer cells of 15 km,
// split across the path wherever the spheroid normal swings by more than
// 0.7 deg within one (near the great circle it turns by up to half a
// degree per km); trail directions every 2 deg around each point's
// circle; 3 height nodes (Gauss-Hermite where the whole layer is seen,
// Gauss-Legendre over the seen tail where it is cut, its mass averaged
// over each cell). Tested: against a direct enumeration of trail lines
// within 5 per cent at 50 and 432 MHz on a 1000 km path (lines 10 km
// apart) and within 6 per cent at 144 MHz on 2150 km (lines 2 km apart;
// seen 0-4 per cent); halving every step changes a level by at most
// 5 per cent on 1000 and 2150 km (seen 1.5 per cent on 2150 km).
inline constexpr double kTableAzimuthStepDeg = 2.5;
inline constexpr double kTableElevationStepDeg = 2.5;
inline constexpr double kTableLowestElevationDeg = -15.0;
inline constexpr double kTableGridStepKm = 15.0;
inline constexpr double kTableCircleStepDeg = 2.0;
inline constexpr int kTableHeightNodes = 3;
inline constexpr double kTableNormalStepDeg = 0.7;
// Circle samples above this elevation in the path frame are split along
// their arc, into at most this many parts, so that none skips an azimuth
// column: there a column is only 2.5 cos(el) degrees wide, and whole
// samples stepped over columns at the edge of the zenith hole (4.3 dB off
// the enumeration on a 430 km path as the Perseid radiant passed it). The
// same splitting from 70 degrees gives the same levels within 0.3 dB at a
// quarter more of the table's cost; from 89 degrees it misses.
inline constexpr double kTableZenithSplitElevationDeg = 85.0;
inline constexpr int kTableMaxZenithParts = 32;

// The response's edges (the radiant on the horizon of the last reflection
// point, the zenith hole, the limits of what both stations see) are held
// per side at this many azimuths to one azimuth step (0.5 deg): between
// them an edge's elevation is taken linear, and a radiant low on the
// horizon moves by 0.5 deg of azimuth in two to four minutes.
inline constexpr int kTableEdgeNodesPerAzimuthStep = 5;

// Between a column's edges the elevation nodes lie at the resolution's
// step in the middle and closer towards either edge: the first step is
// this fraction of the middle one and each next one this factor larger,
// up to the middle step (about 0.14 deg first at 2.5 deg). Within a
// degree of an edge the response ramps from nothing to its largest
// values, which a uniform step smoothed over.
inline constexpr double kTableEdgeFirstStep = 1.0 / 12.0;
inline constexpr double kTableEdgeStepGrowth = 1.5;
// Towards a column's high edge (mostly the zenith hole, where the
// radiant stands so high that only the farthest points both stations see
// reflect) they close in further: there the heading turns by about 35
// degrees per degree of elevation, so the means of nodes 0.3 deg apart
// differ by 10 degrees. Measured on the Perseids over 56.5N 10E - 58.5N
// 16E against the enumeration of trail lines: the heading 3 to 15 minutes
// before the hole within 2.6 degrees, where 1/12 and 1.5 left 7.2; 1/400
// and 1.08 give 1.1 at twice the nodes.
inline constexpr double kTableHighEdgeFirstStep = 1.0 / 48.0;
inline constexpr double kTableHighEdgeStepGrowth = 1.3;

// The layer is taken to end this many standard deviations from h0: a
// ground cell whose lowest commonly seen height lies below h0 - 3 sigma
// sees the whole Gaussian (Gauss-Hermite nodes), one whose lowest height
// lies above h0 + 3 sigma sees less than 0.13 per cent of it and is left
// out; in between, the visible tail is integrated on its own.
inline constexpr double kTableHeightSpanSigma = 3.0;
// A visible tail under this share of the layer is integrated on a third of
// the height nodes (at least one), its edges still on all: in the bench's
// table (1000 km, 144 MHz) such cells are an eighth of the grid and hold
// under half a per cent of its weight. At 0.05, of 3 million weights above
// a thousandth of their table's largest on five paths, 279 move by more
// than 2 per cent and 16 by more than 10; the edge table reads the same.
inline constexpr double kTableThinTail = 0.05;

// Near the single-hop limit (a point 3 sigma below h0 over the midpoint
// lies below a station's minimum elevation) every cell sees only the top
// of the layer. As a radiant sets there, only ever higher parts of the
// layer, ever further along the path, reflect it: the response has no
// hard edge but fades, 30 dB over half a degree (Geminids, 36N 15E -
// 55.5N 15E, 144 MHz, against the enumeration of trail lines 3 km
// apart). There:
// - the tail is taken to 4.5 sigma: in the last minutes before the
//   radiant sets six tenths of the enumeration's echoes come from above
//   h0 + 3 sigma, and the 3 sigma cut ended the response 3 minutes early;
// - the cells are split in two each way (7.5 km): the echoes of a fade
//   come from a strip within 10 km of the great circle, and 15 km cells
//   left its levels 3 to 9 dB off (split along the path alone, as far);
// - the elevation nodes are twice as close (but not closer than 1.25 deg
//   for that, which keeps a table of every step halved within the build's
//   memory) and, at a column's low edge, start at a fortieth of the step,
//   growing by 1.3: the fade fell between nodes 0.2 to 0.4 deg apart, and
//   a linear read across it came out 3 dB high.
// Measured: the setting and rising edges there at and a minute from the
// enumeration's (were 3 and 4 minutes off), the levels 3 to 15 minutes
// inside them within 0.7 and 1.4 dB; the Southern delta Aquariids on
// 2100 km at 50 MHz, the other such case, within 1.2 dB. Such a table
// costs 3 to 6 times the time it did and 1.8 times the memory.
inline constexpr double kTableTopOnlySpanSigma = 4.5;
inline constexpr int kTableTopOnlyCellSplit = 2;
inline constexpr double kTableTopOnlyElevationStepDeg = 1.25;
inline constexpr double kTableTopOnlyEdgeFirstStep = 1.0 / 40.0;
inline constexpr double kTableTopOnlyEdgeStepGrowth = 1.3;

// Margin of the layer grid beyond the farthest point a station sees at the
// layer's top, km: the spheroid and the station's height move that point
// by a few km from the mean-sphere estimate.
inline constexpr double kTableGridMarginKm = 50.0;

// Bounds of every table resolution a caller may ask for: coarser steps
// leave whole hot spots between nodes, finer ones cost minutes and
// gigabytes for no visible gain. The partial sums of the build (one
// full table per fixed chunk) must fit this many bytes.
inline constexpr double kTableMinAngleStepDeg = 0.5;    // azimuth and elevation
inline constexpr double kTableMaxAngleStepDeg = 10.0;
inline constexpr double kTableMinGridStepKm = 2.0;
inline constexpr double kTableMaxGridStepKm = 50.0;
inline constexpr double kTableMinCircleStepDeg = 0.25;
inline constexpr double kTableMaxCircleStepDeg = 10.0;
inline constexpr double kTableMinNormalStepDeg = 0.1;
inline constexpr double kTableMaxNormalStepDeg = 5.0;
inline constexpr int kTableMaxHeightNodes = 20;
inline constexpr double kTableMaxBuildBytes = 256.0 * (1u << 20);

// The corner tables of 4-character squares only bound the level, so their
// layer grid is coarser: cell, circle and normal steps of the centre's
// resolution times this factor (30 km cells, 4 deg around each circle),
// an eighth of the cost each; on JO53-JN11 the corner levels move by at
// most 0.15 dB (Dec 3 and 14, every 2 h). The radiant nodes stay those of
// the centre: 5 deg nodes moved them by up to 11 dB near holes.
inline constexpr double kCornerResolutionFactor = 2.0;

// Mass indices at which the tables are computed; a source's own s is
// served by interpolation of log(weight) between them (checked against a
// direct computation). They span the showers' 1 + 2.5 log10 r for r = 1.8
// to 3.6 and the sporadic 2.1.
inline constexpr double kTableMassIndices[] = {1.5, 1.8, 2.1, 2.4};

// Headings, elevations and ping lengths are means weighted at this mass
// index (the sporadic value), and the headings and elevations also at the
// lower one; a shower's own s takes its pointing linearly between the two,
// at most half their interval beyond either. Far from the edges the means
// move by a fraction of a degree between s = 1.8 and 2.4, but where a
// radiant sets or nears the zenith the weak far reflections that a low s
// weights up swing them: on a 300 km path at 50 MHz the heading of the
// setting Leonids (s 1.99) is 139 deg by the enumeration, 134 at s = 2.1
// and 151 at s = 1.8, so one mass index put it 5 to 7 deg off.
inline constexpr double kMomentMassIndex = 2.1;
inline constexpr double kLowMomentMassIndex = 1.8;

// The level is "none" below this echo rate, echoes per hour (a level of
// -60 dB), or below this fraction of the path's best placement of the
// same sources, dB: the table's linear nodes leave crumbs of a millionth
// at the edge of a hole, which must not read as a level.
inline constexpr double kNoneBelowEchoesPerHour = 1e-6;
inline constexpr double kNoneBelowEfficiencyDb = -40.0;

// A level is poor when it is none or below this floor on the fixed scale,
// dB against one echo per hour of the standard station: -10 dB is one
// echo in ten hours, where an hour's sked has about one chance in ten of a
// single ping. It depends only on the step's own level, never on which
// other sources are active that day. The published Hamburg-Barcelona
// Quadrantid hours 07 and 09 UTC, called workable, lie at +1.7 and
// +4.5 dB; Hamburg-Moscow at 10 UTC, called closed, at -15 dB.
inline constexpr double kPoorBelowLevelDb = -10.0;

// The earlier rule, rate against the best placement of the same sources;
// it no longer decides "poor" (that moved with the day's other showers)
// and is kept only for callers that show efficiencyDb against it.
inline constexpr double kPoorEfficiencyDb = -15.0;

// Classifying a poor hour by the dominant source's radiant at the
// midpoint: below the horizon under this elevation, near the zenith above
// this one, along the path within this angle of the path's axis, degrees.
inline constexpr double kReasonHorizonElevationDeg = 0.0;
inline constexpr double kReasonZenithElevationDeg = 70.0;
inline constexpr double kReasonAlongPathDeg = 25.0;

// ---- Sources and activity --------------------------------------------

// Scale anchor between the sporadic background and the showers: the
// antihelion source, which moves at the speed weighting's reference speed
// (its radio weight is its flux weight), carries the ZHR the IMO gives its
// visual counterpart, the table's ANT row (ZHR 4, IMO calendar table 5);
// the other five follow by their radio weights, about 26 together. Both
// stand as zenithal rates, as a shower's ZHR does. The earlier total of
// 10 was an observer's hourly rate of sporadics (what planners add for
// the background) taken as a sum of zenithal rates, and under the speed
// weighting it left the antihelion at 1.6 against the IMO's 4. Read as a
// visual observer would (each source's rate times the sine of its
// elevation), the anchored background gives 5.7 an hour as the daily mean
// at 35 N in January, peaking at 12 before dawn, against the 10 to 12
// (6 in the evening, 16 before dawn) published for the corrected sporadic
// hourly rate; the 10 gave 2.2. The IMO's ANT counts only its 30 x 15 deg
// area, so this anchor is the low end, not a fit.
inline constexpr const char* kSporadicAnchorCode = "ANT";

// Mass index s of the sporadic background. One value for all six sources,
// from radar measurements near 2.1 (Pokorny & Brown 2016, A&A 592:A150).
inline constexpr double kSporadicMassIndex = 2.1;

// Radio counts above an ionisation threshold favour fast meteors: each
// source's flux weight is multiplied by (v / 30 km/s)^kSporadicSpeedExponent.
// The ionisation law alone (q ~ v^3.4 at fixed mass, N ~ q^-(s-1)) gives
// about 3.7; fast meteors ablate higher, where the initial-radius loss
// removes VHF echoes (a height the single layer does not model), so the
// radio exponent lies below it. Bounds 2.9 to 3.7: above, the ionisation
// law; below 2.9 the background alone fell short of this month's contrast
// by more than 20 per cent when the weighting was chosen (model 4), with
// the 1000 km equinox ratio then in the published 2 to 7 up to 3.7.
// Fitted on the hand-counted hourly echoes of beacon JA9YDB at Yokkaichi,
// 53.75 MHz, 111 km, 7 to 20 January 2007 (RMOJ bulletin No. 063; the 332
// hours of tests/data): the Poisson likelihood of every hour under the
// whole forecast (showers included, four steps an hour), with the
// receiving side free as zorb calibrate fits it. The exponent is the one
// thing the month fixes: the helion and toroidal widths move the likelihood
// by under 1.5 between 12.5 and 25 deg, and the apex width trades against
// the exponent (a wider apex with a higher one fits better and lowers the
// contrast), so it stays a model choice. Best 2.80 +- 0.23 (1 sigma, widened by the
// counts' scatter, 1.5 times Poisson's; a free level for each day or the
// mean day alone give 2.8 too, leaving out the gamma-Ursae Minorids 2.4),
// so the lower bound, 2.9. There the mean day gives r 0.92 and a day-night
// contrast (three best hours over three worst) of 5.06 fitted and 4.81 at
// the standard station, against the 6.79 counted. The contrast is short
// because of the night-time minimum of 16 to 20 January: on 7 to 12
// January the three worst hours are forecast at 1.8 as counted, while near
// the gamma-Ursae Minorids' maximum (circumpolar here, 38 per cent of the
// forecast at those hours on 17 to 19 January) the forecast rises to 2.6
// and the count stays at 1.6. Without them the contrast would be 5.9.
// The round 3.0 before it gave 5.25 fitted and 4.99 at the standard
// station. A contrast within 20 per cent (5.44) needs 3.1 fitted and 3.23
// at the standard station, 1.3 and 1.9 sigma above the fit, and from 3.17
// on the September rate a visual observer would count before dawn at 50 N
// passes the published 16 an hour: the exponent alone cannot meet both.
// On the 1000 km path the equinox ratio is 4.6 in March and 2.5 in
// September, as the head-echo radar's 5:1 and 2.5:1 (Springhill, physics
// notes 2).
inline constexpr double kSporadicSpeedExponent = 2.9;

// Angular size of the sporadic sources: each is a circular Gaussian with
// this standard deviation, degrees. Radar maps show sources tens of degrees
// across (the IMO antihelion area is 30 x 15 deg); the widths keep a
// non-zero diurnal minimum, which a point source would not. One width,
// 20 deg, for all six: no source set the apex apart, and a 15 deg apex
// under the stronger speed weighting splits its transit into two humps
// (the forward-scatter hole near the zenith), moving the September
// maximum at 45 N from 06 to 01 or 11 h. A model choice, not a fit.
inline constexpr double kApexWidthDeg = 20.0;
inline constexpr double kHelionWidthDeg = 20.0;   // helion and antihelion
inline constexpr double kToroidalWidthDeg = 20.0;

// The sporadic background keeps the same total through the year: its
// seasonal change (minimum in February, maximum in July at northern
// stations) is not modelled, and the antihelion source stays on while the
// Taurids run.
inline constexpr bool kSporadicSeasonalVariation = false;

// Note on the Quadrantids: their B values come from NASA MEO, fitted about
// MEO's own peak at 283.58 deg, but are centred here on IMO's 283.15; for
// a shower this sharp (B near 1 per degree) the choice of centre moves the
// modelled rate by a large factor away from the peak (showers-modern
// README, "Check before you combine these numbers").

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

// ---- Time -------------------------------------------------------------

// UT1 - UTC is taken as 0: by the definition of UTC it stays within 0.9 s,
// which turns the Earth by under 4 arcseconds.
inline constexpr double kUt1MinusUtcSeconds = 0.0;

// TDB is taken as TT: they differ by under 2 ms, far below any effect on
// the Sun's longitude at the forecast's resolution.
inline constexpr double kTdbMinusTtSeconds = 0.0;

}  // namespace zorb::forecast::assumption
