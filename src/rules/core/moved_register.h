// The windows placed so far: each with the entry that placed it and its stacking rank, rows 1 to
// MovedCount in the order the windows were first placed. Held in memory only.
#pragma once

#include <array>

#include "ports/window_system.h"

namespace tarvik {

// Rows 1 to 200; slot 0 is never used.
inline constexpr int kRegisterCapacity = 200;

struct MovedRegister {
  std::array<WindowHandle, kRegisterCapacity + 1> MovedHandles{};
  std::array<int, kRegisterCapacity + 1> MovedEntries;
  std::array<int, kRegisterCapacity + 1> MovedRanks{};
  int MovedCount = 0;

  MovedRegister() { MovedEntries.fill(-1); }

  // Whether `w` has a row among rows 1 to MovedCount.
  bool HasRow(WindowHandle w) const;
  // Adds a row unless the register is full; false when it was full.
  bool AddRow(WindowHandle w, int entry, int rank);
  // Empties the register (the active settings set changed).
  void Clear();
};

// The cascade rank of window `w` for entry `entry`: 0 when no other registered window has that
// entry, otherwise one more than the highest rank anywhere in the register.
int ComputeStackRank(const MovedRegister& moved, WindowHandle w, int entry);

// Every 100 ms: drops the rows of windows that no longer exist and, with `check1Ticked` (move
// again on return from icon), of minimised windows; the rows kept close up in their order and
// keep their ranks.
void TidyMovedRegister(WindowSystem& windows, MovedRegister& moved, bool check1Ticked);

}  // namespace tarvik
