// The number reader of place fields and profile values: never NaN, reading stops where a number
// cannot go on, and the whole number it gives is a signed 32-bit value.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "checks.h"

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const double value = text::ReadNumber(bytes);
  fuzz::Check(!std::isnan(value), "a number is never NaN");
  fuzz::Check(text::ReadNumber(text::FromUtf8(bytes)) == value, "bytes and their text read alike");
  // Nothing that follows a stop can change what was read before it.
  fuzz::Check(text::ReadNumber(bytes + "x1") == value, "reading stops at a letter");
  fuzz::Check(text::ReadNumber("  " + bytes) == value, "leading blanks are skipped");
  const std::int32_t whole = text::RoundToInt32(value);
  if (std::isfinite(value) && std::fabs(value) < 2e9) {
    fuzz::Check(std::fabs(whole - value) <= 0.5, "rounding goes to a neighbour");
  }
  const std::string back = std::to_string(whole);
  fuzz::Check(text::RoundToInt32(text::ReadNumber(back)) == whole, "a whole number reads back as itself");
  const Text four = text::FourDigits(whole);
  fuzz::Check(four.size() == 4, "four digits are four characters");
  return 0;
}
