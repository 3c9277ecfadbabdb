// The placement list of the active settings set: one entry per line of the list box, each entry
// a place field (width, height, left, top) and a title pattern.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/text.h"

namespace tarvik {

// Entries 0 to 200.
inline constexpr int kListCapacity = 201;

// A place field of 19 asterisks: windows of this entry are left alone.
inline const Text kNonTargetMarker = U"*******************";

// Place field positions 1-19, the colon at 20, the title pattern from 21 on.
inline constexpr std::size_t kPlaceFieldLength = 19;

struct PlacementList {
  std::array<Text, kListCapacity> EntryPlace;
  std::array<Text, kListCapacity> EntryTitle;
  int EntryCount = 0;
  // The lines of List1, row i showing entry i; kept in step with EntryCount.
  std::vector<Text> Rows;
  // Lines of the set file beyond the list's capacity, their bytes as read: not used, but written
  // back after the entries, so that a hand-edited file loses nothing.
  std::vector<std::string> UnusedLines;
  // The bytes of the loaded lines that their entry would not write back alike (not UTF-8, blanks
  // around the title, a line too short for a place field and a colon), under the entry line
  // (EntryLine) that each gave. An entry that still makes that line is written back in those
  // bytes, so that a Save changes no line the user did not change. Lines that read alike take
  // their bytes in the order they were loaded; a line among them that its entry writes alike has
  // none (nullopt).
  std::map<Text, std::vector<std::optional<std::string>>> LinesAsRead;
  // The byte-order marks in front of the loaded file, written in front again.
  std::string ByteOrderMarks;
};

// The four values of a place field, read from positions 1, 6, 11 and 16 (four characters each).
// A value of 0 or below means: keep the size, or centre on the screen.
struct EntryFields {
  double width = 0;
  double height = 0;
  double left = 0;
  double top = 0;
};
EntryFields ReadEntryFields(const Text& place);

bool IsNonTarget(const Text& place);

struct EntryParts {
  Text place;
  Text title;
};

// The way a line from the set file becomes an entry: the first 19 characters are the place
// field, the characters from 21 on, without outer blanks, the title pattern. A line shorter than
// 20 characters is split at its first colon instead (no colon: all of it is the place field), so
// that saving and loading it again gives the same entry rather than a place field that grows by
// the saved colon each time.
EntryParts SplitLoadedLine(const Text& line);

// The way a line typed in the editor becomes an entry: split at the first colon, blanks kept.
// nullopt when the line holds no colon.
std::optional<EntryParts> SplitEditedLine(const Text& line);

// place + ":" + title, the line the set file holds for an entry.
Text EntryLine(const Text& place, const Text& title);

// Derives every entry again from the rows, the way loading does (after a row was deleted).
// Rows beyond the capacity are dropped.
void DeriveEntriesFromRows(PlacementList& list);

}  // namespace tarvik
