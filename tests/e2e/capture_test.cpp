// The program's controller over the real X11 layer, on a private display with openbox: the cases
// every window system passes, and capture's own on X11: the main window goes away, the window the
// user worked in comes to the front again, and its outer rectangle (what the user sees of it) and
// title land in the edit field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "fakes/fake_message_boxes.h"
#include "platform/x11/x11_window_system.h"
#include "ports/tray_events.h"
#include "support/child_process.h"
#include "support/controller_cases.h"
#include "support/qt_on_x11.h"
#include "support/scratch_controller.h"
#include "support/wait.h"
#include "support/window_process.h"
#include "support/x_client.h"
#include "support/x_session.h"
#include "ui/app/main_controller.h"

namespace tarvik::testing {
namespace {

// The Qt application is bound to one display for the life of the process, so the desktop comes
// first and the application is made on it; both go when the tests are done.
class QtOnDesktop : public ::testing::Environment {
 public:
  void SetUp() override {
    desktop = std::make_unique<Desktop>("openbox", 1024, 768);
    if (!desktop->ok()) return;
    qputenv("DISPLAY", desktop->server.display().c_str());
    app = ApplicationOnX11("e2e_capture_tests");
  }
  void TearDown() override {
    app.reset();
    desktop.reset();
  }

  static inline std::unique_ptr<Desktop> desktop;
  static inline std::unique_ptr<QApplication> app;
};

[[maybe_unused]] const auto* const kQtOnDesktop = ::testing::AddGlobalTestEnvironment(new QtOnDesktop);

// The controller over the real X11 layer; test windows are clients of processes of their own.
class ControllerOnX11 : public ControllerCases {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QtOnDesktop::desktop && QtOnDesktop::desktop->ok())
        << (QtOnDesktop::desktop ? QtOnDesktop::desktop->error() : std::string("no desktop"));
    ASSERT_TRUE(QtOnDesktop::app);
    windows = X11WindowSystem::Open(display().c_str());
    ASSERT_TRUE(windows);
  }

  WindowSystem& Windows() override { return *windows; }
  WindowHandle Own(QWidget& w) override { return windows->HandleOfX11Window(static_cast<std::uint32_t>(w.winId())); }
  WindowHandle Open(const std::string& title) override {
    processes.push_back(std::make_unique<WindowProcess>(display(), title, 300, 200, 100, 100, kSlowStart));
    return processes.back()->ok() ? Find(title) : 0;
  }
  Rect Screen() const override { return {0, 0, 1024, 768}; }

  static const std::string& display() { return QtOnDesktop::desktop->server.display(); }
  template <class T>
  T* Find(const char* name) {
    return window->findChild<T*>(QString::fromLatin1(name));
  }
  using ControllerCases::Find;

  // How long a test window may take to come up on a loaded machine, late in a long test.
  static constexpr std::chrono::milliseconds kSlowStart{30000};

  std::unique_ptr<X11WindowSystem> windows;
  std::vector<std::unique_ptr<WindowProcess>> processes;
};

TARVIK_CONTROLLER_CASES(ControllerOnX11)

// The window behind: framed by the window manager, or drawing its own title bar and shadow.
enum class Behind { Framed, OwnShadow };

class CaptureOnX11 : public ControllerOnX11, public ::testing::WithParamInterface<Behind> {};

// The outer rectangle is what the user sees of the window: the window manager's frame is part of
// it, a shadow the window draws itself is not.
TEST_P(CaptureOnX11, TakesTheOuterRectangleAndTitleOfTheWindowBehind) {
  Start("0100,0100,0100,0100:Old\r\n");
  XClient x(display());
  ASSERT_TRUE(x.ok());
  WindowSpec spec;
  spec.title = "Untitled - Editor";
  spec.x = 210;
  spec.y = 140;
  spec.width = 420;
  spec.height = 260;
  if (GetParam() == Behind::OwnShadow) spec.ownShadow = {26, 26, 23, 29};
  const xcb_window_t editor = x.Create(spec);
  ASSERT_TRUE(x.WaitManaged(editor));
  ASSERT_TRUE(WaitUntil([&] { return x.FrameRect(editor).left == 210 && x.FrameRect(editor).top == 140; }));
  std::string captured;
  if (GetParam() == Behind::Framed) {
    const Rect frame = x.FrameRect(editor);
    ASSERT_GT(frame.Width(), 420);
    char place[64];
    std::snprintf(place, sizeof place, "%04d,%04d,%04d,%04d:", frame.Width(), frame.Height(), frame.left, frame.top);
    captured = std::string(place) + "Untitled - Editor";
  } else {
    ASSERT_EQ(x.FrameRect(editor).Width(), 420);
    captured = "0368,0208,0236,0163:Untitled - Editor";
  }
  xcb_window_t main = 0;
  ASSERT_TRUE(Eventually([&] { return (main = x.FindClientByTitle("Tarvik 32")) != 0 && x.WmState(main) == 1; }));
  // Half-way through the second, as the window manager sees it.
  int mainStateDuringWait = -2;
  duringWait = [&] { mainStateDuringWait = x.WmState(main); };
  ExpectCapture(windows->HandleOfX11Window(editor), captured);
  EXPECT_NE(mainStateDuringWait, 1) << "the main window stayed mapped";
  EXPECT_TRUE(Eventually([&] { return x.WmState(main) == 1; }));
}

