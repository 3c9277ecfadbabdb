// The cost of the X11 layer for the program's two timers: round trips and CPU time per register
// tidy-up tick (IsWindow and IsIconic of every registered window, every 100 ms) and per watch
// cycle (foreground window, minimised, maximised, class, title, process, rectangle, every
// second), for 1, 50 and 200 registered windows, and the CPU time over a minute of idling with
// 50 windows open. It starts Xvfb and a window manager of its own and prints the figures.
//
//   x11_benchmark [--wm openbox] [--counts 1,50,200] [--idle-seconds 60] [--idle-windows 50]
#include <poll.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/x11/x11_window_system.h"
#include "support/measuring.h"
#include "support/wait.h"
#include "support/x_client.h"
#include "support/x_session.h"

using namespace tarvik;
using namespace tarvik::testing;

namespace {

struct Cost {
  double roundTrips = 0;
  double cpuMs = 0;
};

// The average cost of `step` over `repeats` runs; `prepare` runs before each, unmeasured.
Cost Measure(X11WindowSystem& ws, int repeats, const std::function<void()>& step,
             const std::function<void()>& prepare = {}) {
  Cost total;
  for (int i = 0; i < repeats; ++i) {
    if (prepare) prepare();
    const auto rt = ws.RoundTrips();
    const double cpu = CpuMs(CLOCK_THREAD_CPUTIME_ID);
    step();
    total.cpuMs += CpuMs(CLOCK_THREAD_CPUTIME_ID) - cpu;
    total.roundTrips += static_cast<double>(ws.RoundTrips() - rt);
  }
  return {total.roundTrips / repeats, total.cpuMs / repeats};
}

void TidyUp(X11WindowSystem& ws, const std::vector<xcb_window_t>& registered) {
  ws.BeginTick();
  for (xcb_window_t w : registered) {
    if (!ws.IsWindow(w)) std::abort();
    ws.IsIconic(w);
  }
}

void WatchCycle(X11WindowSystem& ws) {
  ws.BeginTick();
  const WindowHandle w = ws.GetForegroundWindow();
  if (ws.IsIconic(w) || ws.IsZoomed(w)) return;
  ws.GetClassName(w);
  ws.GetWindowText(w);
  ws.GetWindowProcessId(w);
  ws.GetWindowRect(w);
}

// Waits until a tidy-up and a cycle cost no round trip: what the windows' creation stirred up is
// known, so what is measured next is the steady state.
void Settle(X11WindowSystem& ws, const std::vector<xcb_window_t>& registered) {
  WaitUntil(
      [&] {
        const auto rt = ws.RoundTrips();
        TidyUp(ws, registered);
        WatchCycle(ws);
        return ws.RoundTrips() == rt;
      },
      std::chrono::seconds(5), std::chrono::milliseconds(20));
}

std::vector<xcb_window_t> OpenWindows(XClient& client, int count) {
  std::vector<xcb_window_t> windows;
  for (int i = 0; i < count; ++i) {
    WindowSpec spec;
    spec.title = "benchmark window " + std::to_string(i) + " ﾀｰﾋﾞｯｸ";
    spec.x = 20 + (i * 7) % 600;
    spec.y = 20 + (i * 5) % 500;
    spec.width = 200;
    spec.height = 150;
    windows.push_back(client.Create(spec));
  }
  for (xcb_window_t w : windows)
    if (!client.WaitManaged(w, std::chrono::seconds(20))) {
      std::fprintf(stderr, "window not managed\n");
      std::exit(1);
    }
  return windows;
}

void Print(const char* what, int count, const Cost& c) {
  std::printf("  %-44s %4d windows: %5.2f round trips, %8.4f ms CPU\n", what, count, c.roundTrips, c.cpuMs);
}

}  // namespace

