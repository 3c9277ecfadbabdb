// The placement step: a matched window's new rectangle from its entry, the screen size and the
// cascade settings, moved and sized in one call and recorded in the moved-window register.
#pragma once

#include <optional>

#include "core/moved_register.h"
#include "core/placement_list.h"
#include "ports/window_system.h"

namespace tarvik {

// The option values the placement step reads at the moment it runs.
struct PlacementOptions {
  Text MaxResetMode;        // "ON": restore a maximised window before placing it
  bool Check5 = false;      // first time only: a registered window is not placed again
  std::int32_t OffsetLeft = 0;  // cascade offsets of further windows of one entry
  std::int32_t OffsetTop = 0;
  Text BesideRight;         // "ON": the next window starts at the previous one's right edge
  Text BesideBelow;         // "ON": the next window starts at the previous one's bottom edge
  std::int32_t ScreenWidth = 0;
  std::int32_t ScreenHeight = 0;
};

// The rectangle before rounding to whole pixels.
struct PlacementRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  friend bool operator==(const PlacementRect&, const PlacementRect&) = default;
};

// Where a window goes. `own` is its current rectangle; `previous` the rectangle of the window of
// rank stackRank - 1 of the same entry, when one was found.
PlacementRect ComputePlacement(const EntryFields& fields, const Rect& own, const std::optional<Rect>& previous,
                               int stackRank, const PlacementOptions& options);

// Places window `w` for entry `entry` (never -1) with the rank computed for it just before.
// Sets `lastHandledWindow` to `w` unless the window is gone or is not placed again; a non-target
// entry leaves the window untouched and unregistered. With the register full the window is
// still moved but gets no row.
void PlaceWindow(WindowSystem& windows, const PlacementList& list, MovedRegister& moved,
                 const PlacementOptions& options, int stackRank, WindowHandle w, int entry,
                 WindowHandle& lastHandledWindow);

}  // namespace tarvik
