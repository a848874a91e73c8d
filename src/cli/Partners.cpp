/*
 * Reads a list of partner stations from a stream and checks it line by line. Each line is fetched
 * with a length limit, stripped of its comment, split by blanks or else as CSV, and turned into a
 * callsign and a place; a repeat is dropped. The first bad line ends the reading with a refusal
 * that names it, so a caller gets a complete list or none. The file variant just opens the path
 * and passes the stream on.
 */
#include "cli/Partners.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "cli/CommandParts.hpp"

namespace zorb::cli {

namespace {

std::string trimmed(const std::string& text) {
    const auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r'; };
    std::size_t a = 0, b = text.size();
    while (a < b && blank(static_cast<unsigned char>(text[a]))) ++a;
    while (b > a && blank(static_cast<unsigned char>(text[b - 1]))) --b;
    return text.substr(a, b - a);
}

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Fields of a CSV line; a field in double quotes may hold commas.
std::optional<std::vector<std::string>> csvFields(const std::string& text) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one quote character; the index steps over
            // the second so that it does not close the field.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') fields.back() += '"', ++i;
            else if (c == '"') quoted = false;
            else fields.back() += c;
        } else if (c == '"') {
            // A quote may open a field after blanks but not after text: DL"1ABC is refused.
            if (!trimmed(fields.back()).empty()) return std::nullopt;
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    if (quoted) return std::nullopt;
    for (std::string& f : fields) f = trimmed(f);
    return fields;
}

// Letters, digits and "/" (DL1ABC/P), with at least one letter and one digit.
bool isCallsign(const std::string& text) {
    // Accepts capitals alone, so the caller converts to upper case first. DL1ABC/P passes; 123 has
    // no letter and fails.
    if (text.size() < 3 || text.size() > 12) return false;
    bool letter = false, digit = false;
    for (const char c : text) {
        if (c >= 'A' && c <= 'Z') letter = true;
        else if (c >= '0' && c <= '9') digit = true;
        else if (c != '/') return false;
    }
    return letter && digit;
}

// One line without its newline; a line longer than limit stops the reading
// there (it is refused), so that an endless stream such as a device cannot
// hold the run. False at the end.
bool boundedLine(std::istream& in, std::string& line, std::size_t limit, bool& tooLong) {
    line.clear();
    tooLong = false;
    // Reading from the buffer directly does not set the stream's end flag, so the end shows in the
    // return value. A last line without a newline still counts, because any is true by then.
    std::streambuf* buffer = in.rdbuf();
    bool any = false;
    for (int c = buffer->sbumpc(); c != std::char_traits<char>::eof(); c = buffer->sbumpc()) {
        any = true;
        if (c == '\n') return true;
        line += static_cast<char>(c);
        // The rest of an overlong line stays unread and would come back as the next line, so the
        // caller has to stop at tooLong.
        if (line.size() > limit) {
            tooLong = true;
            return true;
        }
    }
    return any;
}

}  // namespace

std::vector<Partner> readPartners(std::istream& in, const std::string& name, double minElevationDeg) {
    std::vector<Partner> partners;
    const std::string list = "partner list " + shown(name);
    int number = 0;
    bool header = true;
    std::string raw;
    bool tooLong = false;
    while (boundedLine(in, raw, kMaxPartnerLineLength, tooLong)) {
        // Blank lines and comments count too: the limit is on lines read, not on partners.
        if (++number > kMaxPartnerLines)
            refuse(list + " is longer than " + std::to_string(kMaxPartnerLines) + " lines");
        const std::string where = list + " line " + std::to_string(number) + " ";
        // A byte-order mark before the first line is no part of it.
        if (number == 1 && raw.rfind("\xEF\xBB\xBF", 0) == 0) raw.erase(0, 3);
        if (tooLong || raw.size() > kMaxPartnerLineLength)
            refuse(where + shown(raw.substr(0, 40)) + "... is longer than " + std::to_string(kMaxPartnerLineLength) +
                   " characters");
        const std::string text = trimmed(raw.substr(0, raw.find('#')));
        if (text.empty()) continue;
        // Quotes the line as it was read, comment included. The code after the calls counts on
        // them not returning: fields is dereferenced right after the first check.
        const auto malformed = [&](const std::string& why) { refuse(where + shown(raw) + ": " + why); };
        std::string call, placeText;
        // Blanks first (the place may be LAT,LON), then CSV.
        std::vector<std::string> words;
        for (std::size_t i = 0; i < text.size();) {
            while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
            std::size_t j = i;
            while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
            if (j > i) words.push_back(text.substr(i, j - i));
            i = j;
        }
        // Exactly two words make the blank-separated form, as in DL1ABC 41.40,2.20. A comma in the
        // first word or a quote in either points to CSV, so DL1ABC, JN11 goes on to csvFields.
        if (words.size() == 2 && words[0].find(',') == std::string::npos && words[0].find('"') == std::string::npos &&
            words[1].find('"') == std::string::npos) {
            call = words[0];
            placeText = words[1];
        } else {
            const auto fields = csvFields(text);
            if (!fields) malformed("an unclosed or misplaced quote");
            if (fields->size() == 2) {
                call = (*fields)[0];
                placeText = (*fields)[1];
            } else if (fields->size() == 3 && decimal((*fields)[1]) && decimal((*fields)[2])) {
                call = (*fields)[0];
                placeText = (*fields)[1] + "," + (*fields)[2];
            } else {
                malformed("a line holds a callsign and a locator or LAT,LON, by blanks or as CSV");
            }
        }
        // A header is accepted as the first line with content, in any case. Further down the same
        // words are refused, since CALLSIGN has no digit.
        if (header && upper(call) == "CALLSIGN" && upper(placeText) == "LOCATOR") {
            header = false;
            continue;
        }
        header = false;
        call = upper(call);
        if (!isCallsign(call)) malformed("the callsign " + shown(call) + " is not 3 to 12 letters, digits and /, with a letter and a digit");
        Partner p;
        p.callsign = call;
        p.line = number;
        try {
            p.place = checkedPlace(placeText, "locator", minElevationDeg);
        } catch (const UsageError& e) {
            // The program's prefix is cut from the inner message, which now stands in the middle
            // of a longer one.
            const std::string prefix = "zorb: ";
            malformed(e.message.rfind(prefix, 0) == 0 ? e.message.substr(prefix.size()) : e.message);
        }
        // Places are compared by their text. The first entry stays, with its line number.
        const bool repeat = std::any_of(partners.begin(), partners.end(), [&](const Partner& q) {
            return q.callsign == p.callsign && q.place.text == p.place.text;
        });
        if (!repeat) partners.push_back(std::move(p));
    }
    if (partners.empty()) refuse(list + " holds no partner");
    return partners;
}

std::vector<Partner> readPartnersFile(const std::string& path, double minElevationDeg) {
    std::error_code ec;
    // On some systems a folder can be opened as a stream and fails only when read, which would
    // look like an empty list. With ec the check does not throw; if it fails, the open below
    // reports the trouble.
    if (std::filesystem::is_directory(path, ec)) refuse("partner list " + shown(path) + " is a folder, not a file");
    std::ifstream in(path, std::ios::binary);
    if (!in) refuse("partner list " + shown(path) + " cannot be opened (" + std::strerror(errno) + ")");
    return readPartners(in, path, minElevationDeg);
}

}  // namespace zorb::cli
