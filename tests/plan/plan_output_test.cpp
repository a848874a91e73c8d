// One worked prediction in all three forms, a month at a glance, and local
// time beside UTC.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <stdexcept>
#include <variant>

#include "PlanRun.hpp"
#include "catalogue/Catalogue.hpp"
#include "plan/PlanModel.hpp"
#include "plan/PlanOutput.hpp"

namespace zorb::test {
namespace {

// A small strict JSON reader: enough to prove the output parses and to walk
// to a value. Throws on anything that is not JSON.
struct Json {
    using Array = std::vector<Json>;
    using Object = std::map<std::string, Json>;
    // The containers sit behind shared_ptr because Json is still incomplete inside its own
    // definition. Copying a Json therefore shares the array or object instead of cloning it, and a
    // part copied out of a document stays valid after the document itself is gone.
    std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<Array>, std::shared_ptr<Object>> value;

    // Looking up a missing key throws instead of adding an empty entry, and a value of another
    // type makes std::get throw bad_variant_access. Either way a test that walks to a wrong place
    // fails with an exception rather than reading a default.
    const Json& operator[](const std::string& key) const {
        const auto& object = *std::get<std::shared_ptr<Object>>(value);
        auto it = object.find(key);
        if (it == object.end()) throw std::out_of_range("no key " + key);
        return it->second;
    }
    // The index is checked by at(), so a short array throws out_of_range. A chain such as
    // plan["directions"][4] picks this overload by the integer argument and the one above by the
    // string.
    const Json& operator[](size_t i) const { return std::get<std::shared_ptr<Array>>(value)->at(i); }
    size_t size() const { return std::get<std::shared_ptr<Array>>(value)->size(); }
    double number() const { return std::get<double>(value); }
    const std::string& text() const { return std::get<std::string>(value); }
    bool truth() const { return std::get<bool>(value); }
    bool isNull() const { return std::holds_alternative<std::nullptr_t>(value); }
    // Meant for the arrays of direction values: the elements are compared as ints with lists such
    // as kHour0. An element that is not a number throws from number().
    std::vector<int> numbers() const {
        std::vector<int> result;
        for (size_t i = 0; i < size(); ++i) result.push_back(static_cast<int>((*this)[i].number()));
        return result;
    }
};

// A recursive descent parser with a single cursor, i_, into the text. value() calls itself for the
// contents of objects and arrays, and each helper leaves the cursor just behind what it consumed.
// There is no backtracking past a token, and errors leave by exception through bad(), so a reader
// is good for one document.
class JsonReader {
public:
    explicit JsonReader(const std::string& text) : s_(text) {}

