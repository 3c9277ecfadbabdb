/*
 * Cuts lines into a place field and a title and reads the numbers by fixed position. Loaded lines
 * go by length, edited ones by their first colon.
 */
#include "core/placement_list.h"

namespace tarvik {
namespace {

// `position` counts from 1. The length test keeps substr in range, and a field cut short is read
// from what is left. In "0800,0600,0000,0000" position 6 gives 600.
double FieldAt(const Text& place, std::size_t position) {
  if (place.size() < position) return 0;
  return text::ReadNumber(place.substr(position - 1, 4));
}

}  // namespace

EntryFields ReadEntryFields(const Text& place) {
  return EntryFields{FieldAt(place, 1), FieldAt(place, 6), FieldAt(place, 11), FieldAt(place, 16)};
}

bool IsNonTarget(const Text& place) { return place == kNonTargetMarker; }

EntryParts SplitLoadedLine(const Text& line) {
  EntryParts parts;
  if (line.size() <= kPlaceFieldLength) {
    const auto colon = line.find(U':');
    // Without a colon, npos as the length takes the whole line.
    parts.place = line.substr(0, colon);
    if (colon != Text::npos) parts.title = text::Trim(line.substr(colon + 1));
    return parts;
  }
  parts.place = line.substr(0, kPlaceFieldLength);
  // Character 20 is skipped whatever it is.
  if (line.size() > kPlaceFieldLength + 1) parts.title = text::Trim(line.substr(kPlaceFieldLength + 1));
  return parts;
}

std::optional<EntryParts> SplitEditedLine(const Text& line) {
  const auto colon = line.find(U':');
  if (colon == Text::npos) return std::nullopt;
  return EntryParts{line.substr(0, colon), line.substr(colon + 1)};
}

Text EntryLine(const Text& place, const Text& title) { return place + U":" + title; }

// Entries past the new EntryCount keep their old texts, so readers must stop at EntryCount.
void DeriveEntriesFromRows(PlacementList& list) {
  if (list.Rows.size() > static_cast<std::size_t>(kListCapacity)) list.Rows.resize(kListCapacity);
  list.EntryCount = static_cast<int>(list.Rows.size());
  for (std::size_t i = 0; i < list.Rows.size(); ++i) {
    auto parts = SplitLoadedLine(list.Rows[i]);
    list.EntryPlace[i] = std::move(parts.place);
    list.EntryTitle[i] = std::move(parts.title);
  }
}

}  // namespace tarvik
