// The mouse at the tray icon, by the program's event numbers: what the tray icon reports and
// the tray rules act on.
#pragma once

namespace tarvik::tray {

inline constexpr int kMouseMove = 512;
inline constexpr int kLeftPress = 513;
inline constexpr int kLeftDoubleClick = 515;
inline constexpr int kRightPress = 516;

}  // namespace tarvik::tray