    // After the one top-level value only white space may follow, such as a final newline. Without
    // the check a second document or stray program output behind the JSON would go unnoticed.
    Json document() {
        Json j = value();
        space();
        if (i_ != s_.size()) bad("text after the document");
        return j;
    }

private:
    // The number added to the message is the cursor at the moment of failure, which is one past
    // the offending character where that was already consumed. Being noreturn, it lets string()
    // end in a branch without a return value.
    [[noreturn]] void bad(const std::string& why) { throw std::runtime_error(why + " at " + std::to_string(i_)); }
    void space() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
    }
    // Leading white space is skipped here, so callers need not do it before a fixed punctuation
    // mark. The end of the text counts as a mismatch.
    void expect(char c) {
        space();
        if (i_ >= s_.size() || s_[i_] != c) bad(std::string("expected ") + c);
        ++i_;
    }
    // On a mismatch the cursor stays where it was, so that value() can try the next word. Only a
    // prefix is compared: in "truex" the word matches, and the left-over x is refused by whoever
    // reads on.
    bool word(const char* w) {
        const std::string text = w;
        if (s_.compare(i_, text.size(), text) != 0) return false;
        i_ += text.size();
        return true;
    }
    // Returns the contents with escapes resolved and the cursor behind the closing quote. It
    // serves for object keys as well as for values.
    std::string string() {
        expect('"');
        std::string out;
        while (true) {
            if (i_ >= s_.size()) bad("open string");
            // Taken as unsigned so that the bytes of UTF-8 text, which are 0x80 and above, do not
            // turn negative and fall under the control character test below.
            const unsigned char c = static_cast<unsigned char>(s_[i_++]);
            if (c == '"') return out;
            // JSON demands that characters below 0x20 are escaped. Refusing raw ones is what lets
            // a round trip through this reader show that the writer did escape them.
            if (c < 0x20) bad("raw control character in a string");
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (i_ >= s_.size()) bad("open escape");
            const char e = s_[i_++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    // Exactly four hex digits belong to the escape, so 001f gives 31. Without this
                    // check substr would quietly return fewer characters at the end of the text.
                    if (i_ + 4 > s_.size()) bad("short \\u");
                    const int code = std::stoi(s_.substr(i_, 4), nullptr, 16);
                    i_ += 4;
                    // A larger code would need encoding as several UTF-8 bytes, which the single
                    // char appended below cannot hold.
                    if (code > 0x7f) bad("test reader takes ASCII escapes only");
                    out += static_cast<char>(code);
                    break;
                }
                default: bad("bad escape");
            }
        }
    }
    // The first character decides the kind of value. What is neither a bracket, a quote nor one of
    // the three words is tried as a number, so that branch also catches everything that is no JSON
    // at all.
    Json value() {
        space();
        if (i_ >= s_.size()) bad("missing value");
        const char c = s_[i_];
        if (c == '{') {
            ++i_;
            auto object = std::make_shared<Json::Object>();
            space();
            // At the end of the text the index equals the size, where a const string yields a null
            // character. The test then fails harmlessly, and the missing key is reported by
            // string().
            if (s_[i_] == '}') {
                ++i_;
                return {object};
            }
            while (true) {
                space();
                std::string key = string();
                expect(':');
                // emplace leaves an existing key alone and returns false in its second part, which
                // turns a repeated key into an error. A plain map assignment would hide that the
                // output names a field twice.
                if (!object->emplace(key, value()).second) bad("key twice: " + key);
                space();
                // After a comma the loop demands another quoted key, so {"a":1,} is refused at the
                // closing brace. Anything but a comma must be that brace.
                if (s_[i_] == ',') {
                    ++i_;
                    continue;
                }
                expect('}');
                return {object};
            }
        }
        if (c == '[') {
            ++i_;
            auto array = std::make_shared<Json::Array>();
            space();
            if (s_[i_] == ']') {
                ++i_;
                return {array};
            }
            while (true) {
                // The same holds here for a trailing comma: in [1,] the second call of value()
                // meets the closing bracket, finds no number and reports "not a value".
                array->push_back(value());
                space();
                if (s_[i_] == ',') {
                    ++i_;
                    continue;
                }
                expect(']');
                return {array};
            }
        }
        if (c == '"') return {string()};
        if (word("true")) return {true};
        if (word("false")) return {false};
        if (word("null")) return {nullptr};
        // The run of number characters is collected first and converted in one go by stod. An
        // empty run or a lone minus sign is refused before that, with the position in the message.
        const size_t start = i_;
        if (s_[i_] == '-') ++i_;
        while (i_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[i_])) || s_[i_] == '.' || s_[i_] == 'e' ||
                                  s_[i_] == 'E' || s_[i_] == '+' || s_[i_] == '-'))
            ++i_;
        if (start == i_ || (i_ == start + 1 && s_[start] == '-')) bad("not a value");
        return {std::stod(s_.substr(start, i_ - start))};
    }

    // A reference, not a copy: the text has to outlive the reader.
    const std::string& s_;
    size_t i_ = 0;
};

// The reader lives only for this call and the result holds its own strings, so the text may be a
// temporary, as in parseJson(runZorb(...).out).
Json parseJson(const std::string& text) { return JsonReader(text).document(); }

// The date is fixed, so the expected prediction date of 1996-01-03 does not depend on the day the
// tests run.
const std::vector<std::string> kWorked = {"plan",    "--own",  "JO40AB", "--partner", "KP20AA",
                                          "--shower", "1",      "--date", "1996-01-01"};

// Takes the arguments by value, so the shared constant lists are left unchanged.
std::vector<std::string> withFormat(std::vector<std::string> arguments, const std::string& format) {
    arguments.push_back("--format");
    arguments.push_back(format);
    return arguments;
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> result;
    for (std::string w; in >> w;) result.push_back(w);
    return result;
}

