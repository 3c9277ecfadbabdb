// The cases of the program's controller that every window system must pass, in one table: the
// controller in the test's own process, its windows and test windows of processes of their own on
// the desktop of the test program. A test program derives a fixture from ControllerCases for its
// window system (the fake, X11, KWin, GNOME) and runs the table on it with
// TARVIK_CONTROLLER_CASES.
#pragma once

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>

#include "ports/window_system.h"
#include "support/scratch_controller.h"

namespace tarvik::testing {

// The window the user worked in, its frame (decorations included) where the case puts it, and
// what the capture writes into the edit field.
struct CaptureCase {
  const char* title;
  Rect frame;
  const char* captured;
};

inline const CaptureCase kCaptureCases[] = {
    {"Untitled - Editor", {210, 140, 630, 400}, "0420,0260,0210,0140:Untitled - Editor"},
    {"無題 - ﾒﾓ帳", {64, 48, 464, 348}, "0400,0300,0064,0048:無題 - ﾒﾓ帳"},
};

// Settings set 1 of the placement cases: an entry with its place, one centred on the screen, one
// whose pattern is part of a Japanese title.
inline const char kPlacementSet[] =
    "0640,0480,0100,0050:Placed\r\n"
    "0400,0300,0000,0000:Centred\r\n"
    "0360,0240,0500,0300:ﾒﾓ帳\r\n";

class ControllerCases : public ::testing::Test, protected ScratchController {
 protected:
  void TearDown() override { StopController(); }

  // The window system the controller runs over.
  virtual WindowSystem& Windows() = 0;
  // One of the controller's own windows, as the program finds it.
  virtual WindowHandle Own(QWidget& w) = 0;
  // Opens a window titled `title` in a process of its own (on the fake, a window of its own) and
  // returns its handle once the window system reports it; 0 when it does not come.
  virtual WindowHandle Open(const std::string& title) = 0;
  // The screen: the primary output, whose top-left corner the entries count from.
  virtual Rect Screen() const = 0;

  // The controller with `setFile` as settings set 1, its main window shown.
  void Start(const std::string& setFile) {
    ASSERT_TRUE(StartController(Windows(), [this](QWidget& w) { return Own(w); }, setFile));
    ASSERT_TRUE(Eventually([&] { return Main() != 0; })) << "the main window";
  }
  // The main window's handle, once the window system knows it as a window of its own.
  virtual WindowHandle Main() { return Own(*window); }
  // Runs the program's events until `done` holds or `timeoutMs` has passed.
  static bool Eventually(const std::function<bool()>& done, int timeoutMs = 10000) {
    return QTest::qWaitFor(done, timeoutMs);
  }
  // The handle of the window titled `title`, once the window system reports it.
  WindowHandle Find(const std::string& title, int timeoutMs = 10000) {
    WindowHandle w = 0;
    Eventually([&] { return (w = Windows().FindWindow(std::nullopt, text::FromUtf8(title))) != 0; }, timeoutMs);
    return w;
  }
  // The window in front now: the window system takes in what it was told since it was last asked,
  // as at the start of each of the program's watch cycles.
  WindowHandle InFront() {
    Windows().BeginTick();
    return Windows().GetForegroundWindow();
  }
  // Brings `w` to the front and waits until it is there (asking again each second: a compositor
  // under load may let a request pass unheeded).
  bool Front(WindowHandle w) {
    QElapsedTimer asked;
    return Eventually(
        [&] {
          if (!asked.isValid() || asked.elapsed() >= 1000) {
            Windows().SetForegroundWindow(w);
            asked.start();
          }
          return InFront() == w;
        },
        20000);
  }
  ::testing::AssertionResult LandsAt(WindowHandle w, const Rect& want) {
    if (Eventually([&] { return Windows().GetWindowRect(w) == want; })) return ::testing::AssertionSuccess();
    const Rect r = Windows().GetWindowRect(w);
    return ::testing::AssertionFailure() << "frame at " << r.left << "," << r.top << " " << r.Width() << "x"
                                         << r.Height() << ", wanted " << want.left << "," << want.top << " "
                                         << want.Width() << "x" << want.Height();
  }
  template <class T>
  T* Widget(const char* name) {
    return window->findChild<T*>(QString::fromLatin1(name));
  }

