// What the main window shows, held without Qt: the rules change this model, the Qt window
// renders it after every handler and forwards the user's actions to the rules.
#pragma once

#include <array>
#include <vector>

#include "core/text.h"
#include "resources/texts.h"

namespace tarvik {

// Height of the main window's client area as laid out, in twips (start-up keeps it as the window's
// initial height).
inline constexpr int kForm1ClientHeightTwips = 5205;

// Key codes of the edit field's arrow keys, as the view reports them to the entry editor.
inline constexpr int kKeyUp = 38;
inline constexpr int kKeyDown = 40;

struct ControlState {
  bool checked = false;
  bool enabled = true;
};

struct MenuItemState {
  Text caption;
  bool checked = false;
  bool enabled = true;
};

enum class WindowShowState { Normal, Minimised };

struct Form1Model {
  Text caption = texts::kCaptionNormal;
  WindowShowState showState = WindowShowState::Normal;
  bool hidden = false;  // hidden while minimised (the hide-icon mode), or not yet shown

  // Entry editor. The list box rows are the placement list's rows.
  Text text1 = texts::kPromptText;
  bool text1Enabled = false;
  int text1Caret = 0;           // caret index, 0-based
  bool text1Focus = false;      // the focus is requested for the edit field
  bool list1Focus = false;      // the focus is requested for the list box
  int list1Selected = -1;       // -1: nothing selected
  bool command2Enabled = false; // Delete
  bool command3Enabled = false; // Capture
  bool command4Enabled = false; // Save
  bool command5Enabled = false; // Non-target
  Text command5Caption = texts::kCommand5NonTarget;

  // Labels.
  Text label2;  // screen size hint
  Text label4;  // clock line
  Text label6;  // class of the window examined last (plain text)
  Text label8;  // title of the window examined last (plain text)

  // Watch options; Check1 starts disabled.
  ControlState check1{false, false};
  ControlState check2, check3, check4, check5, check6;

  // Set selectors Option1(0..8): the selected index, -1 before start-up selects one.
  int option1Selected = -1;

  // Menus.
  std::array<MenuItemState, 9> pop{};  // pop(0)..pop(8) of "設定切替"
  MenuItemState ICONST{texts::kMenuICONST};
  MenuItemState HICON{texts::kMenuHICON};
  MenuItemState wintask{texts::kMenuWintask};
  MenuItemState JIHO{texts::kMenuJIHO};
  MenuItemState MAXRESET{texts::kMenuMAXRESET};
  MenuItemState popresize{texts::kMenuPopresize, false, false};
  bool popupInMenuBar = true;   // "PopUp", hidden by the load step
  bool popup2InMenuBar = true;  // "設定切替"
  // The notices menu's items, one for each problem told of that lasts; the menu is in the menu
  // bar while there are some.
  std::vector<Text> notices;

  Form1Model() {
    for (int i = 0; i < 9; ++i) pop[static_cast<std::size_t>(i)].caption = texts::kPopCaptions[i];
  }
};

}  // namespace tarvik