// The text table row of an hour: its first word is the hour, its last five
// (before a flag) the values.
std::vector<int> textValues(const PlanRun& run, const std::string& hour) {
    // The first matching row wins. Counting the five values from the end makes the result
    // independent of the local time column, which has two words or, with a date, three. When no
    // row matches, the result is empty and the comparison with the expected five fails.
    for (const std::string& line : run.outLines()) {
        std::vector<std::string> w = words(line);
        if (w.empty() || w[0] != hour) continue;
        if (w.back() == "*") w.pop_back();
        std::vector<int> values;
        for (size_t i = w.size() - 5; i < w.size(); ++i) values.push_back(std::stoi(w[i]));
        return values;
    }
    return {};
}

// The order is that of the CSV columns: ne_sw, e_w, nw_se, n_s and last the path between the two
// stations. Both lists are checked against text and JSON, and the same figures appear in the CSV
// test.
const std::vector<int> kHour0 = {8, 52, 66, 41, 9};
const std::vector<int> kHour13 = {95, 47, 29, 88, 99};

TEST(PlanWorkedPrediction, TextShowsWhatThePredictionScreenShows) {
    ScopedTimeZone zone("UTC0");
    const PlanRun run = runZorb(kWorked);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto lines = run.outLines();
    // Whole lines are compared, so a doubled blank or an extra word at either end counts as a
    // difference.
    auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("The  QUADRANTIDS  meteor shower is active from  1.01.- 5.01.")) << run.out;
    EXPECT_TRUE(has("The maximum will be around  3.01. and the visuable rate is 100 per hour."));
    EXPECT_TRUE(has("Distance between JO40AB and KP20AA is 1497 kms and the QTF is 36 degrees."));
    EXPECT_TRUE(has("You need an antenna elevation of 5 degrees."));
    EXPECT_TRUE(has("Range:           accepted, 500 to 2500 km"));
    EXPECT_TRUE(has("Prediction date: 1996-01-03, the maximum (planned on 1996-01-01)"));
    EXPECT_EQ(textValues(run, "00"), kHour0);
    EXPECT_EQ(textValues(run, "13"), kHour13);
    // 25 hours, the last one at midnight after the prediction date.
    int hourRows = 0;
    // A table row is told from other lines by a digit in front and a blank in the third place, as
    // in "00 " to "24 ".
    for (const std::string& line : lines)
        if (line.size() > 2 && std::isdigit(static_cast<unsigned char>(line[0])) && line[2] == ' ') ++hourRows;
    EXPECT_EQ(hourRows, 25);
    const auto last = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("24 ", 0) == 0; });
    // An ASSERT, because the next line dereferences the iterator.
    ASSERT_NE(last, lines.end());
    EXPECT_NE(last->find("1996-01-04 00:00 UTC"), std::string::npos) << *last;
}

TEST(PlanWorkedPrediction, CsvHasAHeaderAndOneRowPerHour) {
    ScopedTimeZone zone("UTC0");
    const PlanRun run = runZorb(withFormat(kWorked, "csv"));
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = run.outLines();
    // One header and 25 hours. Row h + 1 therefore holds hour h: lines[1] is hour 0, lines[14]
    // hour 13 and lines[25] hour 24.
    ASSERT_EQ(lines.size(), 26u);
    EXPECT_EQ(lines[0],
              "position,name,rate,list_page,prediction_date,date_basis,own,partner,distance_km,qtf_deg,elevation_deg,"
              "range,near_limit_km,hour_utc,utc,local,zone,ne_sw,e_w,nw_se,n_s,path,radiant_up_at_midpoint_only");
    EXPECT_EQ(lines[1],
              "1,QUADRANTIDS,100,1,1996-01-03,peak,JO40AB,KP20AA,1497,36,5,accepted,,0,1996-01-03T00:00Z,"
              "1996-01-03T00:00+00:00,UTC,8,52,66,41,9,0");
    // The comparison starts at the zone column and runs to the end of the row, so it covers the
    // five values and the closing flag without repeating the columns in front.
    EXPECT_EQ(lines[14].substr(lines[14].find(",UTC,")), ",UTC,95,47,29,88,99,0");
    EXPECT_NE(lines[25].find(",24,1996-01-04T00:00Z,1996-01-04T00:00+00:00,"), std::string::npos) << lines[25];
}

