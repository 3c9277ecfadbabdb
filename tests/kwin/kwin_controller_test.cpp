// The program's controller in this process, its windows on Xwayland, placing through the KWin
// layer on a KWin with two outputs side by side: the screen is the first output, the entries'
// places are counted from its corner, a window goes pixel-exact onto either output, and the
// capture takes a native Wayland window's frame as KWin reports it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>

#include "fakes/fake_message_boxes.h"
#include "kwin/kwin_session.h"
#include "kwin/kwin_test_window.h"
#include "platform/kwin/kwin_window_system.h"
#include "platform/x11/x11_window_system.h"
#include "support/qt_on_x11.h"
#include "support/rects.h"
#include "support/scratch_controller.h"
#include "support/wait.h"
#include "ui/app/main_controller.h"

namespace tarvik::testing {
namespace {

// One KWin with two outputs of 1280x800 for the whole run; the Qt application is bound to its
// Xwayland and its bus for the life of the process.
class KWinTwoOutputs : public ::testing::Environment {
 public:
  void SetUp() override {
    session = std::make_unique<KWinSession>(2);
    ASSERT_TRUE(session->ok()) << session->error();
    session->Enter();
    app = ApplicationOnX11("kwin_controller_tests");
  }
  void TearDown() override {
    app.reset();
    session.reset();
  }

  static inline std::unique_ptr<KWinSession> session;
  static inline std::unique_ptr<QApplication> app;
};

[[maybe_unused]] const auto* const kKWinTwoOutputs = ::testing::AddGlobalTestEnvironment(new KWinTwoOutputs);

class ControllerOnKWin : public ::testing::Test, protected ScratchController {
 protected:
  void SetUp() override {
    ASSERT_TRUE(KWinTwoOutputs::session && KWinTwoOutputs::session->ok());
    ASSERT_TRUE(KWinTwoOutputs::app);
    // The program's own windows are found through the X11 layer, as the program does.
    x11 = X11WindowSystem::Open(nullptr);
    ws = std::make_unique<KWinWindowSystem>(
        TARVIK_KWIN_SCRIPT, [this](const Notice& n) { warnings.push_back(n.line); }, x11.get());
    ASSERT_TRUE(Eventually([&] { return ws->Ready(); })) << (warnings.empty() ? "" : warnings.front());
  }
  void TearDown() override {
    StopController();
    windows.clear();
    ws.reset();
    x11.reset();
  }

  // The controller with `setFile` as settings set 1 and `profileLines` in its WIN.INI section.
  void Start(const std::string& setFile, const std::string& profileLines = "") {
    ASSERT_TRUE(StartController(*ws, [this](QWidget& w) { return Own(w); }, setFile, profileLines));
    ASSERT_TRUE(Eventually([&] { return Main() != 0; })) << "the main window";
  }

