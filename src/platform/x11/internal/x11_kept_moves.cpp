/*
 * Sends window moves and repeats them when the window's frame turns out different. Move() stores
 * the outer rectangle, the frame it was sent with and a deadline two seconds on; Recheck() drops
 * finished entries, refreshes stale frames and then sends again.
 */
#include "platform/x11/internal/x11_kept_moves.h"

#include <chrono>
#include <optional>

namespace tarvik::x11 {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kKeepTime = std::chrono::milliseconds(2000);

}  // namespace

void KeptMoves::Move(XWindowId w, Tracked& t, const Rect& outer) {
  manager_.MoveResize(w, outer, t.extra.frame(), t.extra.limits);
  t.extra.pending = PendingMove{outer, t.extra.frame(), Clock::now() + kKeepTime};
  moves_.insert(w);
}

void KeptMoves::Recheck() {
  if (moves_.empty() || x_.EventsHandled() == eventsAtRecheck_) return;
  eventsAtRecheck_ = x_.EventsHandled();
  const auto now = Clock::now();
  bool needRefresh = false;
  for (auto p = moves_.begin(); p != moves_.end();) {
    Tracked* t = windows_.table.Find(*p);
    if (!t || !t->extra.pending || t->Gone() || now > t->extra.pending->until) {
      if (t) t->extra.pending.reset();
      p = moves_.erase(p);
      continue;
    }
    // Only noted here, so that one Refresh() after the loop serves all the stale windows.
    needRefresh = needRefresh || (t->stale & kFrame);
    ++p;
  }
  if (needRefresh) windows_.Refresh();
  bool sent = false;
  for (XWindowId w : moves_) {
    Tracked* t = windows_.table.Find(w);
    if (!t) continue;
    std::optional<PendingMove>& pending = t->extra.pending;
    if (!pending || !t->Alive() || t->extra.frame() == pending->sentWith) continue;
    manager_.MoveResize(w, pending->outer, t->extra.frame(), t->extra.limits);
    // Remembers the new frame, so the next check does not send the same move again.
    pending->sentWith = t->extra.frame();
    sent = true;
  }
  if (sent) x_.Flush();
}

}  // namespace tarvik::x11
