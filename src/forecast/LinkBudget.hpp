// A real station pair against the standard one: what the own station
// hears while the partner transmits.
#pragma once

#include "forecast/Assumptions.hpp"
#include "forecast/Forecast.hpp"

#include <optional>

namespace zorb::forecast {

// Limits of what the link budget accepts: a wide margin around amateur
// stations (a 1 W portable to the largest licensed power, a dipole under
// the ground to a big array, a threshold far below any VHF receiver's noise
// floor to a deaf one), so a mistyped unit is refused rather than forecast.
inline constexpr double kMinPowerW = 1.0, kMaxPowerW = 10000.0;
inline constexpr double kMinGainDbi = -10.0, kMaxGainDbi = 40.0;
inline constexpr double kMinThresholdDbm = -170.0, kMaxThresholdDbm = -80.0;

struct LinkBudget {
    double ownPowerW = assumption::kStandardTransmitPowerW;  // heard by the partner only, not in the rate shown
    double ownGainDbi = assumption::kStandardAntennaGainDbi;
    double ownThresholdDbm = assumption::kStandardThresholdDbm;
    double partnerPowerW = assumption::kStandardTransmitPowerW;
    double partnerGainDbi = assumption::kStandardAntennaGainDbi;
    // The own gain and threshold taken together as one number, dB against
    // the standard station's 14 dBi and -130 dBm; a calibration sets it in
    // place of the two.
    std::optional<double> calibratedReceivingSideDb;
};

// (G_R - 14 dBi) - (P_min + 130 dBm), or the calibrated value.
double receivingSideDb(const LinkBudget& link);

// The whole budget of partner to own station against the standard one,
// dB: 10 log10(P_T / 400 W) + (G_T - 14 dBi) + the receiving side.
double linkBudgetDb(const LinkBudget& link);

/*
 * Echoes per hour of one source for a budget, from the standard station's.
 *
 * The received power of a trail goes as P_T G_T G_R q^2 and the number of
 * trails above a line density q as q^-(s - 1) (physics notes 1.4), so a
 * budget b (a power ratio) moves the threshold's q by b^-1/2 and the count
 * by b^((s - 1) / 2): each source by its own mass index, not one offset.
 */
double rateForBudget(double standardEchoesPerHour, double massIndex, double budgetDb);

// The step's expected echoes per hour at the own station: its sources
// summed, each by its own s; 0 where the level is none.
double stationEchoesPerHour(const ForecastStep& step, double budgetDb);

}  // namespace zorb::forecast
