#pragma once

#include "shell/Failure.hpp"

namespace zorb::test {

// The number of the run-time failure the action raises, or 0 for none.
int failureNumber(auto&& action) {
    try {
        action();
    } catch (const RuntimeFailure& f) {
        return f.number();
    }
    return 0;
}

}  // namespace zorb::test
