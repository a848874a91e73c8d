#pragma once
// The four sentences of the prediction screen. Each comes in the pieces the
// screen prints one after another, so the console places every piece as it
// places one print; the planner joins them into its lines.

#include <string>
#include <string_view>
#include <vector>

#include "catalogue/Catalogue.hpp"
#include "predict/Predict.hpp"

namespace zorb {

using Sentence = std::vector<std::string>;

// name: the shower's name as the page has room for it.
Sentence activitySentence(const ShowerRecord& record, std::string_view name);
Sentence peakAndRateSentence(const ShowerRecord& record);
Sentence distanceSentence(const PathGeometry& path, std::string_view own, std::string_view partner);
Sentence elevationSentence(const PathGeometry& path);

std::string joined(const Sentence& sentence);

}  // namespace zorb
