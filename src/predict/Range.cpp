/*
 * Sorts a distance into three verdicts; exactly 500 and exactly 2500 km are accepted.
 */
#include "predict/Predict.hpp"

namespace zorb {

RangeVerdict rangeVerdict(float distance) {
    if (distance < kShortestPath) return RangeVerdict::Short;
    if (distance > kLongestPath) return RangeVerdict::TooFar;
    return RangeVerdict::Accepted;
}

}  // namespace zorb
