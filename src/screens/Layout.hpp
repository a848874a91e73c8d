#pragma once
// Page columns that more than one screen draws on.

namespace zorb {

// The main screen's divider between the banner and the station panel; the
// calendar redraws the panel from it.
inline constexpr int kPanelDivider = 48;

// The shower table of the list: its two sides and the separators between
// No., Shower, Date, Peak and ZHR. The warning boxes over the list join the
// separators after Date and Peak and the right side.
inline constexpr int kTableLeft = 1;
inline constexpr int kAfterNumber = 7;
inline constexpr int kAfterName = 31;
inline constexpr int kAfterDate = 47;
inline constexpr int kAfterPeak = 56;
inline constexpr int kTableRight = 62;

}  // namespace zorb
