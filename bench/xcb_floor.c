/* The floor of what a placement watcher costs: once a second, read the active window and its
 * title and class, and nothing else. Plain C and xcb. */
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <xcb/xcb.h>

/* Waits for the server's answer. The 0 asks it to create the atom if the name is new; a failed
   request gives XCB_ATOM_NONE. */
static xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
  xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
  free(r);
  return a;
}

static void read_property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
  /* Waiting for the reply makes this a full round trip, though the value is dropped. The length
     counts 4-byte units, so at most 1024 bytes come back. */
  free(xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 256), NULL));
}

int main(void) {
  int screen_number = 0;
  xcb_connection_t* c = xcb_connect(NULL, &screen_number);
  if (xcb_connection_has_error(c)) return 1;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_atom_t active = atom(c, "_NET_ACTIVE_WINDOW");
  const xcb_atom_t name = atom(c, "_NET_WM_NAME");
  const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
  for (;;) {
    const struct timespec second = {1, 0};
    nanosleep(&second, NULL);
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, screen->root, active, XCB_ATOM_WINDOW, 0, 1), NULL);
    /* A missing property has length 0 and so gives window 0. The value lies inside the reply, so
       it is copied out before the free. */
    xcb_window_t w = (r && xcb_get_property_value_length(r) == 4) ? *(xcb_window_t*)xcb_get_property_value(r) : 0;
    free(r);
    /* A lost connection also yields no reply; without this test the loop would go on forever. */
    if (xcb_connection_has_error(c)) return 0;
    if (w == 0) continue;
    read_property(c, w, name, utf8);
    read_property(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
  }
}
