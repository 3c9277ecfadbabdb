#include "platform/x11/internal/x11_restore_wait.h"

#include <algorithm>
#include <chrono>

namespace tarvik::x11 {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRestoreWait = std::chrono::milliseconds(500);
constexpr auto kWaitSlice = std::chrono::milliseconds(10);

}  // namespace

void RestoreWait::LeaveMaximisedAndWait(XWindowId w, Connection::EventSink& sink) {
  // The maximised size, read now: some window managers move the window back before they give
  // it its restored size, so only a configure to another size answers the request.
  windows_.Refresh(w);
  const Tracked* before = windows_.table.Find(w);
  if (!before || !windows_.table.OuterKnown(*before)) return;
  const std::uint64_t configuresBefore = before->extra.configures;
  const std::int32_t maximisedWidth = before->extra.geometry.width, maximisedHeight = before->extra.geometry.height;
  manager_.LeaveMaximised(w);
  x_.Flush();
  ++depth_;
  const auto deadline = Clock::now() + kRestoreWait;
  for (;;) {
    x_.Drain(true, sink);
    // Events may have replaced the entry: it is looked up again each time.
    const Tracked* t = windows_.table.FindLive(w);
    if (x_.Lost() || !t) break;
    if (t->stale & kNetState) windows_.Refresh();
    if (t->existence != Existence::Alive) break;
    if (!t->facts.Maximised() && t->extra.configures != configuresBefore &&
        (t->extra.configuredWidth != maximisedWidth || t->extra.configuredHeight != maximisedHeight))
      break;
    const auto now = Clock::now();
    if (now >= deadline) break;
    if (handler_) handler_();
    x_.WaitReadable(std::min<Clock::duration>(deadline - now, kWaitSlice));
  }
  --depth_;
}

}  // namespace tarvik::x11
