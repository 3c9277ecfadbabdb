// What the program's own Qt windows tell the window manager beyond Qt's defaults: a fixed size
// without a maximise action, a first showing in the minimised state, and the frame the window
// manager will draw, asked for before the window is mapped. Written on Qt's own X connection, so
// they reach the server in order with Qt's requests; without X11 they do nothing.
#pragma once

#include <QMargins>
#include <chrono>
#include <optional>

class QWidget;

namespace tarvik {

enum class TitleButtons {
  CloseOnly,            // dialogs and message boxes
  MinimiseAndClose,     // the main window
  None,                 // questions that must be answered
};

// The window keeps the size its layout gives it (minimum = maximum, which is what window
// managers read as "cannot be resized or maximised") and shows the buttons named, never a
// maximise button. The size is fixed again whenever the layout asks for a new one.
void MakeFixedSizeWindow(QWidget& window, TitleButtons buttons);

// Before the window is first shown (or shown again after hide()): asks the window manager to map
// it minimised (ICCCM initial state Iconic), so that it never appears in the normal state first,
// or in the normal state. False without X11 (nothing written).
bool SetInitialStateIconic(QWidget& window, bool iconic);

// Asks the window manager for the frame extents it will give the unmapped window
// (_NET_REQUEST_FRAME_EXTENTS) and waits for its answer up to `deadline`. nullopt when the
// window manager gave none in time (or there is no X11).
std::optional<QMargins> RequestFrameExtents(QWidget& window, std::chrono::milliseconds deadline);

// The frame extents the window manager has set on the window (_NET_FRAME_EXTENTS); nullopt
// while there are none.
std::optional<QMargins> FrameExtents(QWidget& window);

// Whether the window manager has taken the window (it has set ICCCM WM_STATE on it).
bool Managed(QWidget& window);

// Whether the window is on the screen now (mapped, its frame too), asked of the X server.
bool IsViewable(QWidget& window);

}  // namespace tarvik
