// Meteor sources of the forecast: the showers of the modern table and the
// six sporadic sources, each as radiant samples with a strength at an
// instant.
#pragma once

#include "forecast/Time.hpp"
#include "forecast/Vec3.hpp"

#include <string>
#include <vector>

namespace zorb::forecast {

// One direction a source's meteors come from (unit vector toward the
// radiant, J2000) and its share of the source, the shares of one source
// adding up to 1.
struct RadiantSample {
    Vec3 directionJ2000;
    double share = 1.0;
};

struct Source {
    std::string code;          // IAU code ("QUA"), or the sporadic source ("NAP" ...)
    std::string name;          // "Quadrantids", "North apex" ...
    bool sporadic = false;
    double massIndex = 2.0;    // s, from r where the table gives r
    // Flux in ZHR-equivalent per hour at the instant, on one scale for
    // showers and sporadic sources (the anchor is an assumption).
    double strength = 0.0;
    // The strength's range over the peak-time uncertainty (equal to
    // strength for sporadic sources and for a shower held at its peak).
    double strengthLow = 0.0;
    double strengthHigh = 0.0;
    std::vector<RadiantSample> samples;
};

struct SourceSelection {
    bool sporadic = true;            // the six sporadic sources
    bool allShowers = true;          // every shower active at the instant
    std::vector<std::string> codes;  // else only these showers (IAU codes)
    bool holdAtPeak = false;         // showers at their peak strength, radiant at the maximum
};

// Every selected source with a strength above zero at t.
std::vector<Source> activeSources(Instant t, const SourceSelection& selection);

// The table's showers, for lookups by code (names, lambda_max, and so on).
struct ShowerEntry {
    std::string code;
    std::string name;
    int startMonth, startDay, endMonth, endDay;  // activity window, both days included
    double lambdaMaxDeg;   // J2000; NaN where the table has none (ANT)
    double raDeg, decDeg;  // radiant at the maximum, J2000
    double raDriftDegPerDay, decDriftDegPerDay;
    double vInfKmS;  // not used for heights: one layer for all speeds (Forecast.hpp, Simplifications)
    double populationIndex;  // r; NaN where unknown
    double zhr;              // NaN where variable or unknown
    double bPlus, bMinus;    // per degree of solar longitude; NaN where unknown
    bool radioOnly;
};
const std::vector<ShowerEntry>& showerTable();
const ShowerEntry* findShower(const std::string& code);

}  // namespace zorb::forecast
