#include "platform/window_table/window_handles.h"

namespace tarvik {

WindowHandle WindowHandles::Issue(NativeWindowId id) {
  if (id == 0) return 0;
  if (auto it = live_.find(id); it != live_.end()) return it->second;
  WindowHandle h = 0;
  if (id < firstOwnHandle_ && !spentIds_.count(id)) {
    h = static_cast<WindowHandle>(id);
  } else {
    // Never wraps in practice: it would take half a billion windows under reused ids.
    if (next_ == 0) return 0;
    h = next_++;
    ownHandles_[h] = id;
  }
  live_[id] = h;
  return h;
}

std::optional<NativeWindowId> WindowHandles::Resolve(WindowHandle h) const {
  if (h == 0) return std::nullopt;
  if (h >= firstOwnHandle_) {
    auto it = ownHandles_.find(h);
    if (it == ownHandles_.end()) return std::nullopt;
    return it->second;
  }
  auto it = live_.find(h);
  if (it == live_.end() || it->second != h) return std::nullopt;
  return NativeWindowId{h};
}

std::optional<NativeWindowId> WindowHandles::ResolveOrAdopt(WindowHandle h) {
  if (h == 0) return std::nullopt;
  if (h >= firstOwnHandle_) return Resolve(h);
  if (spentIds_.count(h)) return std::nullopt;
  // The id is this window's own handle, whether given out already or seen here first.
  Issue(h);
  return NativeWindowId{h};
}

void WindowHandles::Retire(NativeWindowId id) {
  auto it = live_.find(id);
  if (it == live_.end()) return;
  if (it->second == id) spentIds_.insert(id);
  else ownHandles_.erase(it->second);
  live_.erase(it);
}

}  // namespace tarvik
