// The handles the X11 layer gives out for top-level windows. The X server hands a freed resource
// base to the next client that connects, so a window often gets the X id of a window that is
// gone; a handle, by contrast, names one window for its whole life and is never given to another.
//
// A window keeps the handle it got when the layer first saw it until it is destroyed. The first
// window seen under an X id gets the id itself as its handle; a later window under an id that
// was already handed out gets a handle from a range that X ids never use (their top three bits
// are zero). A handle of a destroyed window resolves to nothing, for as long as the program runs.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "core/window_system.h"

namespace tarvik {

using XWindowId = std::uint32_t;

class WindowHandles {
 public:
  // The handle of the window that now has the X id `id` (0: none), given out now if it has none.
  WindowHandle Issue(XWindowId id);
  // The X id of the window with handle `h`; nullopt when that window is destroyed or `h` was
  // never a handle. A value in the range of X ids that nothing has claimed yet is taken as the
  // first sight of that window.
  std::optional<XWindowId> Resolve(WindowHandle h);
  // The window with the X id `id` is destroyed (or no longer followed): its handle ends.
  void Retire(XWindowId id);
  // Whether the window now under `id` has been given a handle.
  bool Issued(XWindowId id) const { return live_.count(id) != 0; }

 private:
  static constexpr WindowHandle kFirstOwnHandle = 0x20000000u;

  std::unordered_map<XWindowId, WindowHandle> live_;       // X id -> handle of the window now under it
  std::unordered_map<WindowHandle, XWindowId> ownHandles_;  // handles outside the X id range
  std::unordered_set<XWindowId> spentIds_;                 // ids whose own value is a handle that ended
  WindowHandle next_ = kFirstOwnHandle;
};

}  // namespace tarvik
