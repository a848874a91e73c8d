// The forecast's assumptions: choices that no paper fixes, each with its
// reason, so that a later calibration changes one place. Physical
// constants with published values live in Constants.hpp.
#pragma once

namespace zorb::forecast::assumption {

// ---- Geometry and radio ----------------------------------------------

// ---- Sources and activity --------------------------------------------

}  // namespace zorb::forecast::assumption
