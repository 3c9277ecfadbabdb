#include "ports/window_system.h"

#include <algorithm>

namespace tarvik {
namespace {

// Between two looks the layer waits at most this long, so that the program's events go on being
// handled.
constexpr std::chrono::milliseconds kWaitSlice{10};

}  // namespace

bool WindowSystem::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound,
                             const std::function<void(std::chrono::milliseconds)>& pause) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + bound;
  ++waiting_;
  bool reached = false;
  for (;;) {
    if (done()) {
      reached = true;
      break;
    }
    const auto now = Clock::now();
    if (now >= deadline) break;
    if (waitHandler_) waitHandler_();
    if (pause) pause(std::min(std::chrono::ceil<std::chrono::milliseconds>(deadline - now), kWaitSlice));
  }
  --waiting_;
  return reached;
}

}  // namespace tarvik
