// The tray icon, the minimised and normal states of the main window and the two pop-up menus.
#pragma once

#include "settings/key_writer.h"
#include "main_rules/program_state.h"
#include "ports/message_boxes.h"
#include "ports/tray_events.h"
#include "main_rules/form1_model.h"
#include "ports/window_system.h"

namespace tarvik {

enum class PopupMenu { Popup, Popup2 };

// What the tray rules need from the running program.
class TrayHost {
 public:
  virtual ~TrayHost() = default;
  virtual void AddTrayIcon() = 0;
  virtual void ModifyTrayIcon() = 0;
  virtual void DeleteTrayIcon() = 0;
  // Shows or hides the taskbar button (the application window "TARVIK32").
  virtual void ShowApplicationWindow(bool show) = 0;
  // Arms Timer4 with `ms` (0 stops it).
  virtual void SetTimer4Interval(int ms) = 0;
  // Shows the menu as a pop-up at the cursor and returns when it has closed.
  virtual void ShowPopupAtCursor(PopupMenu menu) = 0;
  virtual void BringMainWindowToFront() = 0;
  // Restores the main window to the normal state and shows it.
  virtual void RestoreMainWindow() = 0;
};

class TrayRules {
 public:
  TrayRules(Form1Model& form, ProgramState& state, MessageBoxes& boxes, KeyWriter write, TrayHost& host)
      : form_(form), state_(state), boxes_(boxes), write_(std::move(write)), host_(host) {}

  void ClickWintask();
  void ClickHICON();
  // The main window became minimised (true) or normal (false).
  void WindowStateChanged(bool minimised);
  // A tray notification, by its mouse event number (ports/tray_events.h).
  void TrayEvent(int mouseEvent);
  // A press at the icon (left or right) closed the menu `closed`: whether it is then taken as
  // the icon's next press (TrayEvent), once the menu's handler has ended.
  bool ClosingPressCounts(PopupMenu closed, int mouseEvent) const;
  void Timer4Tick();
  void ClickPopresize();
  // Whether the desktop has a tray for the icon now. Without one, the hide-icon mode does not
  // hide the minimised window while the tray setting is on: its taskbar button is then the only
  // way back. As soon as a tray comes, a minimised window is hidden as the mode says.
  void SetTrayAvailable(bool available);
  // A tray that comes or goes changes what minimising does (the taskbar button stays while
  // there is none) only where minimising hides the window into the tray.
  bool TrayAvailabilityMatters() const;

  const Text& OpenMarker(PopupMenu menu) const { return menu == PopupMenu::Popup ? popupOpen_ : popup2Open_; }

 private:
  void Toggle(PopupMenu menu);
  Text& Marker(PopupMenu menu) { return menu == PopupMenu::Popup ? popupOpen_ : popup2Open_; }
  bool& InMenuBar(PopupMenu menu) { return menu == PopupMenu::Popup ? form_.popupInMenuBar : form_.popup2InMenuBar; }

  Form1Model& form_;
  ProgramState& state_;
  MessageBoxes& boxes_;
  KeyWriter write_;
  TrayHost& host_;
  // The hide-icon mode hides the minimised window: only with a tray to come back from, when the
  // tray setting is on.
  bool HidesMinimisedWindow() const;

  Text popupOpen_;
  Text popup2Open_;
  bool trayAvailable_ = true;
};

}  // namespace tarvik
