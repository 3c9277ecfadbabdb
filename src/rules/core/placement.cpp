#include "core/placement.h"

#include <cmath>

#include "core/on_off.h"

namespace tarvik {
namespace {

// The latest registered window of `entry` with rank `rank` that still exists and is not
// minimised. A window closed since the last tidy-up still has its row but reads as a zero
// rectangle, which must not become the origin of the cascade.
std::optional<Rect> PreviousWindowRect(WindowSystem& windows, const MovedRegister& moved, int entry, int rank) {
  for (int k = moved.MovedCount; k >= 1; --k) {
    const auto row = static_cast<std::size_t>(k);
    if (moved.MovedEntries[row] != entry || moved.MovedRanks[row] != rank) continue;
    const WindowHandle h = moved.MovedHandles[row];
    if (!windows.IsWindow(h) || windows.IsIconic(h)) continue;
    return windows.GetWindowRect(h);
  }
  return std::nullopt;
}

}  // namespace

PlacementRect ComputePlacement(const EntryFields& fields, const Rect& own, const std::optional<Rect>& previous,
                               int stackRank, const PlacementOptions& options) {
  PlacementRect r;
  r.width = fields.width > 0 ? fields.width : own.Width();
  r.height = fields.height > 0 ? fields.height : own.Height();
  if (stackRank <= 0 || (options.OffsetLeft == 0 && options.OffsetTop == 0)) {
    r.x = fields.left > 0 ? fields.left : std::floor((options.ScreenWidth - r.width) / 2);
    r.y = fields.top > 0 ? fields.top : std::floor((options.ScreenHeight - r.height) / 2);
  } else if (previous) {
    // In double, as the rest: a left edge near the 32-bit limit plus an offset does not wrap.
    r.x = static_cast<double>(previous->left) + (IsOn(options.BesideRight) ? previous->Width() : options.OffsetLeft);
    r.y = static_cast<double>(previous->top) + (IsOn(options.BesideBelow) ? previous->Height() : options.OffsetTop);
  } else {
    r.x = fields.left + static_cast<double>(stackRank) * options.OffsetLeft;
    r.y = fields.top + static_cast<double>(stackRank) * options.OffsetTop;
  }
  return r;
}

void PlaceWindow(WindowSystem& windows, const PlacementList& list, MovedRegister& moved,
                 const PlacementOptions& options, int stackRank, WindowHandle w, int entry,
                 WindowHandle& lastHandledWindow) {
  if (entry < 0 || entry >= kListCapacity) return;
  if (IsOn(options.MaxResetMode) && windows.IsZoomed(w)) windows.ShowWindow(w, ShowCommand::Normal);
  if (!windows.IsWindow(w)) return;
  if ((stackRank > 0 || options.Check5) && moved.HasRow(w)) return;
  lastHandledWindow = w;
  const Text& place = list.EntryPlace[static_cast<std::size_t>(entry)];
  if (IsNonTarget(place)) return;

  // Rectangles are asked for only where the placement uses them: asking can cost the window
  // system a round trip. The previous window's counts for a cascade with offsets, the window's
  // own for a size the entry leaves open.
  std::optional<Rect> previous;
  const bool cascades = stackRank > 0 && (options.OffsetLeft != 0 || options.OffsetTop != 0);
  if (cascades) previous = PreviousWindowRect(windows, moved, entry, stackRank - 1);
  const EntryFields fields = ReadEntryFields(place);
  const bool ownSizeUsed = fields.width <= 0 || fields.height <= 0;
  const PlacementRect r = ComputePlacement(fields, ownSizeUsed ? windows.GetWindowRect(w) : Rect{}, previous, stackRank, options);
  windows.SetWindowPos(w, text::RoundToInt32(r.x), text::RoundToInt32(r.y), text::RoundToInt32(r.width),
                       text::RoundToInt32(r.height));

  if (moved.HasRow(w)) return;
  moved.AddRow(w, entry, stackRank);
}

}  // namespace tarvik
