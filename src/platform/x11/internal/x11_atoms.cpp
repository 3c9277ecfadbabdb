#include "platform/x11/internal/x11_atoms.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tarvik::x11 {

bool Atoms::Intern(xcb_connection_t* c) {
  const auto request = [c](const char* name) {
    return xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  };
#define TARVIK_X11_ATOM_REQUEST(name) const xcb_intern_atom_cookie_t name##Cookie = request(#name);
  TARVIK_X11_ATOMS(TARVIK_X11_ATOM_REQUEST)
#undef TARVIK_X11_ATOM_REQUEST
  bool all = true;
  const auto reply = [c, &all](xcb_intern_atom_cookie_t cookie, xcb_atom_t& atom) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, cookie, nullptr);
    if (r == nullptr) {
      all = false;
      return;
    }
    atom = r->atom;
    std::free(r);
  };
#define TARVIK_X11_ATOM_REPLY(name) reply(name##Cookie, name);
  TARVIK_X11_ATOMS(TARVIK_X11_ATOM_REPLY)
#undef TARVIK_X11_ATOM_REPLY
  return all;
}

}  // namespace tarvik::x11
