// The modern shower table, compiled in: one row a line, as the reference
// table prints the numbers (whole degrees for most IMO radiants).
//
// Columns: code, name, activity window (month, day of start; month, day of
// end, both days included), lambda_max (deg, J2000), radiant at maximum
// (RA, Dec, deg, J2000, geocentric), drift (RA, Dec, deg per day), V_inf
// (km/s), r, ZHR, B+ and B- (per degree of solar longitude), radio only.
// NaN is "not in the table": ZHR "var" or none, r, B or drift unknown, and
// the maximum and radiant of ANT, which is the sporadic antihelion source
// and never a shower here. The defaults for these are assumptions (see
// Assumptions.hpp), not data.
//
// Sources (the tag at the end of each row):
//   I27    IMO 2027 Meteor Shower Calendar (J. Rendtel ed., IMO INFO(3-26)),
//          table 5 (working list); values as in the 2026 calendar (IMO
//          INFO(3-25)) except PER ZHR, DRA radiant, AND, ELY/NOO start, NOO V.
//   I26d   drift: straight-line fit to the IMO 2026 calendar table 6
//          positions within 12 days of the maximum (about 0.1 deg/day).
//   I26p   ANT: IMO 2026 calendar table 6 positions (region, no drift).
//   MEO-B  B: Moorhead, Egal, Brown, Moser & Cooke 2019, J. Spacecraft
//          Rockets, arXiv:1904.06370, table 5 (NASA MEO), fitted around
//          MEO's own peak.
//   MEO-dB drift and B from the same MEO table.
//   J94-B  B: Jenniskens 1994, A&A 287:990, table 3b (single profile).
//   CMOR   Brown, Weryk, Wong & Jones 2008, Icarus 195:317 (Canadian Meteor
//          Orbit Radar, via the IAU MDC database, Jopek & Kanuchova 2017);
//          V_inf = sqrt(Vg^2 + 11.2^2); window = radar detection span.
//   EST    ZHR is an estimate: published radar hourly rates scaled by 0.5 so
//          that the Daytime Arietids match their IMO ZHR of 30.
#include "forecast/Sources.hpp"

#include <limits>

