// The cases every window system passes, over the fake window system, Qt offscreen: the fake plays
// a desktop with the main window among its windows.
#include <QEvent>
#include <QObject>
#include <QTimer>

#include "fakes/fake_window_system.h"
#include "qt_test_app.h"
#include "support/controller_cases.h"

namespace tarvik::testing {
namespace {

// As a window manager does, the fake gives the front to the window that was there before the main
// window once the main window goes away, and makes the main window Qt's active window when it
// is asked to bring it to the front.
class FakeDesktop : public FakeWindowSystem, public QObject {
 public:
  void SetForegroundWindow(WindowHandle w) override {
    if (Has(w) && w != foreground) before = foreground;
    FakeWindowSystem::SetForegroundWindow(w);
    if (w == main) ActivateMain();
  }
  void Follow(QWidget& widget) {
    mainWidget = &widget;
    widget.installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != mainWidget) return false;
    if (event->type() == QEvent::Hide && foreground == main) foreground = before;
    if (event->type() == QEvent::Show && foreground == main) ActivateMain();
    return false;
  }
  // Once the events of the moment are handled: a window that is shown again takes the
  // activation only after its showing is done.
  void ActivateMain() {
    if (!mainWidget) return;
    QTimer::singleShot(0, mainWidget, [widget = mainWidget] {
      widget->activateWindow();
      QApplication::setActiveWindow(widget);
    });
  }

  WindowHandle main = 0;
  WindowHandle before = 0;
  QWidget* mainWidget = nullptr;
};

class ControllerOnFake : public ControllerCases {
 protected:
  // The application comes before the fixture, whose tray icon needs it.
  static void SetUpTestSuite() { TestApplication(); }
  void SetUp() override {
    desktop.main = desktop.Add({.title = U"Tarvik 32", .className = U"tarvik32.Tarvik32", .rect = {0, 0, 400, 300}});
  }

  WindowSystem& Windows() override { return desktop; }
  WindowHandle Own(QWidget& w) override {
    if (&w != window.get()) return 0;
    if (desktop.mainWidget != &w) desktop.Follow(w);
    return desktop.main;
  }
  WindowHandle Open(const std::string& title) override {
    return desktop.Add({.title = text::FromUtf8(title), .className = U"app.App", .rect = {100, 100, 400, 300}});
  }
  Rect Screen() const override { return desktop.screen; }

  FakeDesktop desktop;
};

TARVIK_CONTROLLER_CASES(ControllerOnFake)

}  // namespace
}  // namespace tarvik::testing
