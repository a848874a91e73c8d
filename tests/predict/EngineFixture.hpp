#pragma once
// Shared set-up of the engine tests: the start-up constants, the built-in
// tables, and a catcher for run-time failures.

#include <cmath>

#include "catalogue/Catalogue.hpp"
#include "predict/Predict.hpp"
#include "shell/Failure.hpp"
#include "shell/MathConstants.hpp"
#include "support/FailureNumber.hpp"

namespace zorb::test {

struct Engine {
    StartupTables tables = loadStartupTables();
    const MathConstants& k = tables.constants;
    const ShowerCatalogue& catalogue = tables.catalogue;
    const ConstantTable& table = tables.table;
};

inline const Engine& engine() {
    static const Engine e;
    return e;
}

inline double degrees(float radians) { return radians * 180.0 / M_PI; }

}  // namespace zorb::test
