#include "predict/Predict.hpp"

#include "shell/Numbers.hpp"

namespace zorb {

namespace {

// Letter positions count from "A"; an empty position (a locator too short)
// is an illegal function call through charCode.
Extended letterValue(std::string_view locator, long position) {
    return static_cast<Extended>(charCode(midText(locator, position, 1)) - 65);
}

// A missing or non-digit character counts as 0.
Extended digitValue(std::string_view locator, long position) {
    return static_cast<Extended>(numericValue(midText(locator, position, 1)));
}

}  // namespace

GeoPosition locatorToPosition(std::string_view locator) {
    GeoPosition p;
    p.longitude = static_cast<float>(20 * letterValue(locator, 1) - 180 + 2 * digitValue(locator, 3) +
                                     letterValue(locator, 5) / 12 + 1.0L / 24);
    p.latitude = static_cast<float>(10 * letterValue(locator, 2) - 90 + digitValue(locator, 4) +
                                    letterValue(locator, 6) / 24 + 1.0L / 48);
    return p;
}

}  // namespace zorb
