// The program's controller in the test's own process over a real window system: settings set 1
// and WIN.INI in a scratch directory, its message boxes recorded, a tray icon of its own. A test
// fixture derives from it and starts the controller once its window system is there.
#pragma once

#include <QIcon>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "ports/window_system.h"
#include "fakes/fake_message_boxes.h"
#include "platform/posix/posix_files.h"
#include "platform/qt/qt_tray_icon.h"
#include "settings/ini_profile_store.h"
#include "support/child_process.h"
#include "ui/app/main_controller.h"
#include "ui/main/form1_window.h"

namespace tarvik::testing {

class ScratchController {
 protected:
  // Writes `setFile` as settings set 1 and `profileLines` into WIN.INI after its [Tarvik] line
  // (set 1 chosen), then makes the main window and starts the controller over `windows`, which
  // names the program's own windows by `handleOf`. False when the start fails.
  bool StartController(WindowSystem& windows, std::function<WindowHandle(QWidget&)> handleOf,
                       const std::string& setFile, const std::string& profileLines = "") {
    std::filesystem::create_directories(dir + "windows");
    std::ofstream(dir + "TARVIK_1.INI", std::ios::binary) << setFile;
    std::ofstream(dir + "windows/WIN.INI", std::ios::binary) << "[Tarvik]\nFile_No=1\n" << profileLines;
    profile = std::make_unique<IniProfileStore>(files, dir + "windows/WIN.INI");
    window = std::make_unique<Form1Window>(15.0);
    AppServices services{windows,
                         files,
                         *profile,
                         boxes,
                         tray,
                         ProgramLayout{false, dir, {dir}},
                         dir + "windows/",
                         Text(),
                         [] { return false; },
                         [] { return WindowHandle{0}; },
                         [](QWidget&, bool) {},
                         std::move(handleOf),
                         [] {}};
    controller = std::make_unique<MainController>(std::move(services), *window);
    return controller->Start();
  }
  // Ends the controller and its window before the window system they use goes.
  void StopController() {
    controller.reset();
    window.reset();
  }

  TempDir scratch;
  std::string dir = scratch.path() + "/";
  PosixFiles files;
  FakeMessageBoxes boxes;
  TrayIcon tray{QIcon()};
  std::unique_ptr<IniProfileStore> profile;
  std::unique_ptr<Form1Window> window;
  std::unique_ptr<MainController> controller;
};

}  // namespace tarvik::testing