TEST(PlanWorkedPrediction, JsonParsesAndHoldsTheValues) {
    ScopedTimeZone zone("UTC0");
    const PlanRun run = runZorb(withFormat(kWorked, "json"));
    ASSERT_EQ(run.status, 0) << run.err;
    const Json plan = parseJson(run.out);
    EXPECT_EQ(plan["program"].text(), "zorb 1.44");
    EXPECT_EQ(plan["own"].text(), "JO40AB");
    EXPECT_EQ(plan["path"]["distanceKm"].number(), 1497);
    EXPECT_EQ(plan["path"]["qtfDegrees"].number(), 36);
    EXPECT_EQ(plan["path"]["elevationDegrees"].number(), 5);
    EXPECT_EQ(plan["path"]["range"].text(), "accepted");
    EXPECT_TRUE(plan["path"]["nearLimitKm"].isNull());
    // Index 4 of each values array is the path direction. The tests of the best hour and of the
    // strip rely on this position.
    EXPECT_EQ(plan["directions"][4].text(), "path");
    const Json& shower = plan["shower"];
    EXPECT_EQ(shower["name"].text(), "QUADRANTIDS");
    EXPECT_EQ(shower["rate"].number(), 100);
    EXPECT_EQ(shower["peak"]["day"].number(), 3);
    EXPECT_EQ(shower["predictionDate"].text(), "1996-01-03");
    ASSERT_EQ(shower["hours"].size(), 25u);
    EXPECT_EQ(shower["hours"][0]["values"].numbers(), kHour0);
    EXPECT_EQ(shower["hours"][13]["values"].numbers(), kHour13);
    EXPECT_EQ(shower["hours"][24]["utc"].text(), "1996-01-04T00:00Z");
    // The best value is that of the path direction, here the 99 that closes kHour13.
    EXPECT_EQ(shower["best"]["value"].number(), 99);
}