int main(int argc, char** argv) {
  std::string wm = "openbox";
  std::vector<int> counts = {1, 50, 200};
  int idleSeconds = 60;
  int idleWindows = 50;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const std::string value = argv[i + 1];
    if (option == "--wm") wm = value;
    else if (option == "--idle-seconds") idleSeconds = std::atoi(value.c_str());
    else if (option == "--idle-windows") idleWindows = std::atoi(value.c_str());
    else if (option == "--counts") {
      counts.clear();
      std::stringstream list(value);
      for (std::string n; std::getline(list, n, ',');) counts.push_back(std::atoi(n.c_str()));
    }
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Desktop desktop(wm);
  if (!desktop.ok()) {
    std::fprintf(stderr, "%s\n", desktop.error().c_str());
    return 1;
  }
  std::printf("X11 layer on Xvfb with %s\n", wm.c_str());
  for (const int count : counts) {
    XClient client(desktop.server.display());
    const auto windows = OpenWindows(client, count);
    auto ws = X11WindowSystem::Open(desktop.server.display().c_str());
    // The windows entered the register through the watch cycle, which looked at each.
    for (xcb_window_t w : windows) {
      client.Activate(w);
      ws->BeginTick();
      ws->GetWindowText(w);
      ws->GetWindowRect(w);
    }
    WaitUntil([&] { return client.ActiveWindow() == windows.back(); });
    for (int settle = 0; settle < 50; ++settle) TidyUp(*ws, windows), WatchCycle(*ws);
    Settle(*ws, windows);

    Print("tidy-up tick, nothing changed", count, Measure(*ws, 200, [&] { TidyUp(*ws, windows); }));
    Print("tidy-up tick, state of every window changed", count,
          Measure(*ws, 20, [&] { TidyUp(*ws, windows); },
                  [&] {
                    for (xcb_window_t w : windows) client.SetCardinals(w, "WM_STATE", "WM_STATE", {1, 0});
                    client.Sync();
                  }));
    Print("watch cycle, nothing changed", count, Measure(*ws, 200, [&] { WatchCycle(*ws); }));
    Print("watch cycle + same-application pids", count, Measure(*ws, 50, [&] {
            WatchCycle(*ws);
            for (xcb_window_t w : windows) ws->GetWindowProcessId(w);
          }));
    std::size_t next = 0;
    Print("watch cycle, another window came forward", count,
          Measure(*ws, std::min<int>(count, 20), [&] { WatchCycle(*ws); },
                  [&] {
                    const xcb_window_t w = windows[next++ % windows.size()];
                    client.Activate(w);
                    WaitUntil([&] { return client.ActiveWindow() == w; });
                  }));
  }

  // A minute of idling: the real timers' rhythm, ten tidy-ups and one watch cycle a second.
  {
    XClient client(desktop.server.display());
    const auto windows = OpenWindows(client, idleWindows);
    auto ws = X11WindowSystem::Open(desktop.server.display().c_str());
    for (xcb_window_t w : windows) {
      ws->BeginTick();
      ws->GetWindowText(w);
    }
    Settle(*ws, windows);
    // Idling at the real timers' rhythm, in the two ways the program can run the layer: BeginTick
    // asking the socket at every tick, or the event loop watching the connection (it sleeps in
    // poll() on it anyway) and the layer reading events only when some have come. The CPU time
    // spent in the layer's calls is read with the thread's clock around them, less what reading
    // that clock costs by itself right after a wake-up (measured the same way around nothing).
    // The whole process's CPU time, wake-ups included, is given beside it.
    auto idle = [&](bool withLayer, bool eventLoop) {
      ws->SetEventLoopWatchesConnection(eventLoop);
      double inCalls = 0;
      timespec next{};
      clock_gettime(CLOCK_MONOTONIC, &next);
      for (int tick = 0; tick < idleSeconds * 10; ++tick) {
        next.tv_nsec += 100'000'000;
        if (next.tv_nsec >= 1'000'000'000) {
          next.tv_nsec -= 1'000'000'000;
          ++next.tv_sec;
        }
        if (!eventLoop) {
          clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        } else {
          for (;;) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            const long long left = (next.tv_sec - now.tv_sec) * 1'000'000'000LL + (next.tv_nsec - now.tv_nsec);
            if (left <= 0) break;
            pollfd fd{ws->ConnectionFd(), POLLIN, 0};
            const timespec timeout{static_cast<time_t>(left / 1'000'000'000LL), static_cast<long>(left % 1'000'000'000LL)};
            if (ppoll(&fd, 1, &timeout, nullptr) > 0) {
              const double before = CpuMs(CLOCK_THREAD_CPUTIME_ID);
              ws->ReadEvents();
              inCalls += CpuMs(CLOCK_THREAD_CPUTIME_ID) - before;
            }
          }
        }
        const double before = CpuMs(CLOCK_THREAD_CPUTIME_ID);
        if (withLayer) {
          TidyUp(*ws, windows);
          if (tick % 10 == 9) WatchCycle(*ws);
        }
        inCalls += CpuMs(CLOCK_THREAD_CPUTIME_ID) - before;
      }
      return inCalls * 60.0 / idleSeconds;
    };
    const double clockCost = idle(false, false);
    for (const bool eventLoop : {false, true}) {
      const auto rt = ws->RoundTrips();
      const double process = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
      const double inCalls = idle(true, eventLoop);
      const double processPerMinute = (CpuMs(CLOCK_PROCESS_CPUTIME_ID) - process) * 60.0 / idleSeconds;
      std::printf("  idle, %d windows, %d s, %s: %.2f ms CPU per minute in the layer (%.2f ms measured around its "
                  "calls less %.2f ms for reading the clock; the whole process with its sleeping and waking: %.2f "
                  "ms), %llu round trips\n",
                  idleWindows, idleSeconds, eventLoop ? "event loop watching the connection" : "BeginTick polling",
                  inCalls - clockCost, inCalls, clockCost, processPerMinute,
                  static_cast<unsigned long long>(ws->RoundTrips() - rt));
    }
  }
  return 0;
}
