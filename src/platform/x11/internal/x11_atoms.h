// Every atom the X11 layer names, in one list, interned together on a connection: the requests
// go out at once and their replies are collected in one round trip.
#pragma once

#include <xcb/xcb.h>

namespace tarvik::x11 {

// The atoms' names are their members' names.
#define TARVIK_X11_ATOMS(X)         \
  X(UTF8_STRING)                    \
  X(COMPOUND_TEXT)                  \
  X(WM_STATE)                       \
  X(_GTK_FRAME_EXTENTS)             \
  X(_NET_SUPPORTED)                 \
  X(_NET_ACTIVE_WINDOW)             \
  X(_NET_CLIENT_LIST)               \
  X(_NET_FRAME_EXTENTS)             \
  X(_NET_REQUEST_FRAME_EXTENTS)     \
  X(_NET_MOVERESIZE_WINDOW)         \
  X(_NET_WM_NAME)                   \
  X(_NET_WM_PID)                    \
  X(_NET_WM_STATE)                  \
  X(_NET_WM_STATE_HIDDEN)           \
  X(_NET_WM_STATE_MAXIMIZED_HORZ)   \
  X(_NET_WM_STATE_MAXIMIZED_VERT)   \
  X(_NET_WM_STATE_SKIP_TASKBAR)

struct Atoms {
#define TARVIK_X11_ATOM_MEMBER(name) xcb_atom_t name = XCB_ATOM_NONE;
  TARVIK_X11_ATOMS(TARVIK_X11_ATOM_MEMBER)
#undef TARVIK_X11_ATOM_MEMBER

  // Interns every atom of the list on `c`; false when a reply did not come (the connection
  // broke).
  bool Intern(xcb_connection_t* c);
};

}  // namespace tarvik::x11
