// What the main window's state is taken to be. The toolkit says "minimised" as soon as the window
// manager announces it, which may be before the window has left the screen; what counts is what
// the window manager has done: a window that is still on the screen is never taken for
// minimised. While the two disagree the view looks again a few times, in case no event comes to
// tell it that the window has left the screen.
//
// A window shown minimised from the start asks the window manager to map it minimised. Some
// window managers (the Wayland compositors' own X11 window management among them) pass over that
// request and put the window on the screen in the normal state. That showing is not the user's
// doing: it is not reported, and the view asks once for the minimised state by the ordinary
// request, which they do carry out.
#pragma once

#include <optional>

#include "main_rules/form1_model.h"

namespace tarvik {

class WindowStateReading {
 public:
  // How often and how long apart the view looks again while the two disagree.
  static constexpr int kRechecks = 4;
  static constexpr int kRecheckMilliseconds = 250;

  struct Reading {
    WindowShowState state = WindowShowState::Normal;
    bool changed = false;  // another state than the one reported last (or the first reading)
    bool lookAgain = false;  // look again after kRecheckMilliseconds
    bool minimiseAgain = false;  // ask the window manager to minimise the window
  };

  // The window is being shown with the request to map it minimised.
  void MinimisedShowingAsked();
  // `toolkitMinimised`: the toolkit has the window minimised; `onScreen`: the window is on the
  // screen now.
  Reading Read(bool toolkitMinimised, bool onScreen);
  // A state has been reported since the window was made.
  bool Reported() const { return reported_.has_value(); }

 private:
  enum class MinimisedShowing { None, Asked, AskedAgain };

  std::optional<WindowShowState> reported_;
  int rechecks_ = 0;
  MinimisedShowing minimisedShowing_ = MinimisedShowing::None;
};

}  // namespace tarvik
