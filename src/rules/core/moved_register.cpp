/*
 * Keeps the rows close together from 1 to MovedCount, because each loop here scans just that
 * range. A window's rank is computed from the rows as they stand, so it has to be worked out
 * before its own row is added. Tidying removes rows without renumbering ranks.
 */
#include "core/moved_register.h"

#include <algorithm>

namespace tarvik {

bool MovedRegister::HasRow(WindowHandle w) const {
  for (int k = 1; k <= MovedCount; ++k) {
    if (MovedHandles[static_cast<std::size_t>(k)] == w) return true;
  }
  return false;
}

bool MovedRegister::AddRow(WindowHandle w, int entry, int rank) {
  if (MovedCount >= kRegisterCapacity) return false;
  ++MovedCount;
  const auto k = static_cast<std::size_t>(MovedCount);
  MovedHandles[k] = w;
  MovedEntries[k] = entry;
  MovedRanks[k] = rank;
  return true;
}

void MovedRegister::Clear() { *this = MovedRegister(); }

// The highest rank is taken over all entries, including the row of `w` itself. With ranks 0 and 1
// under entry 3 and rank 4 under entry 5, another window of entry 3 gets 5.
int ComputeStackRank(const MovedRegister& moved, WindowHandle w, int entry) {
  bool otherOfEntry = false;
  int highest = -1;
  for (int k = 1; k <= moved.MovedCount; ++k) {
    const auto row = static_cast<std::size_t>(k);
    if (moved.MovedHandles[row] != w && moved.MovedEntries[row] == entry) otherOfEntry = true;
    highest = std::max(highest, moved.MovedRanks[row]);
  }
  return otherOfEntry ? highest + 1 : 0;
}

void TidyMovedRegister(WindowSystem& windows, MovedRegister& moved, bool check1Ticked) {
  auto clear = [&](std::size_t row) {
    moved.MovedHandles[row] = 0;
    moved.MovedEntries[row] = -1;
    moved.MovedRanks[row] = 0;
  };
  for (int k = 1; k <= moved.MovedCount; ++k) {
    const auto row = static_cast<std::size_t>(k);
    // A cleared row has handle 0, so the next test skips it and does not query a window that is
    // gone.
    if (!windows.IsWindow(moved.MovedHandles[row])) clear(row);
    if (check1Ticked && moved.MovedHandles[row] != 0 && windows.IsIconic(moved.MovedHandles[row])) clear(row);
  }
  int kept = 0;
  for (int k = 1; k <= moved.MovedCount; ++k) {
    const auto row = static_cast<std::size_t>(k);
    if (moved.MovedHandles[row] == 0) continue;
    // `kept` never runs ahead of `k`, so a copy cannot overwrite a row still to be read.
    const auto to = static_cast<std::size_t>(++kept);
    moved.MovedHandles[to] = moved.MovedHandles[row];
    moved.MovedEntries[to] = moved.MovedEntries[row];
    moved.MovedRanks[to] = moved.MovedRanks[row];
  }
  // Slots past the last row kept read as cleared rows.
  for (int k = kept + 1; k <= moved.MovedCount; ++k) clear(static_cast<std::size_t>(k));
  moved.MovedCount = kept;
}

}  // namespace tarvik
