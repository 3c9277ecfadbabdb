/*
 * Checks, from a table of cases, the point MenuPositionAtIcon gives a tray menu for a cursor, icon
 * and screen.
 */
#include "platform/qt/qt_tray_icon.h"

#include <gtest/gtest.h>

#include <QRect>

namespace tarvik {
namespace {

TEST(TrayMenuPosition, OpensAtTheCursorAndNeverCoversTheIcon) {
  const QRect screen(0, 0, 1024, 768);
  const QSize menu(150, 50);
  const QRect bottomIcon(1001, 745, 22, 22);
  struct Case {
    const char* what;
    QPoint cursor;
    QRect icon;
    QRect screen;
    QPoint expected;
  };
  // Only y moves: 745 - 50 = 695 above the bottom icon, 1 + 22 = 23 under the top one. In the last
  // case 10 - 50 is negative and 50 + 50 passes 80, so the cursor's point stays.
  const Case cases[] = {
      {"tray at the bottom: bottom edge on the icon's top", {1010, 756}, bottomIcon, screen, {1010, 695}},
      {"tray at the top: top edge under the icon", {1010, 12}, QRect(1001, 1, 22, 22), screen, {1010, 23}},
      {"cursor away from the icon", {500, 300}, bottomIcon, screen, {500, 300}},
      {"no icon reported", {1010, 756}, QRect(), screen, {1010, 756}},
      {"no room above nor below", {20, 30}, QRect(10, 10, 22, 40), QRect(0, 0, 200, 80), {20, 30}},
  };
  for (const Case& c : cases) EXPECT_EQ(MenuPositionAtIcon(menu, c.cursor, c.icon, c.screen), c.expected) << c.what;
}

}  // namespace
}  // namespace tarvik