  // The user works in `behind`, turns to the main window, picks the first entry and presses
  // Capture: the main window steps aside for a second, `behind` is in front meanwhile, and its
  // frame and title go into the edit field and the entry; then the main window is back in front
  // with the edit field ready for the title, and Save is enabled.
  void ExpectCapture(WindowHandle behind, const std::string& captured) {
    ASSERT_TRUE(Front(behind));
    window->activateWindow();
    ASSERT_TRUE(Front(Main()));
    ASSERT_TRUE(Eventually([&] { return window->isActiveWindow(); }));
    auto* list1 = Widget<QListWidget>("List1");
    QTest::mouseClick(list1->viewport(), Qt::LeftButton, {}, list1->visualItemRect(list1->item(0)).center());
    WindowHandle frontDuringWait = 0;
    bool mainShownDuringWait = true;
    QTimer::singleShot(700, [&] {
      frontDuringWait = InFront();
      mainShownDuringWait = window->isVisible();
      if (duringWait) duringWait();
    });
    QTest::mouseClick(Widget<QPushButton>("Command3"), Qt::LeftButton);
    EXPECT_EQ(frontDuringWait, behind);
    EXPECT_FALSE(mainShownDuringWait);

    auto* text1 = Widget<QLineEdit>("Text1");
    EXPECT_EQ(text1->text().toStdString(), captured);
    EXPECT_EQ(list1->item(0)->text().toStdString(), captured);
    EXPECT_TRUE(boxes.shown.empty()) << (boxes.shown.empty() ? "" : text::ToUtf8(boxes.shown[0].text));
    EXPECT_TRUE(Eventually([&] { return InFront() == Main(); }));
    EXPECT_TRUE(Eventually([&] { return text1->hasFocus(); }));
    EXPECT_EQ(text1->cursorPosition(), 20);
    // The watch runs again and sees the change.
    EXPECT_TRUE(Eventually([&] { return Widget<QPushButton>("Command4")->isEnabled(); }, 3000));
  }

  // Run half-way through the capture's second, for what a desktop can tell of it besides.
  std::function<void()> duringWait;

  void RunCaptureCases() {
    Start("0100,0100,0100,0100:Old\r\n");
    for (const CaptureCase& c : kCaptureCases) {
      SCOPED_TRACE(c.title);
      const WindowHandle behind = Open(c.title);
      ASSERT_NE(behind, 0u);
      Windows().SetWindowPos(behind, c.frame.left, c.frame.top, c.frame.Width(), c.frame.Height());
      ASSERT_TRUE(LandsAt(behind, c.frame));
      ExpectCapture(behind, c.captured);
    }
  }

  void RunPlacementCases() {
    Start(kPlacementSet);
    const Rect screen = Screen();
    const std::pair<const char*, Rect> cases[] = {
        {"Placed", Rect{100, 50, 740, 530}},
        {"Centred", Rect{(screen.Width() - 400) / 2, (screen.Height() - 300) / 2, (screen.Width() - 400) / 2 + 400,
                         (screen.Height() - 300) / 2 + 300}},
        {"無題 - ﾒﾓ帳", Rect{500, 300, 860, 540}},
    };
    for (const auto& [title, want] : cases) {
      SCOPED_TRACE(title);
      const WindowHandle w = Open(title);
      ASSERT_NE(w, 0u);
      // The user brings it to the front; the next watch cycle places it.
      ASSERT_TRUE(Front(w));
      EXPECT_TRUE(LandsAt(w, want));
    }
  }
};

// Every case of the table, as tests of `Fixture`.
#define TARVIK_CONTROLLER_CASES(Fixture)                                                 \
  TEST_F(Fixture, CaptureTakesTheFrameAndTitleOfTheWindowBehind) { RunCaptureCases(); } \
  TEST_F(Fixture, EntriesPlaceTheirWindows) { RunPlacementCases(); }

}  // namespace tarvik::testing
