/*
 * Turns menu clicks, window state changes, tray notifications and Timer4 ticks into updates of the
 * form model, the program state and the profile, and asks the host for the visible effects.
 * Minimising decides whether the window is hidden, and a tray that comes or goes decides it anew
 * by the same test. Left and right presses go through Toggle, whose open markers last until the
 * same button's next press or the Timer4 tick.
 */
#include "main_rules/tray_rules.h"

#include "core/on_off.h"
#include "resources/texts.h"

namespace tarvik {

void TrayRules::ClickWintask() {
  if (form_.wintask.checked) {
    form_.wintask.checked = false;
    state_.TrayMode = kOff;
    write_(profile_key::MainWin, kOff);
    host_.ShowApplicationWindow(false);
    host_.DeleteTrayIcon();
  } else {
    form_.wintask.checked = true;
    state_.TrayMode = kOn;
    write_(profile_key::MainWin, kOn);
    host_.ShowApplicationWindow(true);
    host_.AddTrayIcon();
  }
}

void TrayRules::ClickHICON() {
  if (form_.HICON.checked) {
    form_.HICON.checked = false;
    state_.HideIconMode = kOff;
    write_(profile_key::HIDEICO, kOff);
    boxes_.Show(texts::kHiconOff, texts::kHiconOffTitle, MessageStyle::Exclamation);
  } else {
    form_.HICON.checked = true;
    state_.HideIconMode = kOn;
    write_(profile_key::HIDEICO, kOn);
    boxes_.Show(texts::kHiconOn, texts::kHiconOnTitle, MessageStyle::Exclamation);
  }
}

void TrayRules::WindowStateChanged(bool minimised) {
  if (minimised) {
    form_.showState = WindowShowState::Minimised;
    form_.caption = texts::kCaptionMinimised;
    state_.MainWindowTag = U"ICON";
    if (HidesMinimisedWindow()) form_.hidden = true;
    form_.popresize.enabled = true;
    if (state_.CommandLine.find(U"/s") != Text::npos) {
      // Cleared before the restore, so that "/s" undoes only one minimising: the next finds no
      // "/s" and the window stays minimised.
      state_.CommandLine.clear();
      host_.RestoreMainWindow();
    }
  } else {
    form_.showState = WindowShowState::Normal;
    form_.caption = texts::kCaptionNormal;
    state_.MainWindowTag.clear();
    if (IsOn(state_.HideIconMode)) form_.hidden = false;
    form_.popresize.enabled = false;
    form_.popup2InMenuBar = true;
  }
}

bool TrayRules::HidesMinimisedWindow() const {
  return IsOn(state_.HideIconMode) && (trayAvailable_ || !IsOn(state_.TrayMode));
}

bool TrayRules::TrayAvailabilityMatters() const { return IsOn(state_.TrayMode) && IsOn(state_.HideIconMode); }

void TrayRules::SetTrayAvailable(bool available) {
  if (trayAvailable_ == available) return;
  trayAvailable_ = available;
  if (form_.showState == WindowShowState::Minimised && IsOn(state_.HideIconMode)) {
    form_.hidden = HidesMinimisedWindow();
  }
}

void TrayRules::TrayEvent(int mouseEvent) {
  switch (mouseEvent) {
    case tray::kMouseMove: host_.ModifyTrayIcon(); break;
    case tray::kLeftPress: Toggle(PopupMenu::Popup); break;
    case tray::kRightPress: Toggle(PopupMenu::Popup2); break;
    default: break;
  }
}

bool TrayRules::ClosingPressCounts(PopupMenu closed, int mouseEvent) const {
  // The press is the icon's next press. Only when it would open again the very menu it has just
  // closed (Timer4 has already ended the menu's three seconds) does it do nothing more than
  // close it.
  const PopupMenu pressed = mouseEvent == tray::kLeftPress ? PopupMenu::Popup : PopupMenu::Popup2;
  // A left press that closed Popup while its marker is on gives true, and TrayEvent then only
  // clears the marker. Once the tick has cleared it the result is false, since Toggle would open
  // Popup again.
  return pressed != closed || IsOn(OpenMarker(closed));
}

void TrayRules::Toggle(PopupMenu menu) {
  if (!IsOn(Marker(menu))) {
    // Timer and marker are set first because the host's pop-up call returns only when the menu has
    // closed.
    host_.SetTimer4Interval(3000);
    Marker(menu) = kOn;
    host_.ShowPopupAtCursor(menu);
  } else {
    InMenuBar(menu) = false;
    Marker(menu) = kOff;
    host_.SetTimer4Interval(0);
  }
}

void TrayRules::Timer4Tick() {
  for (PopupMenu menu : {PopupMenu::Popup, PopupMenu::Popup2}) {
    if (!IsOn(Marker(menu))) continue;
    host_.BringMainWindowToFront();
    InMenuBar(menu) = false;
    Marker(menu) = kOff;
  }
  host_.SetTimer4Interval(0);
}

void TrayRules::ClickPopresize() {
  // WindowStateChanged clears this flag only while the hide-icon mode is on, so a window hidden
  // before the mode was switched off needs it cleared here.
  form_.hidden = false;
  host_.RestoreMainWindow();
}

}  // namespace tarvik