  static bool Eventually(const std::function<bool()>& done, int timeout = 10000) {
    return QTest::qWaitFor(done, timeout);
  }
  // The handle of one of the controller's windows, as the program finds it: by its X id, or on
  // KWin 6, which gives none, by what the X11 layer reads of the window.
  WindowHandle Own(QWidget& w) { return ws->HandleOfX11Window(static_cast<std::uint32_t>(w.winId())); }
  // The main window's handle: KWin takes a shown window on anew, under a handle of its own.
  WindowHandle Main() { return Own(*window); }
  WindowHandle Find(const std::string& title) { return ws->FindWindow(std::nullopt, text::FromUtf8(title)); }
  // A window of its own process, once KWin has reported it.
  WindowHandle Open(const std::string& title, KWinTestWindow::Kind kind = KWinTestWindow::Wayland) {
    windows.push_back(std::make_unique<KWinTestWindow>(KWinTwoOutputs::session->env(), kind, title));
    WindowHandle w = 0;
    Eventually([&] { return (w = Find(title)) != 0; });
    return w;
  }
  ::testing::AssertionResult LandsAt(WindowHandle w, const Rect& want) {
    if (Eventually([&] { return ws->GetWindowRect(w) == want; })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "frame at " << Show(ws->GetWindowRect(w)) << ", wanted " << Show(want);
  }
  template <class T>
  T* Widget(const char* name) {
    return window->findChild<T*>(QString::fromLatin1(name));
  }

  std::vector<std::string> warnings;
  std::unique_ptr<X11WindowSystem> x11;
  std::unique_ptr<KWinWindowSystem> ws;
  std::vector<std::unique_ptr<KWinTestWindow>> windows;
};

// The screen is KWin's first output, not the desktop both outputs make; an entry's place, the
// centring and places beyond the first output's right edge land exactly, for Wayland and X11
// windows alike.
TEST_F(ControllerOnKWin, TheScreenIsTheFirstOutputAndPlacesReachTheSecond) {
  EXPECT_EQ(ws->PrimaryOutput(), At(0, 0, 1280, 800));
  EXPECT_EQ(ws->GetScreenRect(), At(0, 0, 1280, 800));
  Start(
      "0640,0480,0100,0050:Placed\r\n0400,0300,0000,0000:Centred\r\n"
      "0420,0310,1400,0120:Beyond\r\n0300,0250,1300,0500:Far\r\n");
  struct Case {
    const char* title;
    KWinTestWindow::Kind kind;
    Rect want;
  };
  for (const Case& c : {Case{"Placed", KWinTestWindow::Wayland, At(100, 50, 640, 480)},
                        Case{"Centred", KWinTestWindow::Wayland, At(440, 250, 400, 300)},
                        Case{"Beyond the first output", KWinTestWindow::Wayland, At(1400, 120, 420, 310)},
                        Case{"Far on the second output (X11)", KWinTestWindow::X11, At(1300, 500, 300, 250)}}) {
    SCOPED_TRACE(c.title);
    const WindowHandle w = Open(c.title, c.kind);
    ASSERT_NE(w, 0u);
    ws->SetForegroundWindow(w);
    EXPECT_TRUE(LandsAt(w, c.want));
  }
}

// The user works in a window, turns to the main window, picks the entry and presses Capture: the
// main window goes away for a second, KWin brings the window back to the front, and its frame in
// the first output's coordinates and its title go into the edit field. A window on the second
// output keeps its own coordinates.
TEST_F(ControllerOnKWin, CaptureTakesTheFrameKWinReports) {
  Start("0100,0100,0100,0100:Old\r\n");
  struct Case {
    const char* title;
    Rect frame;
  };
  for (const Case& c : {Case{"Untitled - Editor", At(210, 140, 420, 260)},
                        Case{"Notes on the second output", At(1400, 120, 380, 240)}}) {
    SCOPED_TRACE(c.title);
    const WindowHandle behind = Open(c.title);
    ASSERT_NE(behind, 0u);
    ws->SetWindowPos(behind, c.frame.left, c.frame.top, c.frame.Width(), c.frame.Height());
    ASSERT_TRUE(LandsAt(behind, c.frame));
    ws->SetForegroundWindow(behind);
    ASSERT_TRUE(Eventually([&] { return ws->GetForegroundWindow() == behind; }));
    ws->SetForegroundWindow(Main());
    ASSERT_TRUE(Eventually([&] { return ws->GetForegroundWindow() == Main() && window->isActiveWindow(); }));

    auto* list1 = Widget<QListWidget>("List1");
    QTest::mouseClick(list1->viewport(), Qt::LeftButton, {}, list1->visualItemRect(list1->item(0)).center());
    WindowHandle frontDuringWait = 0;
    QTimer::singleShot(700, [&] { frontDuringWait = ws->GetForegroundWindow(); });
    QTest::mouseClick(Widget<QPushButton>("Command3"), Qt::LeftButton);
    EXPECT_EQ(frontDuringWait, behind);

    char place[64];
    std::snprintf(place, sizeof place, "%04d,%04d,%04d,%04d:", c.frame.Width(), c.frame.Height(), c.frame.left,
                  c.frame.top);
    const QString captured = QString::fromLatin1(place) + QString::fromUtf8(c.title);
    EXPECT_EQ(Widget<QLineEdit>("Text1")->text(), captured);
    EXPECT_EQ(list1->item(0)->text(), captured);
    EXPECT_TRUE(boxes.shown.empty()) << (boxes.shown.empty() ? "" : text::ToUtf8(boxes.shown[0].text));
    // The main window is back in front.
    EXPECT_TRUE(Eventually([&] { return ws->GetForegroundWindow() == Main(); }));
    windows.back()->Stop();
    ASSERT_TRUE(Eventually([&] { return !ws->IsWindow(behind); }));
  }
}

}  // namespace
}  // namespace tarvik::testing
