// Polling with a deadline: tests wait for the X server and window managers this way, never by a
// fixed sleep.
#pragma once

#include <chrono>
#include <thread>

namespace tarvik::testing {

using namespace std::chrono_literals;

// Calls `done` until it returns true or `timeout` has passed; true when it returned true.
template <class Predicate>
bool WaitUntil(Predicate done, std::chrono::milliseconds timeout = 5000ms,
               std::chrono::milliseconds interval = 5ms) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(interval);
  }
}

}  // namespace tarvik::testing
