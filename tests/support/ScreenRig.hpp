#pragma once
// The one rig for running the program, a screen or a field editor headless:
// a platform with a fixed date and scripted keys, its console, the program
// state with its context, and USER.DAT in a temporary folder of its own.
// A run stops where the keys run out; the page, the file and what the run
// returned can then be read. The fuzzers use it too, so it needs no
// GoogleTest.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/Dates.hpp"
#include "program/Program.hpp"
#include "screens/Screens.hpp"
#include "shell/Console.hpp"
#include "shell/Failure.hpp"
#include "shell/Headless.hpp"
#include "support/TempFolder.hpp"

namespace zorb::test {

inline std::string userDat(const std::string& callsign, const std::string& locator, const std::string& date) {
    return callsign + "\r\n" + locator + "\r\n" + date + "\r\n";
}

// How a screen run ended.
enum class Outcome { Returned, Restarted, WaitingForKey };

// PlatformType: HeadlessPlatform or a test's own kind of it.
template <typename PlatformType = HeadlessPlatform>
class BasicScreenRig {
public:
    explicit BasicScreenRig(std::string today = "01-03-1996")
        : platform(std::move(today)), console(platform), ctx{console, platform, state, folder.file("USER.DAT")} {}
    BasicScreenRig(const BasicScreenRig&) = delete;
    BasicScreenRig& operator=(const BasicScreenRig&) = delete;

    // The state a start-up leaves for the screens after the main screen:
    // the tables, the station NOCALL at ownLocator, the cleared blue page.
    BasicScreenRig& startedAt(const std::string& ownLocator) {
        console.setColor(7, 1);
        console.clear();
        static_cast<StartupTables&>(state) = loadStartupTables();
        state.currentMonthName = monthName(monthOf(platform.today()));
        state.settings = StationSettings{"NOCALL", ownLocator, "01-01-1996"};
        state.work.ownPosition = locatorToPosition(ownLocator);
        return *this;
    }

    BasicScreenRig& keys(const std::vector<Key>& k) {
        platform.pushKeys(k);
        return *this;
    }
    BasicScreenRig& type(std::string_view text) {
        platform.typeText(text);
        return *this;
    }

    // What the call returns, or nullopt when it was still waiting for a key
    // as the keys ran out.
    template <typename Call>
    auto untilKeysRunOut(Call call) -> std::optional<decltype(call())> {
        try {
            return call();
        } catch (const KeysExhausted&) {
            return std::nullopt;
        }
    }

    // The whole program from launch: its exit status, or nullopt.
    std::optional<int> run() {
        return untilKeysRunOut([&] { return runProgram(platform, console, settingsFile()); });
    }

    // One screen on the context; `next` holds what it returned.
    template <typename ScreenCall>
    Outcome run(ScreenCall call) {
        try {
            const std::optional<Next> result = untilKeysRunOut([&] { return call(ctx); });
            if (!result) return Outcome::WaitingForKey;
            next = *result;
            return Outcome::Returned;
        } catch (const RestartRequest&) {
            return Outcome::Restarted;
        }
    }

    // One screen with the keys given: what it returned, or nullopt.
    template <typename ScreenCall>
    std::optional<Next> with(const std::vector<Key>& k, ScreenCall call) {
        keys(k);
        return untilKeysRunOut([&] { return call(ctx); });
    }

    // A field editor on the console with the keys given.
    template <typename Editor>
    std::optional<std::string> edit(const Editor& editor, const std::vector<Key>& k) {
        keys(k);
        return untilKeysRunOut([&] { return editor(console); });
    }

    std::filesystem::path settingsFile() const { return folder.file("USER.DAT"); }
    void writeSettings(std::string_view bytes) const { folder.write("USER.DAT", bytes); }
    void removeSettings() const { folder.remove("USER.DAT"); }
    // Contents of USER.DAT, or nullopt when there is none.
    std::optional<std::string> settingsBytes() const { return folder.read("USER.DAT"); }

    // The console's page; every wait for a key and every end has shown it,
    // so after a run of the program it is also the page last shown.
    const Page& page() const { return console.page(); }
    std::string row(int r, int first = 1, int last = 80) const { return rowText(console.page(), r, first, last); }
    std::string text() const { return pageText(console.page()); }
    const Cell& cell(int r, int c) const { return console.cell(r, c); }

    TempFolder folder{"zorb-test"};
    PlatformType platform;
    Console console;
    ProgramState state;
    Context ctx;
    Next next;
};

using ScreenRig = BasicScreenRig<>;

}  // namespace zorb::test
