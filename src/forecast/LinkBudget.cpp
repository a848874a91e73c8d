/*
 * Turns a station pair's power, gains and threshold into one dB offset from the standard station,
 * then scales each source's echo rate by it before summing, since sources with different mass
 * indices respond differently.
 */
#include "forecast/LinkBudget.hpp"

#include <cmath>

namespace zorb::forecast {

namespace as = assumption;

double receivingSideDb(const LinkBudget& link) {
    if (link.calibratedReceivingSideDb) return *link.calibratedReceivingSideDb;
    return (link.ownGainDbi - as::kStandardAntennaGainDbi) - (link.ownThresholdDbm - as::kStandardThresholdDbm);
}

double linkBudgetDb(const LinkBudget& link) {
    return 10.0 * std::log10(link.partnerPowerW / as::kStandardTransmitPowerW) +
           (link.partnerGainDbi - as::kStandardAntennaGainDbi) + receivingSideDb(link);
}

double rateForBudget(double standardEchoesPerHour, double massIndex, double budgetDb) {
    // At s = 2, +10 dB multiplies the rate by 10^0.5, about 3.16; 0 dB leaves it unchanged.
    return standardEchoesPerHour * std::pow(10.0, budgetDb / 10.0 * (massIndex - 1.0) / 2.0);
}

double stationEchoesPerHour(const ForecastStep& step, double budgetDb) {
    if (!step.levelDb) return 0.0;
    double rate = 0;
    for (const SourceContribution& c : step.sources) rate += rateForBudget(c.echoesPerHour, c.massIndex, budgetDb);
    return rate;
}

}  // namespace zorb::forecast
