// Builds a placement list for a test from (place field, title pattern) pairs.
#pragma once

#include <initializer_list>
#include <utility>

#include "core/placement_list.h"

namespace tarvik::testing {

inline PlacementList MakeList(std::initializer_list<std::pair<Text, Text>> entries) {
  PlacementList list;
  for (const auto& [place, title] : entries) {
    const auto i = static_cast<std::size_t>(list.EntryCount++);
    list.EntryPlace[i] = place;
    list.EntryTitle[i] = title;
    list.Rows.push_back(EntryLine(place, title));
  }
  return list;
}

}  // namespace tarvik::testing
