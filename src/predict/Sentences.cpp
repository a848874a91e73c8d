/*
 * Builds the prediction texts as lists of pieces that carry their own blanks, because joining them
 * puts nothing in between.
 */
#include "predict/Sentences.hpp"

#include "shell/Numbers.hpp"

namespace zorb {

namespace {

// As the console prints a number: sign position, digits, one blank.
std::string printed(float value) { return numberText(value) + " "; }

}  // namespace

Sentence activitySentence(const ShowerRecord& record, std::string_view name) {
    return {"The  ", std::string(name), "  meteor shower is active from ", record.activityText()};
}

// Without a known peak a fixed first piece replaces the peak text. Both branches word the rate by
// variableRate(), so the text from rateText() appears only when the rate is not variable.
Sentence peakAndRateSentence(const ShowerRecord& record) {
    const std::string rate = record.rateText();
    if (!record.knownPeak())
        return {"No infos about the maximum available. ", record.variableRate()
                                                              ? "The visuable rate is variable."
                                                              : "The visuable rate is " + rate + " per hour."};
    return {"The maximum will be around " + record.peakText(),
            record.variableRate() ? " and the visuable rate is variable."
                                  : " and the visuable rate is " + rate + " per hour."};
}

// A distance of 1234 gives the piece " 1234 ", sign position and trailing blank included, so "is"
// and "kms" need no blanks of their own.
Sentence distanceSentence(const PathGeometry& path, std::string_view own, std::string_view partner) {
    return {"Distance between " + std::string(own) + " and " + std::string(partner) + " is",
            printed(path.distance),
            "kms",
            " and the QTF is",
            printed(path.bearingDegrees),
            "degrees."};
}

Sentence elevationSentence(const PathGeometry& path) {
    return {"You need an antenna elevation of", printed(path.elevationDegrees), "degrees."};
}

std::string joined(const Sentence& sentence) {
    std::string line;
    for (const std::string& piece : sentence) line += piece;
    return line;
}

}  // namespace zorb
