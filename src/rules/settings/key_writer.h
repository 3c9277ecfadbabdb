// Writes one key of the program's profile section at once (the caller binds the section). The key
// comes from the key table, never as a loose name, so a misspelt key cannot be written.
#pragma once

#include <functional>
#include <string_view>

#include "core/on_off.h"
#include "core/text.h"
#include "settings/profile_keys.h"

namespace tarvik {

// The name of a key of the key table, spelt as the table spells it.
class ProfileKeyName {
 public:
  constexpr ProfileKeyName(const FlagKey& key) : name_(key.name) {}
  constexpr ProfileKeyName(const NumberKey& key) : name_(key.name) {}
  constexpr ProfileKeyName(const TextKey& key) : name_(key.name) {}
  constexpr ProfileKeyName(const SetNumberKey& key) : name_(key.name) {}
  constexpr std::string_view Name() const { return name_; }

 private:
  std::string_view name_;
};

// True when the value was stored.
using KeyWriter = std::function<bool(ProfileKeyName key, const Text& value)>;

}  // namespace tarvik
