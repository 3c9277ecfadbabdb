// What a window-system backend knows of the top-level windows, kept in one place: a handle for
// each window's life, what the rules ask of each window (its facts), which of that is stale, the
// active window and the window manager's list of windows, and a bound on how many windows are
// kept. No window system is seen here: a backend feeds the table from its events and replies.
//
// Two kinds of backend use it:
// - one that hears only that something changed (X11: a property notice) marks it stale with
//   Changed() and fetches what is stale when a question needs it, in bits of its own;
// - one that is told the new values (a compositor's script or extension reporting over the bus)
//   writes them into the entry's facts as they come, with Added(), Removed(), SetOuter(),
//   GeometryMoved() and SetActive(), and never marks anything stale.
//
// Entries stay where they are while the table grows (node-based): a pointer to one stays good
// until its window is forgotten (Forget(), NewWindowUnder() or Evict()).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/text.h"
#include "ports/window_system.h"
#include "platform/window_table/window_handles.h"

namespace tarvik {

enum class WindowExistence { Unknown, Alive, Gone };

// What the window-system questions answer of one window, as the backend last learnt it.
struct WindowFacts {
  bool minimised = false;
  bool maximisedVert = false;
  bool maximisedHorz = false;
  // Managed and not withdrawn: a minimised window is shown, a hidden one is not.
  bool shown = false;
  Text title;
  Text className;  // "instance.Class"
  Text instance;   // the two parts of the class
  Text windowClass;
  std::optional<std::uint32_t> processId;

  bool Maximised() const { return maximisedVert || maximisedHorz; }
  bool Zoomed() const { return maximisedVert && maximisedHorz; }
};

// One window. `Extra` is what the backend keeps beside the facts (raw properties, requests
// under way); it starts value-initialised and is dropped with the entry.
template <class Extra>
struct WindowEntry {
  WindowExistence existence = WindowExistence::Unknown;
  // The backend asked to hear of the window's changes; it stops when the entry is evicted.
  bool followed = false;
  // The backend's bits of what is to be learnt again.
  std::uint32_t stale = 0;
  WindowFacts facts;
  Rect outer;                    // the outer rectangle the user sees, in screen pixels
  std::uint64_t outerEpoch = 0;  // the geometry epoch `outer` was taken in; 0: not known
  std::uint64_t lastUse = 0;
  Extra extra{};

  bool Alive() const { return existence == WindowExistence::Alive; }
  bool Gone() const { return existence == WindowExistence::Gone; }
};

template <class Extra>
class WindowTable {
 public:
  using Entry = WindowEntry<Extra>;

  // A window seen for the first time has every bit of `staleAtFirstSight` stale. When more than
  // `limit` windows are kept, Evict() forgets the least recently used down to half of it.
  // `firstOwnHandle`: see WindowHandles.
  explicit WindowTable(std::uint32_t staleAtFirstSight, std::size_t limit = 4096,
                       WindowHandle firstOwnHandle = WindowHandles::kFirstOwnHandle)
      : staleAtFirstSight_(staleAtFirstSight), limit_(limit), handles_(firstOwnHandle) {}

  // ---- handles ----

  // The handle of the window now under `id`, given out now if it has none (0 for id 0).
  WindowHandle HandleOf(NativeWindowId id) { return handles_.Issue(id); }
  // The window of a handle that was given out; nullopt once that window ended.
  std::optional<NativeWindowId> Resolve(WindowHandle h) const { return handles_.Resolve(h); }
  // The same for a backend whose ids are handles (see WindowHandles::ResolveOrAdopt).
  std::optional<NativeWindowId> ResolveOrAdopt(WindowHandle h) { return handles_.ResolveOrAdopt(h); }

  // ---- entries ----

  // The entry of `id`, made (unknown, everything stale) if there is none, and marked as just used.
  Entry& Use(NativeWindowId id) {
    auto [it, made] = windows_.try_emplace(id);
    if (made) it->second.stale = staleAtFirstSight_;
    it->second.lastUse = ++useCounter_;
    return it->second;
  }
  Entry* Find(NativeWindowId id) {
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : &it->second;
  }
  const Entry* Find(NativeWindowId id) const {
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : &it->second;
  }
  // The entry of a window that is not known to have ended; nullptr otherwise.
  Entry* FindLive(NativeWindowId id) {
    Entry* e = Find(id);
    return e && !e->Gone() ? e : nullptr;
  }
  // The entry of the window with handle `h` while it is not known to have ended; nullptr otherwise.
  Entry* FindLiveHandle(WindowHandle h) {
    const auto id = Resolve(h);
    return id ? FindLive(*id) : nullptr;
  }
  // The live window of the lowest id whose class and title are those given (either left out:
  // any), as a stable answer; where ids grow as windows are reported, the first reported. 0: none.
  WindowHandle FirstMatching(const std::optional<Text>& className, const std::optional<Text>& title) {
    NativeWindowId found = 0;
    for (const auto& [id, e] : windows_) {
      if (!e.Alive()) continue;
      if (className && e.facts.className != *className) continue;
      if (title && e.facts.title != *title) continue;
      if (found == 0 || id < found) found = id;
    }
    return found == 0 ? 0 : HandleOf(found);
  }
  std::unordered_map<NativeWindowId, Entry>& Entries() { return windows_; }
  std::size_t Size() const { return windows_.size(); }

