// Capture through the GNOME layer in a real GNOME session: the main window (an X11 window on
// Xwayland) steps aside, the Wayland window the user worked in has the focus again, and its
// outer frame, as the Shell reports it, and its title land in the edit field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <memory>

#include "fakes/fake_message_boxes.h"
#include "platform/gnome/gnome_window_system.h"
#include "platform/x11/x11_window_system.h"
#include "support/gnome_session.h"
#include "support/qt_on_x11.h"
#include "support/scratch_controller.h"
#include "support/wait.h"
#include "ui/app/main_controller.h"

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

class CaptureOnGnome : public ::testing::Test, protected ScratchController {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QtInGnome::session && QtInGnome::session->ok())
        << (QtInGnome::session ? QtInGnome::session->error() : std::string("no session"));
    ASSERT_TRUE(QtInGnome::app);
    x11 = X11WindowSystem::Open(session().display().c_str());
    ASSERT_TRUE(x11);
    gnome = std::make_unique<GnomeWindowSystem>(
        *x11, [](const Notice&) {},
        session().busAddress());
    gnome->Start();
    ASSERT_TRUE(WaitUntil(
        [&] {
          QCoreApplication::processEvents();
          return gnome->ExtensionActive();
        },
        std::chrono::seconds(10)));
    ASSERT_TRUE(StartController(
        *gnome, [this](QWidget& w) { return gnome->HandleOfX11Window(static_cast<std::uint32_t>(w.winId())); },
        "0100,0100,0100,0100:Old\r\n"));
  }
  void TearDown() override {
    StopController();
    gnome.reset();
  }

  static GnomeSession& session() { return *QtInGnome::session; }
  template <class T>
  T* Find(const char* name) {
    return window->findChild<T*>(QString::fromLatin1(name));
  }
  // Runs the program's events until `done` holds or `timeout` has passed.
  template <class Predicate>
  static bool Eventually(Predicate done, int timeout = 10000) {
    return QTest::qWaitFor(done, timeout);
  }
  // Brings `w` to the front through the extension (again each second: a Shell under load may
  // let a request pass unheeded).
  bool Activate(WindowHandle w) {
    QElapsedTimer asked;
    return Eventually(
        [&] {
          if (!asked.isValid() || asked.elapsed() >= 1000) {
            gnome->SetForegroundWindow(w);
            asked.start();
          }
          return gnome->GetForegroundWindow() == w;
        },
        20000);
  }

  std::unique_ptr<X11WindowSystem> x11;
  std::unique_ptr<GnomeWindowSystem> gnome;
};

TEST_F(CaptureOnGnome, TakesTheFrameAndTitleOfTheWaylandWindowBehind) {
  WindowHandle main = 0;
  ASSERT_TRUE(Eventually([&] {
    main = gnome->HandleOfX11Window(static_cast<std::uint32_t>(window->winId()));
    return main >= GnomeWindowSystem::kFirstHandle && gnome->GetWindowRect(main).Width() > 0;
  }));

  // The window the user works in, then the main window in front of it.
  WaylandWindowProcess editor(session(), "Untitled - Editor", 420, 260);
  ASSERT_TRUE(editor.ok());
  WindowHandle behind = 0;
  ASSERT_TRUE(Eventually([&] { return (behind = gnome->FindWindow(std::nullopt, U"Untitled - Editor")) != 0; }));
  ASSERT_TRUE(Activate(behind));
  gnome->SetWindowPos(behind, 210, 140, 460, 300);
  ASSERT_TRUE(Eventually([&] { return gnome->GetWindowRect(behind) == Rect{210, 140, 670, 440}; }));
  ASSERT_TRUE(Activate(main));

  auto* list1 = Find<QListWidget>("List1");
  QTest::mouseClick(list1->viewport(), Qt::LeftButton, {}, list1->visualItemRect(list1->item(0)).center());
  auto* text1 = Find<QLineEdit>("Text1");
  ASSERT_EQ(text1->text(), QStringLiteral("0100,0100,0100,0100:Old"));
  QTest::mouseClick(Find<QPushButton>("Command3"), Qt::LeftButton);

  EXPECT_EQ(text1->text(), QStringLiteral("0460,0300,0210,0140:Untitled - Editor"));
  EXPECT_TRUE(boxes.shown.empty()) << (boxes.shown.empty() ? "" : text::ToUtf8(boxes.shown[0].text));
  // The main window is back in front (a window of its own for the Shell, once mapped again).
  EXPECT_TRUE(Eventually([&] {
    const WindowHandle now = gnome->HandleOfX11Window(static_cast<std::uint32_t>(window->winId()));
    return now >= GnomeWindowSystem::kFirstHandle && gnome->GetForegroundWindow() == now;
  })) << "in front: "
      << text::ToUtf8(gnome->GetWindowText(gnome->GetForegroundWindow()));
}

}  // namespace
}  // namespace tarvik::testing