namespace zorb::forecast {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Built on first use, so that other files' static objects may read it.
std::vector<ShowerEntry> buildTable() {
    return {
    {"ANT", "Antihelion Source", 12, 10, 9, 20, kNaN, kNaN, kNaN, kNaN, kNaN, 30, 3.0, 4, kNaN, kNaN, false},  // I27 I26p
    {"QUA", "Quadrantids", 12, 28, 1, 12, 283.15, 230, 49, 0.68, -0.19, 41, 2.1, 80, 0.865, 0.827, false},  // I27 I26d MEO-B
    {"GUM", "gamma-Ursae Minorids", 1, 10, 1, 22, 298, 228, 67, 0.80, -0.40, 31, 3.0, 3, kNaN, kNaN, false},  // I27 I26d
    {"ACE", "alpha-Centaurids", 1, 31, 2, 20, 319.4, 211, -58, 1.21, -0.29, 58, 2.0, 6, 0.18, 0.18, false},  // I27 I26d J94-B
    {"LYR", "April Lyrids", 4, 14, 4, 30, 32.32, 271, 34, 1.06, 0.00, 49, 2.1, 18, 1.229, 4.62, false},  // I27 I26d MEO-B
    {"PPU", "pi-Puppids", 4, 15, 4, 28, 33.5, 110, -45, 0.50, -0.10, 18, 2.0, kNaN, kNaN, kNaN, false},  // I27 I26d ZHR var
    {"ETA", "eta-Aquariids", 4, 19, 5, 28, 45.5, 338, -1, 0.86, 0.40, 66, 2.4, 50, 0.125, 0.079, false},  // I27 I26d MEO-B
    {"NOC", "Northern Daytime omega-Cetids", 4, 6, 5, 19, 45.5, 9, 17.3, 0.92, 0.35, 38.5, kNaN, kNaN, kNaN, kNaN, true},  // CMOR
    {"OCE", "Southern Daytime omega-Cetids", 4, 8, 5, 23, 45.5, 20.5, -6.1, 0.90, 0.43, 38.6, kNaN, 10, kNaN, kNaN, true},  // CMOR EST
    {"ELY", "eta-Lyrids", 5, 5, 5, 14, 50, 291, 43, 1.00, 0.10, 43, 3.0, 3, kNaN, kNaN, false},  // I27 I26d
    {"ZPE", "Daytime zeta-Perseids", 5, 19, 6, 20, 74.5, 57.4, 23.4, 0.96, 0.19, 28.7, kNaN, 20, kNaN, kNaN, true},  // CMOR EST
    {"ARI", "Daytime Arietids", 5, 14, 6, 24, 76.7, 43, 24, 1.00, 0.00, 38, 2.8, 30, 0.065, 0.055, true},  // I27 I26d MEO-B
    {"JBO", "June Bootids", 6, 22, 7, 2, 90.3, 221, 48, 0.20, -0.20, 18, 2.2, kNaN, kNaN, kNaN, false},  // I27 I26d ZHR var
    {"BTA", "Daytime beta-Taurids", 6, 22, 7, 2, 93.5, 82, 20, 0.85, 0.04, 29.6, kNaN, 12, kNaN, kNaN, true},  // CMOR EST
    {"JPE", "July Pegasids", 7, 1, 7, 20, 108, 347, 11, 0.86, 0.20, 63, 3.0, 3, kNaN, kNaN, false},  // I27 I26d
    {"GDR", "July gamma-Draconids", 7, 25, 7, 31, 125.13, 280, 51, 1.00, 0.00, 27, 3.0, 5, kNaN, kNaN, false},  // I27 I26d
    {"SDA", "Southern delta-Aquariids", 7, 12, 8, 23, 128, 340, -16, 0.76, 0.25, 41, 2.5, 25, 0.109, 0.071, false},  // I27 I26d MEO-B
    {"CAP", "alpha-Capricornids", 7, 3, 8, 15, 128, 307, -10, 0.91, 0.28, 23, 2.5, 5, 0.059, 0.091, false},  // I27 I26d MEO-B
    {"ERI", "eta-Eridanids", 7, 31, 8, 19, 135, 41, -11, 0.90, 0.40, 64, 3.0, 3, kNaN, kNaN, false},  // I27 I26d
    {"PER", "Perseids", 7, 17, 8, 24, 140, 48, 58, 1.28, 0.10, 59, 2.2, 110, 0.2, 0.2, false},  // I27 I26d J94-B
    {"KCG", "kappa-Cygnids", 8, 3, 8, 28, 144, 286, 59, 0.50, 0.70, 23, 3.0, 3, 0.069, 0.069, false},  // I27 I26d MEO-B
    {"AUR", "Aurigids", 8, 28, 9, 5, 158.6, 91, 39, 1.05, -0.05, 66, 2.5, 6, 0.19, 0.19, false},  // I27 I26d MEO-B
    {"SPE", "September epsilon-Perseids", 9, 5, 9, 21, 166.7, 48, 40, 1.06, 0.06, 64, 2.5, 8, 0.193, 0.193, false},  // I27 I26d MEO-B
    {"SLY", "September Lyncids", 9, 10, 10, 8, 170, 113, 56, 1.40, -0.20, 60, 3.0, 3, kNaN, kNaN, false},  // I27 I26d
    {"DSX", "Daytime Sextantids", 9, 20, 10, 6, 188, 156, -2, 0.80, 0.00, 32, 2.5, 5, 0.063, 0.167, true},  // I27 I26d MEO-B
    {"OCT", "October Camelopardalids", 10, 5, 10, 6, 192.58, 164, 79, kNaN, kNaN, 47, 2.5, 5, kNaN, kNaN, false},  // I27
    {"DRA", "October Draconids", 10, 6, 10, 10, 195.4, 263, 56, 0.34, -0.05, 20, 2.6, 5, 7.225, 7.225, false},  // I27 MEO-dB
    {"EGE", "epsilon-Geminids", 10, 14, 10, 27, 205, 102, 27, 1.00, 0.00, 70, 3.0, 3, 0.082, 0.082, false},  // I27 I26d J94-B
    {"ORI", "Orionids", 10, 2, 11, 7, 208, 95, 16, 0.66, 0.06, 66, 2.5, 20, 0.12, 0.119, false},  // I27 I26d MEO-B
    {"LMI", "Leonis Minorids", 10, 19, 10, 27, 211, 162, 37, 1.00, -0.40, 62, 3.0, 2, 0.093, 0.079, false},  // I27 I26d MEO-B
    {"STA", "Southern Taurids", 9, 20, 11, 20, 223, 52, 15, 0.81, 0.13, 27, 2.3, 7, 0.026, 0.026, false},  // I27 I26d MEO-B
    {"NTA", "Northern Taurids", 10, 20, 12, 10, 230, 58, 22, 0.88, 0.20, 29, 2.3, 5, 0.026, 0.026, false},  // I27 I26d MEO-B
    {"LEO", "Leonids", 11, 6, 11, 30, 235.27, 152, 22, 0.60, -0.28, 71, 2.5, 15, 0.39, 0.39, false},  // I27 I26d J94-B
    {"AMO", "alpha-Monocerotids", 11, 15, 11, 25, 239.32, 117, 1, 0.80, -0.20, 65, 2.4, kNaN, kNaN, kNaN, false},  // I27 I26d ZHR var
    {"NOO", "November Orionids", 11, 14, 12, 6, 246, 91, 16, 0.80, 0.00, 43, 3.0, 3, kNaN, kNaN, false},  // I27 I26d
    {"PHO", "Phoenicids", 12, 1, 12, 5, 249.5, 8, -27, 0.60, -0.10, 15, 2.8, kNaN, 0.3, 0.3, false},  // I27 I26d J94-B ZHR var
    {"AND", "Andromedids", 11, 12, 12, 10, 254, 25, 51, kNaN, kNaN, 18, 3.0, 5, kNaN, kNaN, false},  // I27
    {"PUP", "Puppid-Velids", 12, 1, 12, 15, 255, 123, -45, 0.60, 0.00, 44, 2.9, 10, 0.034, 0.034, false},  // I27 I26d J94-B
    {"MON", "December Monocerotids", 12, 1, 12, 19, 257, 100, 8, 0.82, -0.08, 41, 3.0, 3, 0.25, 0.25, false},  // I27 I26d MEO-B
    {"HYD", "sigma-Hydrids", 12, 3, 12, 20, 257, 125, 2, 0.80, -0.20, 58, 3.0, 7, 0.1, 0.1, false},  // I27 I26d MEO-B
    {"GEM", "Geminids", 12, 4, 12, 20, 262.2, 112, 33, 1.00, -0.06, 35, 2.6, 150, 0.15, 0.462, false},  // I27 I26d MEO-B
    {"URS", "Ursids", 12, 17, 12, 26, 270.7, 217, 76, 0.00, -0.40, 33, 2.8, 10, 2.292, 1.258, false},  // I27 I26d MEO-B
    {"COM", "Comae Berenicids", 12, 4, 1, 30, 271, 164, 29, 0.92, -0.42, 65, 3.0, 3, kNaN, kNaN, false},  // I27 I26d
    };
}

}  // namespace

const std::vector<ShowerEntry>& showerTable() {
    static const std::vector<ShowerEntry> table = buildTable();
    return table;
}

const ShowerEntry* findShower(const std::string& code) {
    for (const ShowerEntry& e : showerTable())
        if (e.code == code) return &e;
    return nullptr;
}

}  // namespace zorb::forecast
