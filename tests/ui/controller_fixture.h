// The main window and its controller on fakes, Qt offscreen: a scratch program directory, the
// real profile store over a WIN.INI of its own, fake window system and message boxes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "fakes/fake_message_boxes.h"
#include "fakes/fake_window_system.h"
#include "fakes/recording_profile_store.h"
#include "platform/posix/posix_files.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_tray_icon.h"
#include "qt_test_app.h"
#include "ui/app/main_controller.h"

namespace tarvik::testing {

class ControllerFixture : public ::testing::Test {
 protected:
  ControllerFixture() {
    dir = std::filesystem::temp_directory_path() /
          ("tarvik-ui-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    profile = std::make_unique<RecordingProfileStore>((dir / "windows" / "WIN.INI").string());
  }
  ~ControllerFixture() override {
    controller.reset();
    window.reset();
    std::filesystem::remove_all(dir);
  }

  // Builds the window and its controller and runs the load step; `started` tells its result.
  void StartController() {
    window = std::make_unique<Form1Window>(twipsPerPixel);
    AppServices services{windows, files, *profile, boxes, tray,
                         ProgramLayout{false, dir.string() + "/", {dir.string() + "/"}},
                         (dir / "windows").string() + "/",
                         commandLine,
                         [this] { return anotherInstance; },
                         [] { return WindowHandle{0}; },
                         [this](QWidget&, bool show) { taskbarButton = show; },
                         [](QWidget&) -> WindowHandle { return 0; },
                         [this] { exited = true; }};
    services.clock = extrasClock;
    services.sound = extrasSound;
    services.starter = extrasStarter;
    services.notifier = notifier;
    services.notices = &notices;
    services.tell = [this](const Notice& notice) {
      if (notices.Post(notice) && controller) controller->NoticesChanged();
    };
    tell = services.tell;
    controller = std::make_unique<MainController>(std::move(services), *window);
    started = controller->Start();
  }

  template <class T>
  T* Find(const char* name) {
    T* w = window->findChild<T*>(QString::fromLatin1(name));
    if (!w) ADD_FAILURE() << "no " << name;
    return w;
  }
  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Lets the program run until `done` holds, for at most three seconds (a watch tick comes every
  // second). Use with EXPECT_TRUE: Qt's QTRY_ macros cannot fail a GoogleTest test.
  template <class Predicate>
  static bool Eventually(Predicate done) {
    return QTest::qWaitFor(done, 3000);
  }

  QApplication& app = TestApplication();
  std::filesystem::path dir;
  FakeWindowSystem windows;
  PosixFiles files;
  std::unique_ptr<RecordingProfileStore> profile;
  FakeMessageBoxes boxes;
  TrayIcon tray{QIcon()};
  Text commandLine;
  double twipsPerPixel = 15.0;
  bool anotherInstance = false;
  bool taskbarButton = true;
  bool exited = false;
  bool started = false;
  // The extras' services; null ones are the system's own.
  Clock* extrasClock = nullptr;
  SoundPlayer* extrasSound = nullptr;
  ProgramStarter* extrasStarter = nullptr;
  DesktopNotifier* notifier = nullptr;
  // The problems told of, as the program's start wires them.
  NoticeBoard notices;
  NoticeSink tell;
  std::unique_ptr<Form1Window> window;
  std::unique_ptr<MainController> controller;
};

}  // namespace tarvik::testing