std::string BehindName(const ::testing::TestParamInfo<Behind>& behind) {
  return behind.param == Behind::Framed ? "Framed" : "OwnShadow";
}

INSTANTIATE_TEST_SUITE_P(WindowsBehind, CaptureOnX11, ::testing::Values(Behind::Framed, Behind::OwnShadow), BehindName);

// The tray icon is pressed while the main window steps aside: its left press would open the menu
// with "元のサイズに戻す" (restore), its right press the set menu, whose items load another list.
// Nothing of that may change what is measured: no menu opens, and whatever the user would then
// choose, the window behind is what the capture takes.
class CaptureTrayOnX11 : public ControllerOnX11 {};

TEST_F(CaptureTrayOnX11, TrayPressesDuringTheWaitChangeNothingMeasured) {
  Start("0100,0100,0100,0100:Old\r\n");
  XClient x(display());
  ASSERT_TRUE(x.ok());
  xcb_window_t main = 0;
  ASSERT_TRUE(Eventually([&] { return (main = x.FindClientByTitle("Tarvik 32")) != 0 && x.WmState(main) == 1; }));
  WindowProcess editor(display(), "Behind - Editor", 400, 250, 230, 150);
  ASSERT_TRUE(editor.ok());
  ASSERT_TRUE(WaitUntil([&] { return x.FrameRect(editor.window()).left == 230; }));
  const Rect frame = x.FrameRect(editor.window());
  char place[64];
  std::snprintf(place, sizeof place, "%04d,%04d,%04d,%04d:", frame.Width(), frame.Height(), frame.left, frame.top);
  const std::string measured = std::string(place) + "Behind - Editor";

  auto* list1 = Find<QListWidget>("List1");
  auto* text1 = Find<QLineEdit>("Text1");
  for (const int press : {tray::kLeftPress, tray::kRightPress, tray::kLeftDoubleClick}) {
    SCOPED_TRACE(press);
    x.Activate(editor.window());
    ASSERT_TRUE(Eventually([&] { return x.ActiveWindow() == editor.window(); }));
    window->activateWindow();
    ASSERT_TRUE(Eventually([&] { return x.ActiveWindow() == main && window->isActiveWindow(); }));
    QTest::mouseClick(list1->viewport(), Qt::LeftButton, {}, list1->visualItemRect(list1->item(0)).center());

    // The press comes half-way through the second. Any menu it opens is closed with its
    // "restore" chosen where that is enabled, else the set menu's second set.
    std::vector<std::string> opened;
    QTimer::singleShot(400, window.get(), [&] { emit tray.mouseEvent(press); });
    QTimer chooser;
    QObject::connect(&chooser, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      opened.push_back(menu->title().toStdString());
      menu->close();
      for (const char* item : {"popresize", "pop_1"}) {
        auto* action = menu->findChild<QAction*>(QString::fromLatin1(item));
        if (action != nullptr && action->isEnabled()) {
          action->trigger();
          return;
        }
      }
    });
    chooser.start(50);
    QTest::mouseClick(Find<QPushButton>("Command3"), Qt::LeftButton);
    chooser.stop();
    EXPECT_TRUE(opened.empty()) << "a menu opened: " << opened.front();
    EXPECT_EQ(text1->text().toStdString(), measured);
    EXPECT_TRUE(boxes.shown.empty()) << (boxes.shown.empty() ? "" : text::ToUtf8(boxes.shown[0].text));
    // The main window is back, on settings set 1.
    EXPECT_TRUE(Eventually([&] { return x.WmState(main) == 1 && x.ActiveWindow() == main; }));
    EXPECT_TRUE(Find<QRadioButton>("Option1_0")->isChecked());
    boxes.shown.clear();
  }
}

