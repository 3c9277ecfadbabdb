// The two texts of an ON/OFF flag. Every test compares exactly, letter case included, so "on",
// an empty text or any other text is neither: whether it counts as on or off depends on which of
// the two texts the reader tests for.
#pragma once

#include "core/text.h"

namespace tarvik {

inline constexpr char32_t kOn[] = U"ON";
inline constexpr char32_t kOff[] = U"OFF";

inline Text OnOff(bool on) { return on ? Text(kOn) : Text(kOff); }
inline bool IsOn(const Text& flag) { return flag == kOn; }
inline bool IsOff(const Text& flag) { return flag == kOff; }

}  // namespace tarvik
