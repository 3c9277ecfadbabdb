// A client that plants itself as the holder of the program's single-instance guard on $DISPLAY,
// as a program that is not this one could: it takes the selection and writes a mark that names
// the window given (another program's window). With --take-back it takes the selection again
// each time it loses it.
//
//   tarvik_guard_squatter MARK_XID [--take-back]
//
// "holding 0xID" (its own window) is written once the selection is its own; it runs until it is
// ended.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const std::string& name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const auto mark = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 0));
  const bool takeBack = argc > 2 && std::strcmp(argv[2], "--take-back") == 0;
  int screen = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screen);
  if (xcb_connection_has_error(c)) return 1;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screen && it.rem > 0; ++i) xcb_screen_next(&it);
  const xcb_atom_t selection = Atom(c, "_TARVIK32_S" + std::to_string(screen));
  const xcb_atom_t markAtom = Atom(c, "_TARVIK32_MAIN_WINDOW");
  const xcb_window_t own = xcb_generate_id(c);
  const std::uint32_t overrideRedirect = 1;
  xcb_create_window(c, 0, own, it.data->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                    XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, own, markAtom, XCB_ATOM_WINDOW, 32, 1, &mark);
  xcb_set_selection_owner(c, own, selection, XCB_CURRENT_TIME);
  xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
  const bool holding = owner != nullptr && owner->owner == own;
  std::free(owner);
  if (!holding) return 1;
  std::printf("holding 0x%x\n", static_cast<unsigned>(own));
  std::fflush(stdout);
  while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
    if ((event->response_type & 0x7f) == XCB_SELECTION_CLEAR && takeBack) {
      xcb_set_selection_owner(c, own, selection, XCB_CURRENT_TIME);
      xcb_flush(c);
      std::printf("took back\n");
      std::fflush(stdout);
    }
    std::free(event);
  }
  return 0;
}
