// Meteor sources of the forecast: the showers of the modern table and the
// six sporadic sources, each as radiant samples with a strength at an
// instant.
#pragma once

#include "forecast/Time.hpp"
#include "forecast/Vec3.hpp"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zorb::forecast {

// One direction a source's meteors come from (unit vector toward the
// radiant, J2000) and its share of the source, the shares of one source
// adding up to 1.
struct RadiantSample {
    Vec3 directionJ2000;
    double share = 1.0;
};

// A source's samples, held in place: every step builds a dozen sources,
// and none of them should cost an allocation. Room for the sporadic
// pattern's 17; more is refused.
class RadiantSamples {
public:
    static constexpr std::size_t kCapacity = 17;

    RadiantSamples() {}
    RadiantSamples(std::initializer_list<RadiantSample> samples) {
        for (const RadiantSample& s : samples) push_back(s);
    }

    void push_back(const RadiantSample& s) {
        if (size_ == kCapacity) throw std::length_error("more radiant samples than a source holds");
        std::construct_at(&slots_.items[size_++], s);
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const RadiantSample* begin() const { return slots_.items; }
    const RadiantSample* end() const { return slots_.items + size_; }
    const RadiantSample& operator[](std::size_t i) const { return slots_.items[i]; }
    const RadiantSample& at(std::size_t i) const {
        if (i >= size_) throw std::out_of_range("no such radiant sample");
        return slots_.items[i];
    }

private:
    // Left unset until used: filling all 17 each time would cost what the
    // allocation did.
    union Slots {
        Slots() {}
        RadiantSample items[kCapacity];
    } slots_;
    std::size_t size_ = 0;
};

// code and name view text that outlives every step: the tables' own, or a
// literal.
struct Source {
    // Not value-initialised: a step makes a dozen, and zeros in the
    // samples' room unused would cost more than the rest of the making.
    Source() {}

    std::string_view code;     // IAU code ("QUA"), or the sporadic source ("NAP" ...)
    std::string_view name;     // "Quadrantids", "North apex" ...
    bool sporadic = false;
    double massIndex = 2.0;    // s, from r where the table gives r
    // Flux in ZHR-equivalent per hour at the instant, on one scale for
    // showers and sporadic sources (the anchor is an assumption).
    double strength = 0.0;
    // The strength's range over the peak-time uncertainty (equal to
    // strength for sporadic sources and for a shower held at its peak).
    double strengthLow = 0.0;
    double strengthHigh = 0.0;
    RadiantSamples samples;
};

struct SourceSelection {
    bool sporadic = true;            // the six sporadic sources
    bool allShowers = true;          // every shower active at the instant
    std::vector<std::string> codes;  // else only these showers (IAU codes)
    bool holdAtPeak = false;         // showers at their peak strength, radiant at the maximum
};

// Every selected source with a strength above zero at t.
std::vector<Source> activeSources(Instant t, const SourceSelection& selection);
// The same into out (its old content replaced), whose room a caller can
// keep from step to step.
void activeSources(Instant t, const SourceSelection& selection, std::vector<Source>& out);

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
