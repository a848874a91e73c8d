#pragma once
// Run-time failures and the hand-overs that never return. Each is one small
// exception type, caught only by the program loop (Program.cpp).

#include <source_location>
#include <stdexcept>
#include <string>

namespace zorb {

enum class FailureKind : int {
    IllegalFunctionCall = 5,
    Overflow = 6,
    DivisionByZero = 11,
    FileNotFound = 53,
    DiskFull = 61,
    InputPastEnd = 62,
    PermissionDenied = 70,
    PathFileAccessError = 75,
};

// A run-time failure: its kind (the failure number) and the place it arose,
// shown as the number after "at pgm-ctr:" when the program has to end on it.
class RuntimeFailure : public std::runtime_error {
public:
    explicit RuntimeFailure(FailureKind kind,
                            std::source_location where = std::source_location::current());

    FailureKind kind() const { return kind_; }
    int number() const { return static_cast<int>(kind_); }
    long place() const { return place_; }

private:
    FailureKind kind_;
    long place_;
};

[[noreturn]] void fail(FailureKind kind,
                       std::source_location where = std::source_location::current());

// Full restart of the program from the first step of the start-up.
struct RestartRequest {};

// The normal end of the program (the quit screen, ESC in the own-locator editor).
struct EndRequest {};

}  // namespace zorb
