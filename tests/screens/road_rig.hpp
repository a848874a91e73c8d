#pragma once
// A started program without its main screen: state loaded as the start-up
// leaves it, the own locator JO40AB drawn, so that a screen of the
// prediction road can be run on its own with scripted keys.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ScreenRig.hpp"

namespace zorb::test {

class RoadRig : public ScreenRig {
public:
    explicit RoadRig(std::string today = "01-03-1996", std::string ownLocator = "JO40AB") : ScreenRig(std::move(today)) {
        startedAt(ownLocator);
    }

    Outcome showList(int month) {
        return run([month](Context& c) { return runShowerList(c, month); });
    }

    // The state a picked shower and a typed partner locator leave behind.
    void choose(int position, const std::string& partner) {
        state.work.selected = state.catalogue.at(position);
        state.work.partnerLocator = partner;
    }

    // As the path check leaves it for the prediction screen.
    void preparePrediction(int position, const std::string& partner) {
        choose(position, partner);
        ScreenWork& w = state.work;
        w.radiant = radiantOf(w.selected, state.constants);
        w.date = choosePredictionDate(w.selected, platform.today());
        w.path = computePathGeometry(w.ownPosition, locatorToPosition(partner), state.constants);
    }

    // Catalogue positions of the choosable rows, matched in catalogue order.
    std::vector<int> listedPositions() const {
        std::vector<int> positions;
        int from = 1;
        for (int k = 1; k <= state.work.selectionCount; ++k) {
            const std::string& text = state.work.selection[static_cast<size_t>(k)].text();
            int p = from;
            while (p <= kShowerCount && state.catalogue.at(p).text() != text) ++p;
            if (p > kShowerCount) {
                ADD_FAILURE() << "row " << k << " is no catalogue record after position " << from - 1;
                break;
            }
            positions.push_back(p);
            from = p + 1;
        }
        return positions;
    }

};

inline bool cellsAre(const Console& console, int row, int first, int last, std::uint8_t attribute) {
    for (int c = first; c <= last; ++c)
        if (console.cell(row, c).attr != attribute) return false;
    return true;
}

}  // namespace zorb::test
