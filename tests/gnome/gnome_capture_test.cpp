// The program's controller through the GNOME layer in a real GNOME session, its main window an X11
// window on Xwayland and the test windows native Wayland windows: the cases every window system
// passes, with frames as the Shell reports them.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "platform/gnome/gnome_window_system.h"
#include "platform/x11/x11_window_system.h"
#include "support/controller_cases.h"
#include "support/gnome_session.h"
#include "support/qt_on_x11.h"
#include "support/wait.h"

namespace tarvik::testing {
namespace {

// The Qt application is bound to one display for the life of the process: the session comes
// first and the application is made on its Xwayland.
class QtInGnome : public ::testing::Environment {
 public:
  void SetUp() override {
    session = std::make_unique<GnomeSession>(TARVIK_GNOME_EXTENSION_DIR);
    if (!session->ok()) return;
    qputenv("DISPLAY", session->display().c_str());
    qputenv("XAUTHORITY", session->xauthority().c_str());
    app = ApplicationOnX11("gnome_capture_tests");
  }
  void TearDown() override {
    app.reset();
    if (session) {
      EXPECT_EQ(session->ExtensionTrouble(), "");
    }
    session.reset();
  }

  static inline std::unique_ptr<GnomeSession> session;
  static inline std::unique_ptr<QApplication> app;
};

[[maybe_unused]] const auto* const kQtInGnome = ::testing::AddGlobalTestEnvironment(new QtInGnome);

class ControllerOnGnome : public ControllerCases {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QtInGnome::session && QtInGnome::session->ok())
        << (QtInGnome::session ? QtInGnome::session->error() : std::string("no session"));
    ASSERT_TRUE(QtInGnome::app);
    x11 = X11WindowSystem::Open(session().display().c_str());
    ASSERT_TRUE(x11);
    gnome = std::make_unique<GnomeWindowSystem>(*x11, [](const Notice&) {}, session().busAddress());
    gnome->Start();
    ASSERT_TRUE(WaitUntil(
        [&] {
          QCoreApplication::processEvents();
          return gnome->ExtensionActive();
        },
        std::chrono::seconds(10)));
  }
  void TearDown() override {
    ControllerCases::TearDown();
    windows.clear();
    gnome.reset();
  }

  WindowSystem& Windows() override { return *gnome; }
  WindowHandle Own(QWidget& w) override { return gnome->HandleOfX11Window(static_cast<std::uint32_t>(w.winId())); }
  // The main window as a window of the Shell's own (it takes one on anew each time it is mapped),
  // once the Shell has reported its frame.
  WindowHandle Main() override {
    const WindowHandle h = Own(*window);
    return h >= GnomeWindowSystem::kFirstHandle && gnome->GetWindowRect(h).Width() > 0 ? h : 0;
  }
  WindowHandle Open(const std::string& title) override {
    windows.push_back(std::make_unique<WaylandWindowProcess>(session(), title, 420, 260));
    return windows.back()->ok() ? Find(title) : 0;
  }
  Rect Screen() const override { return {0, 0, 1280, 800}; }

  static GnomeSession& session() { return *QtInGnome::session; }

  std::unique_ptr<X11WindowSystem> x11;
  std::unique_ptr<GnomeWindowSystem> gnome;
  std::vector<std::unique_ptr<WaylandWindowProcess>> windows;
};

TARVIK_CONTROLLER_CASES(ControllerOnGnome)

}  // namespace
}  // namespace tarvik::testing
