// Coordinates are 32-bit values; a sum or difference of two of them is computed in 64 bits and
// brought back with this clamp, because rectangles from other processes may reach either end of
// the range.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tarvik {

constexpr std::int32_t ClampToInt32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace tarvik
