/*
 * Checks that 64-bit values beyond the 32-bit range stop at the nearer end, both directly and
 * through a rectangle's width and height.
 */
#include "core/int32.h"

#include <gtest/gtest.h>

#include "ports/window_system.h"

namespace tarvik {
namespace {

TEST(ClampToInt32, SumsPastEitherEndStopAtThatEnd) {
  const struct {
    std::int64_t value;
    std::int32_t clamped;
  } cases[] = {
      {0, 0},
      {-5, -5},
      {std::int64_t{INT32_MAX}, INT32_MAX},
      {std::int64_t{INT32_MAX} + 1, INT32_MAX},
      {std::int64_t{INT32_MAX} + INT32_MAX, INT32_MAX},
      {std::int64_t{INT32_MIN}, INT32_MIN},
      {std::int64_t{INT32_MIN} - 1, INT32_MIN},
      {std::int64_t{INT32_MIN} + INT32_MIN, INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(ClampToInt32(c.value), c.clamped) << c.value;
  // A rectangle from outside input that spans more than 32 bits.
  EXPECT_EQ((Rect{INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN}).Width(), INT32_MAX);
  // The same rectangle the other way round: INT32_MIN - INT32_MAX is -4294967295, which stops at
  // INT32_MIN instead of wrapping to 1.
  EXPECT_EQ((Rect{INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN}).Height(), INT32_MIN);
}

}  // namespace
}  // namespace tarvik