TEST(PlanWorkedPrediction, VariableRateAndNoMaximumAreSaid) {
    // Record 86: variable rate, no maximum, so the end of activity is used.
    const PlanRun run = runZorb({"plan", "--own", "JO40AB", "--partner", "KP20AA", "--shower", "86", "--date",
                                 "1996-07-21", "--format", "json"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Copying the part out is necessary, as the document is a temporary that ends with this
    // statement. The copy shares ownership of the object and keeps it alive.
    const Json shower = parseJson(run.out)["shower"];
    EXPECT_TRUE(shower["rate"].isNull());
    EXPECT_TRUE(shower["peak"].isNull());
    EXPECT_EQ(shower["dateBasis"].text(), "end");
    // Planned after its end on 20 July: next year's.
    EXPECT_EQ(shower["predictionDate"].text(), "1997-07-20");
    EXPECT_TRUE(shower["nextYear"].truth());
    // This run gives no date, so only a sentence that does not depend on the planning day is
    // looked for.
    const PlanRun text = runZorb({"plan", "--own", "JO40AB", "--partner", "KP20AA", "--shower", "Eta Aquilaeids"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("No infos about the maximum available. The visuable rate is variable."),
              std::string::npos);
}

TEST(PlanWorkedPrediction, AShowerAcrossTheNewYearIsPlannedForItsComingMaximum) {
    // 204 is active from 24 November to 9 January with its maximum on 25 December.
    struct Case {
        const char* planned;
        const char* line;
    };
    // The second date is one day past the maximum. The shower is still active then, yet the plan
    // moves on a whole year, because the maximum decides and not the end of activity.
    const Case cases[] = {
        {"2024-12-01", "Prediction date: 2024-12-25, the maximum (planned on 2024-12-01)"},
        {"2024-12-26",
         "Prediction date: 2025-12-25, the maximum, next year, as this year's maximum was before 2024-12-26 "
         "(planned on 2024-12-26)"},
    };
    for (const Case& c : cases) {
        const PlanRun run =
            runZorb({"plan", "--own", "JO40AB", "--partner", "KP20AA", "--shower", "204", "--date", c.planned});
        ASSERT_EQ(run.status, 0) << run.err;
        const auto lines = run.outLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << run.out;
    }
}

TEST(PlanWorkedPrediction, RangeVerdictInWords) {
    struct Case {
        std::string partner;
        std::string rangeKey;
        std::string words;
    };
    const Case cases[] = {
        {"JO50AB", "short", "short path, below 500 km"},
        {"IO91WM", "accepted", "accepted, 500 to 2500 km"},
        {"FN31PR", "too-far", "too far, above 2500 km"},
    };
    for (const Case& c : cases) {
        const PlanRun run = runZorb({"plan", "--own", "JO40AB", "--partner", c.partner, "--shower", "1"});
        ASSERT_EQ(run.status, 0) << run.err;
        // Searched as part of the output and not as a whole line, so further words may follow the
        // verdict.
        EXPECT_NE(run.out.find("Range:           " + c.words), std::string::npos) << run.out;
        const PlanRun json =
            runZorb({"plan", "--own", "JO40AB", "--partner", c.partner, "--shower", "1", "--format", "json"});
        EXPECT_EQ(parseJson(json.out)["path"]["range"].text(), c.rangeKey);
    }
}

TEST(PlanHonesty, PathsNearTheRangeLimitsAreTold) {
    struct Case {
        std::string partner;
        int distance;
        std::string range;
        std::string nearLimit;  // CSV column: empty when not near
    };
    // Due north of JO40AB, so that the distance climbs a few km per step.
    const Case cases[] = {
        {"JO44AK", 486, "short", ""},     {"JO44AM", 496, "short", "500"},  {"JO44AN", 500, "accepted", "500"},
        {"JQ42AL", 2493, "accepted", "2500"}, {"JQ42AN", 2502, "too-far", "2500"}, {"JQ42AP", 2511, "too-far", ""},
    };
    // Near means within 10 km on either side. 486 is 14 km short of 500 and gets no mark, while
    // 496 is 4 km short and does. 2502 is already too far but only 2 km past the limit, and 2511
    // is 11 km past and unmarked. Exactly 500 counts as accepted.
    for (const Case& c : cases) {
        const PlanRun csv =
            runZorb({"plan", "--own", "JO40AB", "--partner", c.partner, "--shower", "1", "--format", "csv"});
        ASSERT_EQ(csv.status, 0) << csv.err;
        const std::string row = csv.outLines().at(1);
        EXPECT_NE(row.find("," + std::to_string(c.distance) + ","), std::string::npos) << row;
        // The range and near_limit_km columns are adjacent, so both are matched together. For a
        // path that is not near the pattern ends in two commas, as in ",short,,".
        EXPECT_NE(row.find("," + c.range + "," + c.nearLimit + ","), std::string::npos) << c.partner << ": " << row;
        const PlanRun text = runZorb({"plan", "--own", "JO40AB", "--partner", c.partner, "--shower", "1"});
        const bool told = text.out.find("within 10 km of the " + c.nearLimit + " km limit") != std::string::npos;
        EXPECT_EQ(told, !c.nearLimit.empty()) << c.partner;
    }
}

TEST(PlanHonesty, HoursTheRulesRateZeroWhileThePartnerMayHear) {
    // The southern Pyxids seen from JO40AB towards Lisbon: the radiant sets at
    // the own station before it sets at the middle of the path.
    const PlanRun run = runZorb({"plan", "--own", "JO40AB", "--partner", "IM58AA", "--shower", "11", "--date",
                                 "1996-01-01", "--format", "json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json hours = parseJson(run.out)["shower"]["hours"];
    int flagged = 0;
    for (size_t h = 0; h < hours.size(); ++h) {
        if (!hours[h]["radiantUpAtMidpointOnly"].truth()) continue;
        ++flagged;
        EXPECT_EQ(hours[h]["values"].numbers(), std::vector<int>(5, 0)) << "hour " << h;
    }
    // Without at least one flagged hour the loop above would have checked nothing.
    EXPECT_GE(flagged, 1);
    const PlanRun text = runZorb(
        {"plan", "--own", "JO40AB", "--partner", "IM58AA", "--shower", "11", "--date", "1996-01-01"});
    // The text marks such an hour with a star at the end of its row. The number of stars has to
    // equal the number of flags in the JSON.
    int starred = 0;
    for (const std::string& line : text.outLines())
        if (line.size() > 3 && line.compare(line.size() - 3, 3, "  *") == 0) ++starred;
    EXPECT_EQ(starred, flagged);
    EXPECT_NE(text.out.find("* the radiant is above the horizon at the path midpoint but below it at JO40AB"),
              std::string::npos);
    // Where the radiant never sets at either place nothing is flagged.
    const PlanRun worked = runZorb(kWorked);
    EXPECT_EQ(worked.out.find("  *\n"), std::string::npos);
    EXPECT_EQ(worked.out.find("* the radiant"), std::string::npos);
}

TEST(PlanWorkedPrediction, NamesAreFoundExactlyOrInAnotherCase) {
    struct Case {
        std::string name;
        int position;
    };
    // LEONIDS and Leonids are two different records, 198 and 216, so an exact match has to win
    // before case is ignored. "38 Lyncids" shows that a name starting with digits is not taken for
    // position 38.
    const Case cases[] = {{"PERSEIDS", 140}, {"perseids", 140}, {"Leonids", 216}, {"LEONIDS", 198}, {"38 Lyncids", 226}};
    for (const Case& c : cases) {
        const PlanRun run = runZorb(
            {"plan", "--own", "JO40AB", "--partner", "KP20AA", "--shower", c.name, "--format", "json"});
        ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
        EXPECT_EQ(parseJson(run.out)["shower"]["position"].number(), c.position) << c.name;
    }
}

// The month as the shower list would list it on its three pages.
std::vector<int> listedFor(int month) {
    // A shower belongs to a month in which it starts, ends or peaks. Record 204, from 24 November
    // to 9 January with its maximum in December, is thus listed for 11, 12 and 1. The positions
    // count from 1 and come out ascending, which the comparison in the July test needs.
    const ShowerCatalogue catalogue = loadStartupTables().catalogue;
    std::vector<int> positions;
    for (int p = 1; p <= kShowerCount; ++p) {
        const ShowerRecord& r = catalogue.at(p);
        if (r.startMonth() == month || r.endMonth() == month || r.peakMonth() == month) positions.push_back(p);
    }
    return positions;
}

TEST(PlanMonth, JulyListsEveryShowerOfAllThreePages) {
    ScopedTimeZone zone(kCentralEurope);
    const std::vector<int> july = listedFor(7);
    // With 16 showers or fewer the test could not show that rows beyond the first 16 are listed
    // too.
    ASSERT_GT(july.size(), 16u);
    const PlanRun run =
        runZorb({"plan", "--own", "JO40AB", "--partner", "KP20AA", "--month", "7", "--date", "1996-07-01"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = run.outLines();
    const auto head = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Page  No.", 0) == 0; });
    ASSERT_NE(head, lines.end()) << run.out;
    std::vector<int> positions;
    std::map<int, std::string> rowOf;
    // The table ends at the first empty line. The page stands in columns 0 to 3, a star or blank
    // in column 4 and the position in columns 5 to 8.
    for (auto it = head + 1; it != lines.end() && !it->empty(); ++it) {
        const int position = std::stoi(it->substr(5, 4));
        positions.push_back(position);
        rowOf[position] = *it;
    }
    // The table runs page by page and listedFor by position, so a sorted copy is compared. As both
    // are full lists, a shower printed twice would fail as well as one left out.
    std::vector<int> sorted = positions;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, july);
    // Page 1 of July holds 17; its 17th, record 151, is beyond the 16 rows.
    EXPECT_EQ(rowOf[151].substr(0, 5), "   1*");
    EXPECT_EQ(rowOf[140].substr(0, 5), "   1 ");
    // Variable rate and no maximum: page 3, dated by its end.
    EXPECT_NE(rowOf[86].find(" var  1996-07-20"), std::string::npos) << rowOf[86];
    EXPECT_NE(run.out.find(std::to_string(july.size()) + " showers listed for July."), std::string::npos);
    // The rows run page by page.
    int lastPage = 0;
    for (int p : positions) {
        const int page = std::stoi(rowOf[p].substr(0, 4));
        EXPECT_GE(page, lastPage);
        lastPage = page;
    }
}

TEST(PlanMonth, CsvAndJsonCarryAllValuesOfEveryShower) {
    const size_t count = listedFor(7).size();
    const std::vector<std::string> base = {"plan", "--own", "JO40AB", "--partner", "KP20AA", "--month", "7"};
    const PlanRun csv = runZorb(withFormat(base, "csv"));
    ASSERT_EQ(csv.status, 0) << csv.err;
    // There is one header for the whole month, not one per shower, followed by 25 rows for each.
    EXPECT_EQ(csv.outLines().size(), 1 + 25 * count);
    const PlanRun json = runZorb(withFormat(base, "json"));
    ASSERT_EQ(json.status, 0) << json.err;
    const Json plan = parseJson(json.out);
    EXPECT_EQ(plan["monthName"].text(), "July");
    ASSERT_EQ(plan["showers"].size(), count);
    for (size_t i = 0; i < count; ++i) {
        const Json& hours = plan["showers"][i]["hours"];
        ASSERT_EQ(hours.size(), 25u);
        for (size_t h = 0; h < 25; ++h) EXPECT_EQ(hours[h]["values"].size(), 5u);
    }
}

TEST(PlanMonth, BestHourAndStripAgreeWithTheFullValues) {
    const std::vector<std::string> base = {"plan", "--own", "JO40AB", "--partner", "KP20AA", "--month", "8"};
    const Json plan = parseJson(runZorb(withFormat(base, "json")).out);
    const PlanRun text = runZorb(base);
    for (size_t i = 0; i < plan["showers"].size(); ++i) {
        const Json& s = plan["showers"][i];
        int best = 0, bestHour = -1;
        std::string strip;
        for (size_t h = 0; h < 25; ++h) {
            const int v = static_cast<int>(s["hours"][h]["values"][4].number());
            // Only a larger value replaces the best, so the earliest of equal hours is kept. If
            // every path value is 0, bestHour stays -1 and the JSON must say null.
            if (v > best) best = v, bestHour = static_cast<int>(h);
            // Computed here a second time, independently of plan::strip: 0 is blank, and the
            // shades change at 25, 50 and 75. The pieces are strings, since each shade takes
            // several bytes in UTF-8.
            strip += v == 0 ? " " : v < 25 ? "░" : v < 50 ? "▒" : v < 75 ? "▓" : "█";
        }
        if (bestHour < 0) {
            EXPECT_TRUE(s["best"].isNull());
        } else {
            EXPECT_EQ(s["best"]["hour"].number(), bestHour);
            EXPECT_EQ(s["best"]["value"].number(), best);
        }
        EXPECT_NE(text.out.find("|" + strip + "|"), std::string::npos) << s["name"].text();
    }
}

TEST(PlanPieces, StripBuckets) {
    plan::ShowerPlan shower;
    // The values lie on both sides of each boundary: 0 and 1, 24 and 25, 49 and 50, 74 and 75,
    // then the top value 100.
    for (int v : {0, 1, 24, 25, 49, 50, 74, 75, 100}) {
        plan::HourRow row;
        row.values[4] = v;
        row.values[0] = 100 - v;  // other directions must not matter
        shower.hours.push_back(row);
    }
    EXPECT_EQ(plan::strip(shower), " ░░▒▒▓▓██");
}

TEST(PlanPieces, JsonAndCsvEscaping) {
    EXPECT_EQ(plan::jsonString("a\"b\\c\nd\x01"), "\"a\\\"b\\\\c\\nd\\u0001\"");
    EXPECT_EQ(plan::jsonString("░ Lyncids"), "\"░ Lyncids\"");
    // The reader refuses raw control characters, so getting the same text back also proves that
    // the tab and 0x1f were escaped.
    EXPECT_EQ(parseJson(plan::jsonString("q\"\\\t\x1f")).text(), "q\"\\\t\x1f");
    EXPECT_EQ(plan::csvField("Cygnids-Lyrids"), "Cygnids-Lyrids");
    EXPECT_EQ(plan::csvField("a,b"), "\"a,b\"");
    // A quote inside a field is doubled, and the field as a whole is then put in quotes.
    EXPECT_EQ(plan::csvField("say \"hi\""), "\"say \"\"hi\"\"\"");
}

TEST(PlanLocalTime, TwoZones) {
    struct Case {
        const char* zone;
        std::string shower;
        std::string date;
        int hour;
        std::string local;  // as the JSON gives it
        std::string textColumn;
    };
    // The text column shows a date only where the local day differs from the prediction date. Hour
    // 23 in winter is midnight of 4 January in Central Europe and carries its date, while hour 0
    // is 01:00 on the same day and does not. In summer the shift is two hours, so hour 22 is
    // already the next day.
    const Case cases[] = {
        {"UTC0", "1", "1996-01-01", 0, "1996-01-03T00:00+00:00", "00:00 UTC"},
        {"UTC0", "1", "1996-01-01", 24, "1996-01-04T00:00+00:00", "1996-01-04 00:00 UTC"},
        {kCentralEurope, "1", "1996-01-01", 0, "1996-01-03T01:00+01:00", "01:00 CET"},
        {kCentralEurope, "1", "1996-01-01", 23, "1996-01-04T00:00+01:00", "1996-01-04 00:00 CET"},
        // Summer time for the Perseids' maximum on 12 August.
        {kCentralEurope, "140", "1996-08-01", 0, "1996-08-12T02:00+02:00", "02:00 CEST"},
        {kCentralEurope, "140", "1996-08-01", 22, "1996-08-13T00:00+02:00", "1996-08-13 00:00 CEST"},
    };
    for (const Case& c : cases) {
        // Set anew for each case and before the program runs, since the expected local time
        // depends on it.
        ScopedTimeZone zone(c.zone);
        const std::vector<std::string> arguments = {"plan",     "--own",  "JO40AB", "--partner", "KP20AA",
                                                    "--shower", c.shower, "--date", c.date};
        const Json plan = parseJson(runZorb(withFormat(arguments, "json")).out);
        const Json& hour = plan["shower"]["hours"][static_cast<size_t>(c.hour)];
        EXPECT_EQ(hour["local"].text(), c.local) << c.zone << " hour " << c.hour;
        const PlanRun text = runZorb(arguments);
        char label[8];
        // Two digits and three blanks fill columns 0 to 4, so the local time begins at column 5,
        // where the comparison below starts.
        std::snprintf(label, sizeof label, "%02d   ", c.hour);
        bool found = false;
        for (const std::string& line : text.outLines())
            if (line.rfind(label, 0) == 0) {
                found = true;
                EXPECT_EQ(line.substr(5, c.textColumn.size()), c.textColumn) << line;
            }
        // Needed because the comparison in the loop is skipped entirely when no row carries the
        // label.
        EXPECT_TRUE(found) << c.zone << " hour " << c.hour;
    }
}

TEST(PlanLocalTime, ClockChangesOnThePredictionDate) {
    ScopedTimeZone zone(kCentralEurope);
    struct Case {
        CivilDate date;
        int hour;
        int localHour;
        std::string offset;
        std::string abbreviation;
    };
    // The clocks change at 01:00 UTC. In March hour 1 therefore reads 3 and not 2. In October
    // hours 0 and 1 both read 2, and only the offset and the abbreviation tell them apart.
    const Case cases[] = {
        {{1996, 3, 31}, 0, 1, "+01:00", "CET"},
        {{1996, 3, 31}, 1, 3, "+02:00", "CEST"},  // 02:00 local never happens
        {{1996, 10, 27}, 0, 2, "+02:00", "CEST"},
        {{1996, 10, 27}, 1, 2, "+01:00", "CET"},  // 02:00 local twice
    };
    for (const Case& c : cases) {
        // Called directly, without a run of the program, because no shower with a maximum on such
        // a day is needed this way.
        const LocalTime t = localTimeOf(c.date, c.hour);
        EXPECT_EQ(t.hour, c.localHour) << isoDate(c.date) << " " << c.hour;
        EXPECT_EQ(t.offset, c.offset);
        EXPECT_EQ(t.zone, c.abbreviation);
    }
}

}  // namespace
}  // namespace zorb::test
