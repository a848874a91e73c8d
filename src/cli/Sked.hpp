#pragma once
// A sked sheet: the best windows of one night for a path, with the
// transmit periods shared out by the region's convention.

#include <optional>
#include <string>

#include "cli/ForecastModel.hpp"
#include "cli/Output.hpp"

namespace zorb::cli {

// 2: the link budget and the own station's echoes per hour at the end.
inline constexpr int kSkedSchemaVersion = 2;

// Who transmits in the 1st, 3rd, 5th ... periods counted from the full hour.
struct FirstPeriod {
    bool ownFirst = true;
    int region = 1;
    bool overridden = false;  // --first
    std::string rule;         // one sentence naming the rule and how it fell
};

// IARU Region 1: the own station transmits first when it beams toward the
// north or the west, that is when its initial bearing's nearest cardinal
// point is north or west (bearing above 225 or up to 45 degrees); a bearing
// exactly on NE counts as north, exactly on SW as south. Region 2: the
// westernmost station first (the shorter way round), on one meridian the
// northernmost.
FirstPeriod firstPeriod(const forecast::Path& path, int region, const std::optional<bool>& ownFirstOverride,
                        const std::string& ownName, const std::string& partnerName);

// Region 2 for an own station in the Americas (longitudes 170 W to 30 W), else 1.
int defaultRegion(const forecast::Station& own);

struct SkedDocument {
    ForecastRun run;
    CivilDate night;  // 12:00 local on this date to 12:00 the next day
    Seconds start, end;
    int hours = 1;
    int periodSeconds = 30;
    FirstPeriod first;
    Zone ownZone, partnerZone;  // partnerZone nullopt: not given
    bool partnerZoneGiven = false;
    std::vector<Window> windows;  // in time order
    std::vector<int> ranks;       // 1 for the best
};

SkedDocument planSked(ForecastRun run, const CivilDate& night, Seconds start, Seconds end, int hours,
                      int periodSeconds, const FirstPeriod& first, const Zone& ownZone, const Zone& partnerZone,
                      bool partnerZoneGiven);

// The periods a station transmits in, as the sheet states them:
// "seconds 00-30 of every minute", "00:00-02:30, 05:00-07:30 ... of every hour".
std::string periodText(int periodSeconds, bool first);

std::string renderSked(const SkedDocument& sked, Format format);

}  // namespace zorb::cli
