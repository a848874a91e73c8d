/*
 * Feeds raw terminal bytes to the key parser and compares the keys that come out with the codes a
 * PC keyboard would give. Time is a plain number handed in with the bytes, so the escape delay is
 * tested without waiting. Most cases sit in one table: runCase plays the arrivals into a new
 * parser, asks it for what has expired, and show turns the keys into text for comparison. The
 * remaining tests hold on to a parser between calls to look at its deadline and at longer delays,
 * or send the code page's glyphs through it and back.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/Cp437.hpp"
#include "terminal/KeyParser.hpp"

namespace zorb {
namespace {

// A key without a character is two bytes, a zero and then the PC's scan code: pc(59) is F1, and
// pc('H') is cursor up because its scan code 72 is the letter H.
Key pc(int code) { return Key{'\0', static_cast<char>(code)}; }
// The parentheses make 1 a count, giving a key of one byte; braces would make it a character of
// its own.
Key ch(int code) { return Key(1, static_cast<char>(code)); }

// Bytes arriving at a time; the parser is then asked what has expired at
// the case's end time.
struct Arrival {
    std::string bytes;
    // Milliseconds on the test's own clock; within a case they must not run backwards.
    std::int64_t ms;
};

struct ParserCase {
    const char* name;
    std::vector<Arrival> arrivals;
    // When expire is called. It decides whether an unfinished sequence is still waiting or is
    // given up.
    std::int64_t endMs;
    std::vector<Key> expected;
};

// The parser is new for each case, so bytes left waiting by one cannot spoil the next. Keys from
// feed come first and expired ones last, the order in which a reader would get them.
std::vector<Key> runCase(const ParserCase& c) {
    KeyParser parser;
    std::vector<Key> keys;
    for (const Arrival& a : c.arrivals)
        for (Key& k : parser.feed(a.bytes, a.ms)) keys.push_back(k);
    for (Key& k : parser.expire(c.endMs)) keys.push_back(k);
    return keys;
}

// The brackets keep key boundaries visible: F1 gives "[0 59 ]", while a zero key followed by a
// semicolon would give "[0 ][59 ]".
std::string show(const std::vector<Key>& keys) {
    std::string out;
    for (const Key& k : keys) {
        out += "[";
        for (unsigned char b : k) out += std::to_string(b) + " ";
        out += "]";
    }
    return out;
}

// The number after the arrivals is the time of the expire call: a lone ESC fed at 0 is still held
// at 24 and becomes a key at 25. In modified sequences 2 is shift, 3 alt and 5 ctrl, so ESC [1;5A
// is ctrl-up, 0x8D; shift with cursor down has no code of its own and stays 'P'. pc(0xFF) stands
// for a complete sequence nobody knows. Literals such as "\xac" "a" are split because the a would
// otherwise be read as another hex digit.
const std::vector<ParserCase> kCases = {
    // Plain characters and the control keys the screens know.
    {"letters and digits", {{"aZ7 ", 0}}, 0, {ch('a'), ch('Z'), ch('7'), ch(' ')}},
    {"enter as CR and as LF", {{"\r\n", 0}}, 0, {ch(13), ch(13)}},
    {"backspace as DEL and BS", {{"\x7f\x08", 0}}, 0, {ch(8), ch(8)}},
    {"tab and ctrl letters", {{"\t\x01", 0}}, 0, {ch(9), ch(1)}},
    {"NUL is never a lone zero", {{std::string(1, '\0'), 0}}, 0, {pc(3)}},

    // xterm CSI and SS3 forms, the Linux console, rxvt.
    {"F1-F4 SS3", {{"\x1bOP\x1bOQ\x1bOR\x1bOS", 0}}, 0, {pc(59), pc(60), pc(61), pc(62)}},
    {"F1-F4 CSI with ones", {{"\x1b[11~\x1b[12~\x1b[13~\x1b[14~", 0}}, 0, {pc(59), pc(60), pc(61), pc(62)}},
    {"F5-F12", {{"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~", 0}}, 0,
     {pc(63), pc(64), pc(65), pc(66), pc(67), pc(68), pc(0x85), pc(0x86)}},
    {"Linux console F1-F5", {{"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", 0}}, 0, {pc(59), pc(60), pc(61), pc(62), pc(63)}},
    {"cursor keys CSI", {{"\x1b[A\x1b[B\x1b[D\x1b[C", 0}}, 0, {pc('H'), pc('P'), pc('K'), pc('M')}},
    {"cursor keys SS3 (application mode)", {{"\x1bOA\x1bOB\x1bOD\x1bOC\x1bOH\x1bOF", 0}}, 0,
     {pc('H'), pc('P'), pc('K'), pc('M'), pc('G'), pc('O')}},
    {"home end ins del pgup pgdn", {{"\x1b[H\x1b[F\x1b[2~\x1b[3~\x1b[5~\x1b[6~", 0}}, 0,
     {pc('G'), pc('O'), pc('R'), pc('S'), pc('I'), pc('Q')}},
    {"home and end as 1~ 4~ 7~ 8~", {{"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", 0}}, 0, {pc('G'), pc('O'), pc('G'), pc('O')}},
    {"modified keys take the PC's shifted codes",
     {{"\x1b[1;2P\x1b[1;5A\x1b[1;3D\x1b[15;5~\x1b[24;2~\x1b[1;2B\x1bO5P", 0}}, 0,
     {pc(0x54), pc(0x8D), pc(0x9B), pc(0x62), pc(0x88), pc('P'), pc(0x5E)}},
    {"rxvt shifted and ctrl forms", {{"\x1b[2$\x1b[3^\x1b[a\x1bOd", 0}}, 0, {pc('R'), pc(0x93), pc('H'), pc(0x73)}},
    {"shift-tab", {{"\x1b[Z", 0}}, 0, {pc(0x0F)}},
    {"keypad in application mode", {{"\x1bOM\x1bOp\x1bOy\x1bOk", 0}}, 0, {ch(13), ch('0'), ch('9'), ch('+')}},

    // Unknown but complete sequences: one key each, nothing leaks.
    {"unknown CSI", {{"\x1b[99~x", 0}}, 0, {pc(0xFF), ch('x')}},
    {"unknown final and focus report", {{"\x1b[1;5E\x1b[I", 0}}, 0, {pc(0xFF), pc(0xFF)}},
    {"unknown SS3", {{"\x1bOZ", 0}}, 0, {pc(0xFF)}},
    {"sequence broken by a control byte", {{"\x1b[12\r", 0}}, 0, {pc(0xFF), ch(13)}},

    // ESC and timing.
    {"lone ESC waits", {{"\x1b", 0}}, 24, {}},
    {"lone ESC after the delay", {{"\x1b", 0}}, 25, {ch(27)}},
    {"sequence split across reads", {{"\x1b", 0}, {"[", 10}, {"1;5", 20}, {"C", 30}}, 30, {pc(0x74)}},
    {"ESC then a late bracket is two keys", {{"\x1b", 0}, {"[A", 30}}, 30, {ch(27), ch('['), ch('A')}},
    {"ESC before an ordinary byte", {{"\x1bx", 0}}, 0, {ch(27), ch('x')}},
    {"ESC ESC then a sequence", {{"\x1b\x1b[A", 0}}, 0, {ch(27), pc('H')}},
    {"unfinished CSI gives its bytes after the delay", {{"\x1b[1", 0}}, 40, {ch(27), ch('['), ch('1')}},
    {"runaway sequence ends as one key", {{"\x1b[" + std::string(40, '1'), 0}, {"A", 1}}, 1, {pc(0xFF), ch('A')}},

    // UTF-8: a glyph of the code page is its code; anything else is dropped.
    {"box and block glyphs", {{"\xe2\x94\x8c\xe2\x96\x88\xc3\xa9", 0}}, 0, {ch(218), ch(219), ch(0x82)}},
    {"glyphs of control codes", {{"\xe2\x98\xba\xe2\x8c\x82", 0}}, 0, {ch(1), ch(127)}},
    {"no such glyph", {{"\xe2\x82\xac" "a", 0}}, 0, {ch('a')}},
    {"character split across reads", {{"\xe2\x94", 0}, {"\x80", 5}}, 5, {ch(196)}},
    {"broken characters are dropped", {{"\x80\xc3" "a\xff", 0}}, 0, {ch('a')}},
    {"unfinished character is dropped after the delay", {{"\xe2\x94", 0}, {"b", 30}}, 30, {ch('b')}},
    // Overlong forms, surrogates and code points past U+10FFFF are no
    // characters: each byte of them is dropped, whatever it would decode to.
    {"overlong 2-byte q", {{"\xc1\xb1" "a", 0}}, 0, {ch('a')}},
    {"overlong 3-byte q", {{"\xe0\x81\xb1" "a", 0}}, 0, {ch('a')}},
    {"overlong 3-byte e acute", {{"\xe0\x83\xa9", 0}}, 0, {}},
    {"overlong 4-byte q", {{"\xf0\x80\x81\xb1" "a", 0}}, 0, {ch('a')}},
    {"overlong 4-byte box line", {{"\xf0\x82\x94\x80", 0}}, 0, {}},
    {"surrogates", {{"\xed\xa0\x80\xed\xbf\xbf" "a", 0}}, 0, {ch('a')}},
    {"past U+10FFFF", {{"\xf4\x90\x80\x80\xf5\x80\x80\x80" "a", 0}}, 0, {ch('a')}},
    {"the edges that are characters", {{"\xe0\xa0\x80\xed\x9f\xbf\xf0\x90\x80\x80\xe2\x94\x80", 0}}, 0, {ch(196)}},
};

TEST(KeyParser, TableOfByteSequences) {
    for (const ParserCase& c : kCases) EXPECT_EQ(show(runCase(c)), show(c.expected)) << c.name;
}

TEST(KeyParser, TypeAheadBurstKeepsEveryKeyInOrder) {
    // A fast typist's burst with an unknown sequence in the middle.
    KeyParser parser;
    // The unknown ESC [200~ must use up exactly its own bytes: one too few would leak a ~ as a
    // key, one too many would swallow the a. No expire call is needed, as nothing is left
    // unfinished.
    const std::vector<Key> keys = parser.feed("2\x1b[200~a\x1b[Aq\r", 0);
    EXPECT_EQ(show(keys), show({ch('2'), pc(0xFF), ch('a'), pc('H'), ch('q'), ch(13)}));
}

TEST(KeyParser, DeadlineOnlyWhileSomethingWaits) {
    KeyParser parser;
    EXPECT_FALSE(parser.deadline());
    parser.feed("\x1b", 100);
    // A hard stop, because the next line reads the value.
    ASSERT_TRUE(parser.deadline());
    EXPECT_EQ(*parser.deadline(), 100 + KeyParser::kEscapeDelayMs);
    parser.feed("[", 110);  // the wait restarts with each byte
    EXPECT_EQ(*parser.deadline(), 110 + KeyParser::kEscapeDelayMs);
    // The A completes cursor up; with nothing pending there is no deadline, and a caller can wait
    // for input without a timeout.
    parser.feed("A", 111);
    EXPECT_FALSE(parser.deadline());
}

// Only a string of digits counts, read as decimal even with a leading zero, so "0250" is 250. A
// sign, space, point or unit gives the default 25. 99999 is cut to 10000, but a number too long to
// hold falls back to 25 and not to the limit.
TEST(KeyParser, EscapeDelayFromTheEnvironment) {
    const struct {
        std::optional<std::string> value;
        std::int64_t ms;
    } cases[] = {
        {std::nullopt, 25}, {"", 25},        {"100", 100},   {"0", 0},       {"0250", 250},
        {"-5", 25},         {"12ms", 25},    {" 100", 25},   {"1.5", 25},    {"99999", 10000},
        {"99999999999999999999", 25},
    };
    for (const auto& c : cases) EXPECT_EQ(escapeDelayFrom(c.value), c.ms) << c.value.value_or("(unset)");
}

TEST(KeyParser, ALongerEscapeDelayWaitsForTheRestOfTheKey) {
    KeyParser parser(100);
    EXPECT_TRUE(parser.feed("\x1b", 0).empty());
    EXPECT_TRUE(parser.expire(40).empty()) << "ESC is not yet a key of its own";
    EXPECT_EQ(*parser.deadline(), 100);
    // At 40 ms the rest would be too late for the default delay and would come out as separate
    // keys; with 100 ms it still joins the ESC.
    EXPECT_EQ(show(parser.feed("[A", 40)), show({pc('H')}));
    parser.feed("\x1b", 200);
    // The ESC came at 200, so it is due at 300: one millisecond earlier gives nothing.
    EXPECT_TRUE(parser.expire(299).empty());
    EXPECT_EQ(show(parser.expire(300)), show({ch(27)}));
}

// The loop starts at 1 because code 0 is drawn as a blank, which would come back as a space.
TEST(KeyParser, EveryGlyphOutsideAsciiComesBackAsItsCode) {
    for (int code = 1; code < 256; ++code) {
        if (code >= 0x20 && code < 0x7F) continue;
        KeyParser parser;
        const std::vector<Key> keys = parser.feed(std::string(cp437Glyph(static_cast<unsigned char>(code))), 0);
        // Must hold before keys[0] is read; a glyph the parser dropped would leave the list empty.
        ASSERT_EQ(keys.size(), 1u) << code;
        EXPECT_EQ(keys[0], ch(code)) << code;
    }
}

}  // namespace
}  // namespace zorb
