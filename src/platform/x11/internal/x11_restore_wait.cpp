#include "platform/x11/internal/x11_restore_wait.h"

namespace tarvik::x11 {

std::optional<RestoreWait::Pending> RestoreWait::Request(XWindowId w) {
  // The maximised size, read now: some window managers move the window back before they give
  // it its restored size, so only a configure to another size answers the request.
  windows_.Refresh(w);
  const Tracked* before = windows_.table.Find(w);
  if (!before || !windows_.table.OuterKnown(*before)) return std::nullopt;
  const Pending pending{w, before->extra.configures, before->extra.geometry.width, before->extra.geometry.height};
  manager_.LeaveMaximised(w);
  x_.Flush();
  return pending;
}

bool RestoreWait::Over(const Pending& pending, Connection::EventSink& sink) {
  x_.Drain(true, sink);
  // Events may have replaced the entry: it is looked up again each time.
  const Tracked* t = windows_.table.FindLive(pending.window);
  if (x_.Lost() || !t) return true;
  if (t->stale & kNetState) windows_.Refresh();
  if (t->existence != Existence::Alive) return true;
  return !t->facts.Maximised() && t->extra.configures != pending.configuresBefore &&
         (t->extra.configuredWidth != pending.maximisedWidth || t->extra.configuredHeight != pending.maximisedHeight);
}

}  // namespace tarvik::x11
