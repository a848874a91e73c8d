#include "shell/Failure.hpp"

#include <string_view>

namespace zorb {

namespace {

// A stable number for a source place: a checksum of the file name, then the line.
long placeNumber(const std::source_location& where) {
    unsigned long sum = 0;
    std::string_view file = where.file_name();
    if (auto slash = file.find_last_of('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
    for (unsigned char c : file) sum = (sum * 31 + c) % 997;
    return static_cast<long>(sum) * 10000 + static_cast<long>(where.line() % 10000);
}

std::string describe(FailureKind kind) {
    return "run-time failure " + std::to_string(static_cast<int>(kind));
}

}  // namespace

RuntimeFailure::RuntimeFailure(FailureKind kind, std::source_location where)
    : std::runtime_error(describe(kind)), kind_(kind), place_(placeNumber(where)) {}

void fail(FailureKind kind, std::source_location where) { throw RuntimeFailure(kind, where); }

}  // namespace zorb
