// The icon-title font of WIN.INI [Desktop], the source of the program font's first value.
#pragma once

#include <cstdint>

#include "core/text.h"
#include "settings/profile_store.h"

namespace tarvik {

struct IconTitleFont {
  Text faceName;
  std::int32_t pointSize = 0;
};

// IconTitleFaceName and IconTitleSize as read with the program's read convention. A key the
// profile does not hold (or holds empty) is answered from `desktop`, the desktop's own font.
IconTitleFont ReadIconTitleFont(ProfileStore& store, const IconTitleFont& desktop);

}  // namespace tarvik