// A title may hold line breaks (any program can set them). Captured, saved and loaded again, it
// is one entry, and windows are still placed: no empty non-target entry comes out of it.
class CaptureTitleOnX11 : public ControllerOnX11 {};

TEST_F(CaptureTitleOnX11, TitleWithLineBreaksStaysOneEntry) {
  Start("0100,0100,0100,0100:Old\r\n");
  XClient x(display());
  ASSERT_TRUE(x.ok());
  xcb_window_t main = 0;
  ASSERT_TRUE(Eventually([&] { return (main = x.FindClientByTitle("Tarvik 32")) != 0 && x.WmState(main) == 1; }));
  WindowProcess evil(display(), "Evil\r\n*******************:", 320, 240, 150, 120);
  ASSERT_TRUE(evil.ok());
  ASSERT_TRUE(WaitUntil([&] { return x.FrameRect(evil.window()).left == 150; }));
  const Rect frame = x.FrameRect(evil.window());

  ASSERT_TRUE(Front(windows->HandleOfX11Window(evil.window())));
  window->activateWindow();
  ASSERT_TRUE(Eventually([&] { return x.ActiveWindow() == main && window->isActiveWindow(); }));
  auto* list1 = Find<QListWidget>("List1");
  QTest::mouseClick(list1->viewport(), Qt::LeftButton, {}, list1->visualItemRect(list1->item(0)).center());
  QTest::mouseClick(Find<QPushButton>("Command3"), Qt::LeftButton);
  char place[64];
  std::snprintf(place, sizeof place, "%04d,%04d,%04d,%04d:", frame.Width(), frame.Height(), frame.left, frame.top);
  const std::string line = std::string(place) + "Evil  *******************:";
  EXPECT_EQ(Find<QLineEdit>("Text1")->text().toStdString(), line);

  ASSERT_TRUE(Eventually([&] { return Find<QPushButton>("Command4")->isEnabled(); }, 3000));
  QTest::mouseClick(Find<QPushButton>("Command4"), Qt::LeftButton);
  std::ifstream in(dir + "TARVIK_1.INI", std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(saved, line + "\r\n");

  // Another set and back: the list is loaded again from the file.
  QTest::mouseClick(Find<QRadioButton>("Option1_1"), Qt::LeftButton);
  QTest::mouseClick(Find<QRadioButton>("Option1_0"), Qt::LeftButton);
  ASSERT_EQ(list1->count(), 1);
  EXPECT_EQ(list1->item(0)->text().toStdString(), line);

  // A window whose title holds the entry's pattern is placed at the captured place.
  WindowProcess other(display(), "Evil  *******************: two", 200, 150, 600, 500);
  ASSERT_TRUE(other.ok());
  x.Activate(other.window());
  EXPECT_TRUE(Eventually([&] { return x.FrameRect(other.window()) == frame; }, 5000))
      << x.FrameRect(other.window()).left << "," << x.FrameRect(other.window()).top;

  // So is one whose title holds the line break itself, as the captured window's did; the title
  // label shows it on one line.
  WindowProcess again(display(), "Evil\r\n*******************: three", 200, 150, 600, 500, kSlowStart);
  ASSERT_TRUE(again.ok());
  x.Activate(again.window());
  EXPECT_TRUE(Eventually([&] { return x.FrameRect(again.window()) == frame; }, 10000))
      << x.FrameRect(again.window()).left << "," << x.FrameRect(again.window()).top;
  auto* label8 = Find<QLabel>("Label8");
  EXPECT_TRUE(Eventually([&] { return label8->text() == QStringLiteral("Evil  *******************: three"); }, 10000))
      << label8->text().toStdString();

  // A title that would turn the text around shows its formatting characters as marks.
  WindowProcess reversing(display(), "abc\u202Edef\u2066g", 200, 150, 600, 500, kSlowStart);
  ASSERT_TRUE(reversing.ok());
  x.Activate(reversing.window());
  EXPECT_TRUE(Eventually([&] { return label8->text() == QStringLiteral("abc\uFFFDdef\uFFFDg"); }, 10000))
      << label8->text().toStdString();
}

}  // namespace
}  // namespace tarvik::testing
