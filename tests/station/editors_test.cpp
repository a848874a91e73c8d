/*
 * Drives the locator and callsign editors with scripted keys and checks the text an editor
 * returns, the cells it leaves on the page and the keys it leaves in the queue. The fixture owns
 * one ScreenRig and gives the tests its console and platform by reference. run() goes through the
 * rig and gives nothing when the keys end before the field does, so an empty result means the
 * editor still wanted input. Tests that expect an exception queue their keys on the platform and
 * call the editor directly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/Console.hpp"
#include "shell/Failure.hpp"
#include "shell/Headless.hpp"
#include "station/FieldEditor.hpp"
#include "support/ScreenRig.hpp"

namespace zorb {
namespace {

using Editor = std::function<std::string(Console&)>;

class EditorTest : public ::testing::Test {
protected:
    // The attribute checks below expect makeAttribute(7, 1, false) for plain text, so this colour
    // has to be set before the page is cleared.
    EditorTest() {
        console.setColor(7, 1);
        console.clear();
    }

    // Runs the editor on the keys; nothing when they run out first.
    std::optional<std::string> run(const Editor& editor, const std::vector<Key>& keys) {
        return rig.edit(editor, keys);
    }
    // Each character becomes a one-character key, Escape included; extended keys have to go
    // through run().
    std::optional<std::string> type(const Editor& editor, std::string_view text) {
        std::vector<Key> keys;
        for (char c : text) keys.push_back(Key(1, c));
        return run(editor, keys);
    }
    std::string row(int r, int first, int last) const { return rowText(console.page(), r, first, last); }
    const Cell& cell(int r, int c) const { return console.cell(r, c); }

    // The editors' cursor is a character on the page: code 219, the full block that row() shows as
    // █, with the blink bit set.
    void expectCursorAt(int r, int c) const {
        EXPECT_EQ(cell(r, c).ch, 219) << "row " << r << " column " << c;
        EXPECT_EQ(cell(r, c).attr, makeAttribute(0, 1, true));
    }

    test::ScreenRig rig{"03-07-1996"};
    HeadlessPlatform& platform = rig.platform;
    Console& console = rig.console;
};

struct LocatorEditor {
    const char* name;
    Editor run;
    int row;
    int firstColumn;
    // True where Escape leaves the editor by an exception, false where it is refused like a wrong
    // character.
    bool escapeHandled;
};

const std::vector<LocatorEditor>& locatorEditors() {
    static const std::vector<LocatorEditor> editors = {
        {"own", runOwnLocatorEditor, 4, 71, true},
        {"first-run", runFirstRunLocatorEditor, 15, 34, false},
        {"partner", [](Console& c) { return runPartnerLocatorEditor(c, true); }, 16, 69, true},
    };
    return editors;
}

// What each position of a locator takes, as typed.
const char* const kLocatorPositions[6] = {
    "ABCDEFGHIJKLMNOPQRabcdefghijklmnopqr", "ABCDEFGHIJKLMNOPQRabcdefghijklmnopqr",
    "0123456789", "0123456789",
    "ABCDEFGHIJKLMNOPQRSTUVWXabcdefghijklmnopqrstuvwx", "ABCDEFGHIJKLMNOPQRSTUVWXabcdefghijklmnopqrstuvwx",
};

// Small letters lie 32 above the capitals, so 'f' (102) gives 'F' (70); other codes come back
// unchanged.
std::string upper(char c) { return std::string(1, (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c); }

// Every key at every position of every locator editor: an accepted one is
// echoed in upper case at that position, a refused one leaves the cursor
// there and prints nothing.
TEST_F(EditorTest, LocatorPositionsTakeOnlyTheirCharacters) {
    // Its first p - 1 characters fill the field up to the tested position: for p = 4 the script is
    // F, N, 3 and then the key.
    const std::string prefix = "FN31PR";
    for (const LocatorEditor& editor : locatorEditors()) {
        for (int p = 1; p <= 6; ++p) {
            // Two extended keys and the one-character key of code 0, which the loop over codes 1
            // to 255 does not make.
            std::vector<Key> keys = {extendedKey(';'), extendedKey('H'), Key(1, '\0')};
            for (int code = 1; code <= 255; ++code) keys.push_back(Key(1, static_cast<char>(code)));
            for (const Key& key : keys) {
                if (editor.escapeHandled && key == kEscape) continue;
                const std::string allowed = kLocatorPositions[p - 1];
                // The size test comes first, so a longer key is refused whatever character codes
                // it carries.
                const bool accepted = key.size() == 1 && key[0] != '\0' && allowed.find(key[0]) != std::string::npos;
                std::vector<Key> script;
                for (int i = 0; i < p - 1; ++i) script.push_back(Key(1, prefix[static_cast<size_t>(i)]));
                script.push_back(key);
                const std::optional<std::string> result = run(editor.run, script);
                // Position 3 of the own locator, for example, is column 71 + 3 - 1 = 73.
                const int column = editor.firstColumn + p - 1;
                SCOPED_TRACE(std::string(editor.name) + " position " + std::to_string(p) + " key code " +
                             std::to_string(static_cast<unsigned char>(key.back())) + " of " +
                             std::to_string(key.size()));
                if (accepted) {
                    EXPECT_EQ(row(editor.row, column, column), upper(key[0]));
                    EXPECT_EQ(cell(editor.row, column).attr, makeAttribute(7, 1, false));
                    // The sixth character ends the field without ENTER, so only there does the
                    // editor return.
                    if (p == 6) EXPECT_EQ(result, prefix.substr(0, 5) + upper(key[0]));
                    else expectCursorAt(editor.row, column + 1);
                } else {
                    // A refused key leaves the field unfinished, even at position 6, and the
                    // script has nothing more to offer.
                    EXPECT_FALSE(result.has_value());
                    expectCursorAt(editor.row, column);
                }
                // Stops at the first failing key; otherwise one fault could be reported for
                // thousands of combinations.
                ASSERT_FALSE(HasFailure());
            }
        }
    }
}

TEST_F(EditorTest, LocatorKeysGiveTheLocatorInUpperCase) {
    for (const LocatorEditor& editor : locatorEditors()) {
        SCOPED_TRACE(editor.name);
        // ENTER, Backspace, a blank and a cursor key in between change nothing.
        const std::optional<std::string> result =
            run(editor.run, {"f", "\r", "n", "\b", "3", " ", "1", extendedKey('K'), "p", "\r", "r", "x"});
        EXPECT_EQ(result, "FN31PR");
        // Seven columns are read for six characters: the blank shows that no cursor block stays
        // behind the full field.
        EXPECT_EQ(row(editor.row, editor.firstColumn, editor.firstColumn + 6), "FN31PR ");
        // The queue is emptied afterwards because the next editor in the loop uses the same
        // platform.
        EXPECT_EQ(platform.keysLeft(), 1u) << "the key after a full field belongs to the next screen";
        while (platform.keysLeft() > 0) platform.pollKey();
    }
}

TEST_F(EditorTest, FirstRunLocatorRefusesEscape) {
    // The literal is split because a hex escape takes every hex digit that follows: "\x1bf" would
    // be one escape, not Escape and f.
    EXPECT_EQ(type(runFirstRunLocatorEditor, "\x1b" "fn\x1b" "31pr"), "FN31PR");
}

TEST_F(EditorTest, OwnLocatorEscapeEndsTheProgramAfterThreeCharacters) {
    platform.typeText("fn3\x1b");
    EXPECT_THROW(runOwnLocatorEditor(console), EndRequest);
    EXPECT_EQ(platform.keysLeft(), 0u);
}

TEST_F(EditorTest, PartnerEscapeRestartsAtEveryPosition) {
    for (int p = 1; p <= 6; ++p) {
        SCOPED_TRACE(p);
        // For p = 1 Escape is the only key, for p = 6 it follows "fn31p". Odd and even positions
        // alternate between the field alone and the field with its prompts.
        platform.typeText(std::string("fn31pr").substr(0, static_cast<size_t>(p - 1)) + "\x1b");
        EXPECT_THROW(runPartnerLocatorEditor(console, p % 2 == 0), RestartRequest);
        EXPECT_EQ(platform.keysLeft(), 0u);
    }
}

TEST_F(EditorTest, OwnLocatorBlinksItsLabelAndBlanksTheOldLocator) {
    console.locate(4, 51);
    console.print("Locator:");
    console.locate(4, 71);
    console.print("JO40AB");
    EXPECT_FALSE(type(runOwnLocatorEditor, "k").has_value());
    // The label was printed from column 51, but the blinking stretch starts two columns earlier,
    // at 49.
    EXPECT_EQ(row(4, 49, 58), "  Locator:");
    for (int c = 49; c <= 58; ++c) EXPECT_EQ(cell(4, c).attr, makeAttribute(0, 1, true)) << c;
    EXPECT_EQ(row(4, 71, 76), "K█    ");
    expectCursorAt(4, 72);
}

TEST_F(EditorTest, PartnerPromptsAndFieldEntryAlone) {
    EXPECT_FALSE(type([](Console& c) { return runPartnerLocatorEditor(c, true); }, "kp2").has_value());
    EXPECT_EQ(row(12, 66, 78), "Now enter the");
    EXPECT_EQ(row(13, 65, 79), "grid locator of");
    EXPECT_EQ(row(14, 64, 80), "the other station");
    EXPECT_EQ(cell(12, 66).attr, makeAttribute(7, 1, false));
    EXPECT_EQ(row(16, 69, 74), "KP2█  ");

    // The field alone: empty again, cursor at position 1, prompts kept.
    console.locate(12, 60);
    // With no keys at all, the page shows just what the editor draws before its first key; the KP2
    // of the call above must be gone.
    EXPECT_FALSE(run([](Console& c) { return runPartnerLocatorEditor(c, false); }, {}).has_value());
    EXPECT_EQ(row(16, 69, 74), "█     ");
    EXPECT_EQ(row(12, 66, 78), "Now enter the");
    EXPECT_EQ(row(14, 64, 80), "the other station");
    EXPECT_EQ(type([](Console& c) { return runPartnerLocatorEditor(c, false); }, "kp20aa"), "KP20AA");
}

TEST_F(EditorTest, CallsignTakesCodes48To122InUpperCase) {
    for (int code = 1; code <= 255; ++code) {
        // ENTER would end the field at once instead of being tested as a character.
        if (code == 13) continue;
        SCOPED_TRACE(code);
        const char c = static_cast<char>(code);
        // ENTER follows each code, so an accepted one returns itself and a refused one returns the
        // NOCALL of an empty field.
        const std::optional<std::string> result = run(runCallsignEditor, {Key(1, c), "\r"});
        if (code >= 48 && code <= 122) {
            EXPECT_EQ(result, upper(c));
            EXPECT_EQ(row(13, 34, 35), upper(c) + " ");
        } else {
            EXPECT_EQ(result, "NOCALL");  // refused, so ENTER was the first key taken
            EXPECT_EQ(row(13, 34, 35), "  ");
        }
        while (platform.keysLeft() > 0) platform.pollKey();
    }
}

TEST_F(EditorTest, CallsignEndings) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        std::string callsign;
        std::string shown;  // columns 34 to 43, filled with "#" before
        size_t keysLeft;
    };
    // The "#" filling shows which cells the editor touches. After "DL1" and ENTER, three cells
    // hold text, the cursor's cell is blank and six marks remain. NOCALL is returned but not
    // printed, so ENTER alone blanks one cell.
    const std::vector<Case> cases = {
        {"ENTER first", {"\r", "x"}, "NOCALL", " #########", 1},
        {"ENTER after three", {"d", "l", "1", "\r"}, "DL1", "DL1 ######", 0},
        {"nine characters end it", {"d", "l", "1", "a", "b", "c", "x", "y", "z", "\r"}, "DL1ABCXYZ", "DL1ABCXYZ ", 1},
        {"refused keys", {"\x1b", " ", "/", "-", extendedKey(';'), "z", ":", "?", "\r"}, "Z:?", "Z:? ######", 0},
        {"lower case", {"o", "e", "3", "z", "z", "q", "\r"}, "OE3ZZQ", "OE3ZZQ ###", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        console.locate(13, 34);
        console.print(std::string(10, '#'));
        EXPECT_EQ(run(runCallsignEditor, c.keys), c.callsign);
        EXPECT_EQ(row(13, 34, 43), c.shown);
        EXPECT_EQ(platform.keysLeft(), c.keysLeft);
        while (platform.keysLeft() > 0) platform.pollKey();
    }
}

TEST_F(EditorTest, CallsignCursorBlinksAtTheNextPosition) {
    EXPECT_FALSE(type(runCallsignEditor, "dl").has_value());
    expectCursorAt(13, 36);
    EXPECT_EQ(cell(13, 34).attr, makeAttribute(7, 1, false));
    // The cursor cell has foreground 0, yet the console's own colour must still be 7 while the
    // editor waits.
    EXPECT_EQ(console.foreground(), 7);
}

}  // namespace
}  // namespace zorb