  // ---- events ----

  // A window exists (a compositor reported it): its entry, alive, with a handle. A gone entry
  // under the same id is a window that ended: the new one starts afresh.
  Entry& Added(NativeWindowId id) {
    NewWindowUnder(id);
    Entry& e = Use(id);
    e.existence = WindowExistence::Alive;
    handles_.Issue(id);
    return e;
  }
  // The window `id` ended: its handle ends, and its entry says so (nothing else of it is kept)
  // until a new window comes under the id.
  void Removed(NativeWindowId id) {
    handles_.Retire(id);
    auto it = windows_.find(id);
    if (it == windows_.end()) return;
    Entry gone;
    gone.existence = WindowExistence::Gone;
    gone.followed = true;
    gone.lastUse = it->second.lastUse;
    it->second = std::move(gone);
  }
  // An id that comes back as a new top-level window names a new window: a gone entry under it
  // is dropped.
  void NewWindowUnder(NativeWindowId id) {
    auto it = windows_.find(id);
    if (it != windows_.end() && it->second.Gone()) windows_.erase(it);
  }
  // Something of a window changed that the backend has to learn again (`bits` of its own). A
  // window not followed yet or known to have ended is left alone.
  void Changed(NativeWindowId id, std::uint32_t bits) {
    if (Entry* e = FindLive(id)) e->stale |= bits;
  }
  // Some window moved, was resized or reparented, or a frame changed: every outer rectangle is
  // to be learnt again (a backend whose rectangles are relative to other windows uses this).
  void GeometryMoved() { ++geometryEpoch_; }
  std::uint64_t GeometryEpoch() const { return geometryEpoch_; }
  // `e`'s outer rectangle, as learnt in geometry epoch `epoch` (by default the present one).
  void SetOuter(Entry& e, const Rect& outer) { SetOuter(e, outer, geometryEpoch_); }
  void SetOuter(Entry& e, const Rect& outer, std::uint64_t epoch) {
    e.outer = outer;
    e.outerEpoch = epoch;
  }
  bool OuterKnown(const Entry& e) const { return e.outerEpoch != 0; }
  bool OuterFresh(const Entry& e) const { return e.outerEpoch == geometryEpoch_; }
  // The rectangle is no longer known (a move was asked for).
  static void ForgetOuter(Entry& e) { e.outerEpoch = 0; }

  // ---- the active window and the window manager's list ----

  // The active window (0: none). A backend that fetches it marks it stale when it changes.
  NativeWindowId Active() const { return active_; }
  bool ActiveStale() const { return activeStale_; }
  void MarkActiveStale() { activeStale_ = true; }
  void SetActive(NativeWindowId id) {
    active_ = id;
    activeStale_ = false;
  }
  // The active window's handle, while that window is not known to have ended; 0 otherwise.
  WindowHandle ActiveHandle() { return active_ != 0 && FindLive(active_) ? HandleOf(active_) : 0; }
  // The windows the window manager manages, in its order.
  const std::vector<NativeWindowId>& Managed() const { return managed_; }
  bool IsManaged(NativeWindowId id) const { return managedSet_.count(id) != 0; }
  bool ManagedStale() const { return managedStale_; }
  void MarkManagedStale() { managedStale_ = true; }
  void SetManaged(std::vector<NativeWindowId> ids) {
    managed_ = std::move(ids);
    managedSet_ = {managed_.begin(), managed_.end()};
    managedStale_ = false;
  }

  // ---- the bound ----

  struct Evicted {
    NativeWindowId id;
    bool stopFollowing;  // the backend still hears of this window and should stop
  };
  // Past the limit, forgets windows down to half of it: those known to have ended first, then
  // the least recently used. Their handles end here, since their end would go unseen.
  std::vector<Evicted> Evict() {
    std::vector<Evicted> evicted;
    if (windows_.size() <= limit_) return evicted;
    std::vector<std::pair<std::uint64_t, NativeWindowId>> order;
    order.reserve(windows_.size());
    for (const auto& [id, e] : windows_) order.push_back({e.Gone() ? 0 : e.lastUse, id});
    std::sort(order.begin(), order.end());
    for (std::size_t i = 0; i < order.size() - limit_ / 2; ++i) {
      const NativeWindowId id = order[i].second;
      auto it = windows_.find(id);
      evicted.push_back({id, !it->second.Gone() && it->second.followed});
      handles_.Retire(id);
      windows_.erase(it);
    }
    return evicted;
  }

 private:
  std::uint32_t staleAtFirstSight_;
  std::size_t limit_;
  std::unordered_map<NativeWindowId, Entry> windows_;
  WindowHandles handles_;
  std::uint64_t geometryEpoch_ = 1;
  std::uint64_t useCounter_ = 0;
  NativeWindowId active_ = 0;
  bool activeStale_ = true;
  std::vector<NativeWindowId> managed_;
  std::unordered_set<NativeWindowId> managedSet_;
  bool managedStale_ = true;
};

}  // namespace tarvik
