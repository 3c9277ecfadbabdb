#include "platform/qt/qt_window_hints.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QVariant>
#include <QWidget>
#include <memory>

#include "platform/x11/own_window_hints.h"

namespace tarvik {
namespace {

xcb_connection_t* QtConnection() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// The hints on the toolkit's connection; nullptr without X11. A new application object (a new
// connection) gets them anew.
OwnWindowHints* Hints() {
  static std::unique_ptr<OwnWindowHints> hints;
  xcb_connection_t* c = QtConnection();
  if (c == nullptr) return nullptr;
  if (!hints || hints->Connection() != c) hints = std::make_unique<OwnWindowHints>(c);
  return hints.get();
}

std::uint32_t Xid(QWidget& window) { return static_cast<std::uint32_t>(window.winId()); }

QMargins ToMargins(const FrameMargins& m) { return QMargins(m.left, m.top, m.right, m.bottom); }

// Keeps the window at its size: before every showing, a window whose size may still change gets
// minimum = maximum = the size it has (or, with a layout, the size the layout asks for). A
// layout that fixes the size itself, or a window that does so when shown, keeps its own.
class FixedSize : public QObject {
 public:
  explicit FixedSize(QWidget& window) : QObject(&window), window_(window) { window.installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Show && window_.minimumSize() != window_.maximumSize()) {
      QLayout* layout = window_.layout();
      if (layout) layout->activate();
      window_.setFixedSize(layout ? window_.sizeHint() : window_.size());
    }
    return false;
  }

 private:
  QWidget& window_;
};

}  // namespace

void MakeFixedSizeWindow(QWidget& window, TitleButtons buttons) {
  Qt::WindowFlags flags = window.windowType() | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  switch (buttons) {
    case TitleButtons::MinimiseAndClose:
      flags |= Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
      break;
    case TitleButtons::CloseOnly: flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint; break;
    case TitleButtons::None: break;
  }
  if (window.windowFlags() != flags) window.setWindowFlags(flags);
  static const char* const kMarker = "tarvikFixedSize";
  if (!window.property(kMarker).toBool()) {
    window.setProperty(kMarker, true);
    new FixedSize(window);
  }
}

bool SetInitialStateIconic(QWidget& window, bool iconic) {
  OwnWindowHints* hints = Hints();
  if (!hints) return false;
  hints->SetInitialStateIconic(Xid(window), iconic);
  return true;
}

std::optional<QMargins> RequestFrameExtents(QWidget& window, std::chrono::milliseconds deadline) {
  OwnWindowHints* hints = Hints();
  if (!hints) return std::nullopt;
  const std::optional<FrameMargins> answer = hints->RequestFrameExtents(Xid(window), deadline);
  return answer ? std::optional<QMargins>(ToMargins(*answer)) : std::nullopt;
}

std::optional<QMargins> FrameExtents(QWidget& window) {
  OwnWindowHints* hints = Hints();
  if (!hints) return std::nullopt;
  const std::optional<FrameMargins> extents = hints->FrameExtents(Xid(window));
  return extents ? std::optional<QMargins>(ToMargins(*extents)) : std::nullopt;
}

bool Managed(QWidget& window) {
  OwnWindowHints* hints = Hints();
  return hints && hints->Managed(Xid(window));
}

bool IsViewable(QWidget& window) {
  OwnWindowHints* hints = Hints();
  if (!hints || !window.windowHandle()) return window.isVisible() && !window.isMinimized();
  return hints->Viewable(Xid(window));
}

}  // namespace tarvik
