#pragma once
// A screen of the main road run on its own: the rig with the program state
// a start-up would have left for the given station.

#include <string>

#include "support/ScreenRig.hpp"

namespace zorb::test {

struct ScreenBench : ScreenRig {
    explicit ScreenBench(const std::string& today, StationSettings settings = {"NOCALL", "FN31PR", "01-01-1996"})
        : ScreenRig(today) {
        console.setColor(7, 1);
        state.currentMonthName = monthName(monthOf(today));
        state.settings = std::move(settings);
    }
};

}  // namespace zorb::test
