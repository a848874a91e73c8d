#pragma once
// The texts the pages share that are this edition's own choice.

namespace zorb {

// Title bars (row 1, columns 61 to 78), the registration page and the
// line beside the banner.
inline constexpr const char* kMakersNotice = "(c) 1996 ZORB team";

// Where suggestions go: a placeholder address the operator reads as such.
inline constexpr const char* kContactAddress = "zorb@example.org";

inline constexpr const char* kProgramTitle = "THE ORBITRACE TIMING ORACLE";
// The release from the top CMakeLists.txt.
inline constexpr const char* kVersionText = "Version " ZORB_RELEASE;

}  // namespace zorb
