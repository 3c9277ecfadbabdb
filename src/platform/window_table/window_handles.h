// The handles a window system gives out for top-level windows. Window systems reuse their own
// window ids (the X server hands a freed resource base to the next client that connects, so a
// window often gets the X id of a window that is gone); a handle, by contrast, names one window
// for its whole life and is never given to another.
//
// A window keeps the handle it got when it was first seen until it ends. The first window seen
// under an id gets the id itself as its handle when the id lies below the handles' own range
// (X ids always do: their top three bits are zero); a later window under an id that was already
// handed out, and a window whose id lies in that range, gets a handle from the own range. A
// handle of a window that ended resolves to nothing, for as long as the program runs.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "ports/window_system.h"

namespace tarvik {

// A window as its window system names it (an X id, a compositor's window number). A window
// system whose windows have no number numbers them itself, in the order it learns of them.
using NativeWindowId = std::uint64_t;

class WindowHandles {
 public:
  // Where the own range starts unless told otherwise: above every X id.
  static constexpr WindowHandle kFirstOwnHandle = 0x20000000u;

  // `firstOwnHandle`: where the own range starts. A backend whose handles must lie apart from
  // another backend's (one that stands in for the other while its window system is away) starts
  // it higher and names its windows with ids in that range.
  explicit WindowHandles(WindowHandle firstOwnHandle = kFirstOwnHandle)
      : firstOwnHandle_(firstOwnHandle), next_(firstOwnHandle) {}

  // The handle of the window that now has the id `id` (0: none), given out now if it has none.
  WindowHandle Issue(NativeWindowId id);
  // The id of the window with handle `h`; nullopt when that window ended, or when `h` was never
  // given out.
  std::optional<NativeWindowId> Resolve(WindowHandle h) const;
  // As Resolve, for a window system whose ids are handles (X11, where a caller may name any
  // window by its X id): a value below the own range that nothing has claimed yet is taken as
  // the first sight of the window with that id.
  std::optional<NativeWindowId> ResolveOrAdopt(WindowHandle h);
  // The window with the id `id` ended (or is no longer followed): its handle ends.
  void Retire(NativeWindowId id);
  // Whether the window now under `id` has been given a handle.
  bool Issued(NativeWindowId id) const { return live_.count(id) != 0; }

 private:
  WindowHandle firstOwnHandle_;
  std::unordered_map<NativeWindowId, WindowHandle> live_;       // id -> handle of the window now under it
  std::unordered_map<WindowHandle, NativeWindowId> ownHandles_;  // handles of the own range
  std::unordered_set<NativeWindowId> spentIds_;                 // ids whose own value is a handle that ended
  WindowHandle next_;
};

}  // namespace tarvik
