// The cost of the GNOME layer against a real GNOME Shell running the program's extension: the
// time from a move and size to the new frame being reported, for a Wayland and an X11 window;
// the CPU time of one watch cycle's questions with windows open; and the CPU time of the
// program's side over an idle stretch with those windows open. It starts a session of its own
// and prints the figures.
//
//   gnome_benchmark [--moves 20] [--windows 20] [--idle-seconds 30]
#include <time.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gnome/gnome_window_system.h"
#include "platform/x11/x11_window_system.h"
#include "support/measuring.h"
#include "support/gnome_session.h"
#include "support/wait.h"
#include "support/window_process.h"

using namespace tarvik;
using namespace tarvik::testing;

namespace {

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int moves = Arg(argc, argv, "--moves", 20);
  const int windowCount = Arg(argc, argv, "--windows", 20);
  const int idleSeconds = Arg(argc, argv, "--idle-seconds", 30);
  QCoreApplication app(argc, argv);

  GnomeSession session(TARVIK_GNOME_EXTENSION_DIR);
  if (!session.ok()) {
    std::fprintf(stderr, "%s\n", session.error().c_str());
    return 1;
  }
  ::setenv("XAUTHORITY", session.xauthority().c_str(), 1);
  auto x11 = X11WindowSystem::Open(session.display().c_str());
  if (!x11) return 1;
  GnomeWindowSystem windows(*x11, [](const Notice& n) { std::fprintf(stderr, "%s\n", n.line.c_str()); },
                            session.busAddress());
  windows.Start();
  const auto until = [&](auto done, std::chrono::milliseconds timeout) {
    return WaitUntil(
        [&] {
          QCoreApplication::processEvents();
          x11->BeginTick();
          return done();
        },
        timeout, std::chrono::milliseconds(1));
  };
  const auto find = [&](const char* title) { return windows.FindWindow(std::nullopt, text::FromUtf8(title)); };

  WaylandWindowProcess wayland(session, "bench wayland");
  WindowProcess xwindow(session.display(), "bench x11");
  if (!wayland.ok() || !xwindow.ok() ||
      !until([&] { return find("bench wayland") != 0 && find("bench x11") != 0; }, std::chrono::seconds(20))) {
    return 1;
  }
  // Moves of windows that are shown: a window named before that is placed as it is shown.
  if (!until([&] { return windows.GetWindowRect(find("bench wayland")).Width() > 0; }, std::chrono::seconds(20))) return 1;
  std::printf("GNOME Shell layer (GNOME Shell headless, the program's extension)\n");
  for (const char* title : {"bench wayland", "bench x11"}) {
    const WindowHandle h = find(title);
    std::vector<double> latencies;
    for (int i = 0; i < moves; ++i) {
      // Sizes that fit the work area: the Shell keeps a window inside it.
      const Rect target{100 + 10 * (i % 20), 100 + 5 * (i % 20), 500 + 10 * (i % 20), 400 + 5 * (i % 20)};
      const auto start = std::chrono::steady_clock::now();
      windows.SetWindowPos(h, target.left, target.top, target.Width(), target.Height());
      if (!until([&] { return windows.GetWindowRect(h) == target; }, std::chrono::seconds(5))) {
        const Rect r = windows.GetWindowRect(h);
        std::fprintf(stderr, "%s: not placed at %d,%d %dx%d but at %d,%d %dx%d\n", title, target.left, target.top,
                     target.Width(), target.Height(), r.left, r.top, r.Width(), r.Height());
        return 1;
      }
      latencies.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("  move and size until reported, %-13s median %6.2f ms, slowest %6.2f ms (%d moves)\n", title,
                Median(latencies), *std::max_element(latencies.begin(), latencies.end()), moves);
  }

  std::vector<std::unique_ptr<WaylandWindowProcess>> more;
  for (int i = 0; i < windowCount; ++i) {
    more.push_back(std::make_unique<WaylandWindowProcess>(session, "bench more " + std::to_string(i), 200, 150));
  }
  until([&] { return find(("bench more " + std::to_string(windowCount - 1)).c_str()) != 0; }, std::chrono::seconds(60));
  // One watch cycle's questions about the foreground window, and the tidy-up's about every window.
  const int cycles = 1000;
  const double cycleStart = CpuMs(CLOCK_THREAD_CPUTIME_ID);
  for (int i = 0; i < cycles; ++i) {
    windows.BeginTick();
    const WindowHandle f = windows.GetForegroundWindow();
    windows.IsIconic(f);
    windows.IsZoomed(f);
    windows.GetClassName(f);
    windows.GetWindowText(f);
    windows.GetWindowProcessId(f);
    windows.GetWindowRect(f);
  }
  std::printf("  one watch cycle's questions: %.2f us of CPU, no call to the Shell\n",
              (CpuMs(CLOCK_THREAD_CPUTIME_ID) - cycleStart) * 1e3 / cycles);
  const double idleStart = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
  const auto idleEnd = std::chrono::steady_clock::now() + std::chrono::seconds(idleSeconds);
  while (std::chrono::steady_clock::now() < idleEnd) {
    // The register's tick: 100 ms asleep in the event loop, then the questions.
    QEventLoop wait;
    QTimer::singleShot(100, &wait, &QEventLoop::quit);
    wait.exec();
    windows.BeginTick();
    windows.GetForegroundWindow();
  }
  std::printf("  idle with %d windows open: %.1f ms of CPU per minute (%d s)\n", windowCount + 2,
              (CpuMs(CLOCK_PROCESS_CPUTIME_ID) - idleStart) * 60.0 / idleSeconds, idleSeconds);
  return 0;
}
