// Writes one key of the program's profile section at once (the caller binds the section).
#pragma once

#include <functional>
#include <string_view>

#include "core/texts.h"

namespace tarvik {

using KeyWriter = std::function<void(std::string_view key, const Text& value)>;

inline Text OnOff(bool on) { return on ? Text(U"ON") : Text(U"OFF"); }

}  // namespace tarvik
