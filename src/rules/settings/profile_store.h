// The two profile calls of the program: read and write one value of a section of the per-user
// profile. Names and values are UTF-8.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace tarvik {

// The buffer of the profile reads that keep the old limit (a SYSTEM.INI command, the desktop's
// font keys): a value holds at most 254 bytes.
inline constexpr std::size_t kProfileBufferSize = 255;
// A buffer that every value fits: the program's own keys are read whole, so that what a dialog
// stored comes back as it was typed.
inline constexpr std::size_t kWholeValue = std::numeric_limits<std::size_t>::max();

class ProfileStore {
 public:
  virtual ~ProfileStore() = default;

  // The value of `key` in `section` without surrounding blanks, or, when the key is absent,
  // `defaultValue` without its trailing blanks. The text ends before the first NUL and holds at
  // most `bufferSize` - 1 bytes, cut before a character, never inside one. Sections and keys
  // match without regard to letter case. Never fails: a profile that cannot be read has no keys.
  virtual std::string GetProfileString(std::string_view section, std::string_view key,
                                       std::string_view defaultValue, std::size_t bufferSize) = 0;

  // Stores `value` for `key` in `section` and has it on the disk before returning. A value ends
  // at its first line break: the rest is not stored. False when nothing was stored.
  virtual bool WriteProfileString(std::string_view section, std::string_view key,
                                  std::string_view value) = 0;
};

}  // namespace tarvik
