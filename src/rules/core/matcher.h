// Which placement entry governs a window, decided from its title and class name alone.
#pragma once

#include "core/placement_list.h"

namespace tarvik {

inline constexpr int kNoEntry = -1;

// The last entry in list order whose pattern matches (plain, "*?*" wildcard or "CN=" class
// form), or kNoEntry; any non-target entry whose pattern, trimmed, is in the title cancels the
// match. Title, class name and patterns are compared with their line breaks and control
// characters as spaces (text::FlattenControls), the form in which the capture takes a title.
int MatchWindow(const PlacementList& list, const Text& title, const Text& className);

}  // namespace tarvik
