// The program's controller in this process, its windows on Xwayland, placing through the KWin
// layer on a KWin with two outputs side by side: the cases every window system passes, and KWin's
// own: the screen is the first output, the entries' places are counted from its corner, a window
// goes pixel-exact onto either output, and the capture takes the frame of a native Wayland window
// on the second output as KWin reports it.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "kwin/kwin_session.h"
#include "kwin/kwin_test_window.h"
#include "platform/kwin/kwin_window_system.h"
#include "platform/x11/x11_window_system.h"
#include "support/controller_cases.h"
#include "support/qt_on_x11.h"
#include "support/rects.h"

namespace tarvik::testing {
namespace {

// One KWin with two outputs of 1280x800 for the whole run; the Qt application is bound to its
// Xwayland and its bus for the life of the process.
[[maybe_unused]] const auto* const kKWinTwoOutputs =
    ::testing::AddGlobalTestEnvironment(new KWinEnvironment({.outputs = 2, .enter = true, .script = {}}));
[[maybe_unused]] const auto* const kQtOnKWin =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment("kwin_controller_tests"));

class ControllerOnKWin : public ControllerCases {
 protected:
  void SetUp() override {
    ASSERT_TRUE(KWinEnvironment::Session() && KWinEnvironment::Session()->ok());
    ASSERT_TRUE(QtApplicationEnvironment::app);
    // The program's own windows are found through the X11 layer, as the program does.
    x11 = X11WindowSystem::Open(nullptr);
    ws = std::make_unique<KWinWindowSystem>(
        TARVIK_KWIN_SCRIPT, [this](const Notice& n) { warnings.push_back(n.line); }, x11.get());
    ASSERT_TRUE(Eventually([&] { return ws->Ready(); })) << (warnings.empty() ? "" : warnings.front());
  }
  void TearDown() override {
    ControllerCases::TearDown();
    windows.clear();
    ws.reset();
    x11.reset();
  }

  WindowSystem& Windows() override { return *ws; }
  // The handle of one of the controller's windows, as the program finds it: by its X id, or on
  // KWin 6, which gives none, by what the X11 layer reads of the window.
  WindowHandle Own(QWidget& w) override { return ws->HandleOfX11Window(static_cast<std::uint32_t>(w.winId())); }
  WindowHandle Open(const std::string& title) override { return Open(title, KWinTestWindow::Wayland); }
  Rect Screen() const override { return At(0, 0, 1280, 800); }

  // A window of its own process, once KWin has reported it.
  WindowHandle Open(const std::string& title, KWinTestWindow::Kind kind) {
    windows.push_back(std::make_unique<KWinTestWindow>(KWinEnvironment::Session()->env(), kind, title));
    return Find(title);
  }

  std::vector<std::string> warnings;
  std::unique_ptr<X11WindowSystem> x11;
  std::unique_ptr<KWinWindowSystem> ws;
  std::vector<std::unique_ptr<KWinTestWindow>> windows;
};

TARVIK_CONTROLLER_CASES(ControllerOnKWin)

// The screen is KWin's first output, not the desktop both outputs make; places beyond the first
// output's right edge land exactly, for Wayland and X11 windows alike.
TEST_F(ControllerOnKWin, TheScreenIsTheFirstOutputAndPlacesReachTheSecond) {
  EXPECT_EQ(ws->PrimaryOutput(), At(0, 0, 1280, 800));
  EXPECT_EQ(ws->GetScreenRect(), At(0, 0, 1280, 800));
  Start("0420,0310,1400,0120:Beyond\r\n0300,0250,1300,0500:Far\r\n");
  struct Case {
    const char* title;
    KWinTestWindow::Kind kind;
    Rect want;
  };
  for (const Case& c : {Case{"Beyond the first output", KWinTestWindow::Wayland, At(1400, 120, 420, 310)},
                        Case{"Far on the second output (X11)", KWinTestWindow::X11, At(1300, 500, 300, 250)}}) {
    SCOPED_TRACE(c.title);
    const WindowHandle w = Open(c.title, c.kind);
    ASSERT_NE(w, 0u);
    ws->SetForegroundWindow(w);
    EXPECT_TRUE(LandsAt(w, c.want));
  }
}

// A window on the second output keeps its own coordinates in the capture.
TEST_F(ControllerOnKWin, CaptureOfAWindowOnTheSecondOutput) {
  Start("0100,0100,0100,0100:Old\r\n");
  const WindowHandle behind = Open("Notes on the second output");
  ASSERT_NE(behind, 0u);
  ws->SetWindowPos(behind, 1400, 120, 380, 240);
  ASSERT_TRUE(LandsAt(behind, At(1400, 120, 380, 240)));
  ExpectCapture(behind, "0380,0240,1400,0120:Notes on the second output");
}

}  // namespace
}  // namespace tarvik::testing
