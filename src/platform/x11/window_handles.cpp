#include "platform/x11/window_handles.h"

namespace tarvik {

WindowHandle WindowHandles::Issue(XWindowId id) {
  if (id == 0 || id >= kFirstOwnHandle) return 0;
  if (auto it = live_.find(id); it != live_.end()) return it->second;
  WindowHandle h = id;
  if (spentIds_.count(id)) {
    // Never wraps in practice: it would take half a billion windows under reused ids.
    if (next_ == 0) return 0;
    h = next_++;
    ownHandles_[h] = id;
  }
  live_[id] = h;
  return h;
}

std::optional<XWindowId> WindowHandles::Resolve(WindowHandle h) {
  if (h == 0) return std::nullopt;
  if (h >= kFirstOwnHandle) {
    auto it = ownHandles_.find(h);
    if (it == ownHandles_.end()) return std::nullopt;
    return it->second;
  }
  if (spentIds_.count(h)) return std::nullopt;
  // The id is this window's own handle, whether given out already or seen here first.
  Issue(h);
  return h;
}

void WindowHandles::Retire(XWindowId id) {
  auto it = live_.find(id);
  if (it == live_.end()) return;
  if (it->second == id) spentIds_.insert(id);
  else ownHandles_.erase(it->second);
  live_.erase(it);
}

}  // namespace tarvik
