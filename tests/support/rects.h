// Rectangles as the tests write them and show them in a failure's message.
#pragma once

#include <cstdint>
#include <string>

#include "ports/window_system.h"

namespace tarvik::testing {

// The rectangle `w` wide and `h` high whose top-left corner is (x, y).
inline Rect At(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) { return Rect{x, y, x + w, y + h}; }

// "(left,top)-(right,bottom) widthxheight".
inline std::string Show(const Rect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ") " + std::to_string(r.Width()) + "x" + std::to_string(r.Height());
}

}  // namespace tarvik::testing
