// Placeholder until this part is built.
#include "predict/Predict.hpp"
namespace zorb {
// Empty braces value-initialise the result, so longitude and latitude are both 0.
GeoPosition locatorToPosition(std::string_view) { return {}; }
PathGeometry computePathGeometry(const GeoPosition&, const GeoPosition&, const MathConstants&) { return {}; }
PredictionDate choosePredictionDate(const ShowerRecord&, const DateText&) { return {}; }
Radiant radiantOf(const ShowerRecord&, const MathConstants&) { return {}; }
SiderealDay prepareSiderealDay(const PredictionDate&, const ConstantTable&) { return {}; }
RadiantPosition locateRadiant(float, float, float, const Radiant&, const SiderealDay&, const MathConstants&) { return {}; }
// The profile comes back with its 126 values at 0; at() still checks the index, so 125 is the last
// valid one and 126 throws std::out_of_range.
ReflectionProfile computeReflectionProfile(const PathGeometry&, const Radiant&, const PredictionDate&, const ConstantTable&, const MathConstants&) { return {}; }
}
