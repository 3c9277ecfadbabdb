// The name of settings set n wherever no name is stored (start-up for an empty name key, the set
// names dialog for an empty box).
#pragma once

#include "core/text.h"
#include "resources/texts.h"

namespace tarvik {

// "設定  n　に変更": the name of set n wherever no name is stored.
inline Text DefaultSetName(int n) {
  return texts::kDefaultSetNameBefore + Text(1, static_cast<char32_t>(U'0' + n)) + texts::kDefaultSetNameAfter;
}

}  // namespace tarvik
