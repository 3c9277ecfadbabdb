// One test window in a process of its own, as a real program's window is: created, mapped, and
// kept until the process is ended. With --late-title the window is mapped under --title and
// renamed after --late-ms, as programs that set their title once loaded do.
//
//   bench_window --title T [--late-title T2 --late-ms 500] [--x 50 --y 60 --width 320 --height 240]
//
// Once the map request is sent it prints the window id and the CLOCK_MONOTONIC time of the map in
// nanoseconds ("id ns") on standard output, so that the bench measures latency from the map.
#include <poll.h>
#include <signal.h>

#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/x_client.h"

using namespace tarvik::testing;

namespace {

volatile sig_atomic_t ending = 0;
void End(int) { ending = 1; }

}  // namespace

int main(int argc, char** argv) {
  WindowSpec spec;
  std::string lateTitle;
  int lateMs = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const char* value = argv[i + 1];
    if (flag == "--title") spec.title = value;
    if (flag == "--late-title") lateTitle = value;
    if (flag == "--late-ms") lateMs = std::atoi(value);
    if (flag == "--x") spec.x = std::atoi(value);
    if (flag == "--y") spec.y = std::atoi(value);
    if (flag == "--width") spec.width = static_cast<std::uint16_t>(std::atoi(value));
    if (flag == "--height") spec.height = static_cast<std::uint16_t>(std::atoi(value));
  }
  const char* display = std::getenv("DISPLAY");
  XClient client(display ? display : "");
  if (!client.ok()) return 1;
  struct sigaction action {};
  action.sa_handler = End;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);

  const xcb_window_t w = client.Create(spec);
  client.Sync();
  timespec mapped{};
  clock_gettime(CLOCK_MONOTONIC, &mapped);
  std::printf("%u %lld\n", w, static_cast<long long>(mapped.tv_sec) * 1000000000LL + mapped.tv_nsec);
  std::fflush(stdout);
  const auto renameAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(lateMs);
  bool renamed = lateTitle.empty();
  pollfd fd{xcb_get_file_descriptor(client.connection()), POLLIN, 0};
  while (!ending) {
    int timeout = -1;
    if (!renamed) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(renameAt - std::chrono::steady_clock::now());
      timeout = left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }
    if (poll(&fd, 1, timeout) > 0) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(client.connection())) std::free(event);
      if (xcb_connection_has_error(client.connection())) return 0;
    }
    if (!renamed && std::chrono::steady_clock::now() >= renameAt) {
      client.SetUtf8Property(w, "_NET_WM_NAME", lateTitle);
      client.SetWmName(w, lateTitle);
      client.Sync();
      renamed = true;
    }
  }
  return 0;
}
