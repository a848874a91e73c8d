#pragma once
// A started program without its main screen: state loaded as the start-up
// leaves it, the own locator JO40AB drawn, so that a screen of the
// prediction road can be run on its own with scripted keys.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/Screens.hpp"
#include "shell/Failure.hpp"
#include "shell/Headless.hpp"
#include "screens/ProgramState.hpp"

namespace zorb::test {

enum class Outcome { Returned, Restarted, WaitingForKey };

class RoadRig {
public:
    explicit RoadRig(std::string today = "01-03-1996", std::string ownLocator = "JO40AB")
        : platform(std::move(today)), console(platform), ctx{console, platform, state, "USER.DAT"} {
        console.setColor(7, 1);
        console.clear();
        static_cast<StartupTables&>(state) = loadStartupTables();
        state.settings = StationSettings{"NOCALL", ownLocator, "01-01-1996"};
        state.work.ownPosition = locatorToPosition(ownLocator);
    }

    RoadRig& keys(const std::vector<Key>& k) {
        platform.pushKeys(k);
        return *this;
    }

    // Runs one screen; `next` holds what it returned.
    template <typename ScreenCall>
    Outcome run(ScreenCall call) {
        try {
            next = call(ctx);
            return Outcome::Returned;
        } catch (const RestartRequest&) {
            return Outcome::Restarted;
        } catch (const KeysExhausted&) {
            return Outcome::WaitingForKey;
        }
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

    std::string row(int r, int first = 1, int last = 80) const { return rowText(console.page(), r, first, last); }
    const Cell& cell(int r, int c) const { return console.cell(r, c); }

    HeadlessPlatform platform;
    Console console;
    ProgramState state;
    Context ctx;
    Next next;
};

inline bool cellsAre(const Console& console, int row, int first, int last, std::uint8_t attribute) {
    for (int c = first; c <= last; ++c)
        if (console.cell(row, c).attr != attribute) return false;
    return true;
}

}  // namespace zorb::test
