// The monitors of the X server, followed for the window layer: which monitor is the primary
// one, in root coordinates. The server is asked, in this order, for RandR 1.5 monitors, RandR
// 1.2 CRTCs with the primary output, Xinerama screens, and else the root window is the one
// monitor. RandR's change notices and the root window's size changes make the answer stale; it
// is asked again (one round trip) at the first question after such a notice.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>

#include "ports/window_system.h"

namespace tarvik {

class X11Monitors {
 public:
  // Finds out what the server offers, asks for RandR's change notices on `root` and reads the
  // monitors. `countRoundTrip` is called for each wait for replies, here and in Primary().
  void Start(xcb_connection_t* c, xcb_window_t root, const Rect& rootArea, std::function<void()> countRoundTrip);
  // True for a RandR event (the monitors are asked again at the next question).
  bool Handle(const xcb_generic_event_t* event);
  // The root window has a new size. It also stands for a change of RandR 1.5 monitors: the server
  // sends no notice of its own when a client sets one, but the client sets the screen size
  // afterwards.
  void RootResized(const Rect& rootArea);
  // The primary monitor in root coordinates.
  Rect Primary();

 private:
  void Fetch();
  bool FetchMonitors();
  bool FetchCrtcs();
  bool FetchXinerama();

  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
  std::function<void()> countRoundTrip_;
  Rect rootArea_;
  Rect primary_;
  bool stale_ = true;
  int randrMinor_ = -1;  // RandR 1.x; -1 without RandR
  std::uint8_t randrFirstEvent_ = 0;
  bool xinerama_ = false;
};

}  // namespace tarvik
