// A program with one top-level window, for tests that need each window in a client process of its
// own: X ids are handed out per client, so a window of a program started after another ended
// often gets the id the other's window had.
//
//   tarvik_test_window TITLE [WIDTH HEIGHT [X Y]]
//
// Prints the window's id in decimal once the window manager manages it, then lives until it is
// ended by a signal.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/x_client.h"

int main(int argc, char** argv) {
  using tarvik::testing::WindowSpec;
  using tarvik::testing::XClient;
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return 2;
  const char* display = std::getenv("DISPLAY");
  XClient client(display ? display : "");
  if (!client.ok()) return 1;
  WindowSpec spec;
  spec.title = args[0];
  if (args.size() >= 3) {
    spec.width = static_cast<std::uint16_t>(std::stoi(args[1]));
    spec.height = static_cast<std::uint16_t>(std::stoi(args[2]));
  }
  if (args.size() >= 5) {
    spec.x = std::stoi(args[3]);
    spec.y = std::stoi(args[4]);
  }
  const xcb_window_t w = client.Create(spec);
  if (!client.WaitManaged(w)) return 1;
  std::printf("%u\n", static_cast<unsigned>(w));
  std::fflush(stdout);
  while (xcb_generic_event_t* event = xcb_wait_for_event(client.connection())) std::free(event);
  return 0;
}
