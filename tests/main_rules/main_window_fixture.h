// The main window's rules on fakes: a scratch program directory, an in-memory profile, fake
// message boxes and window system, and a host that records what it was asked to do.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/moved_register.h"
#include "fakes/denying_files.h"
#include "fakes/fake_message_boxes.h"
#include "fakes/recording_profile_store.h"
#include "fakes/fake_window_system.h"
#include "platform/posix/posix_files.h"
#include "settings/profile_section.h"
#include "main_rules/start_up.h"

namespace tarvik::testing {

// A test sets the public fields to choose the answers, runs the rules, then reads the counters and
// lists to see which calls were made. No real window, tray or process is touched.
class FakeStartUpHost : public StartUpHost {
 public:
  std::string programDir;
  bool anotherInstance = false;
  WindowHandle runningMainWindow = 0;
  Text commandLine;
  bool exited = false;
  int trayAdds = 0, trayDeletes = 0, fontApplied = 0, centred = 0;
  std::vector<Text> appliedCaptions;
  // Not owned; SetUp points it at the fixture's form. ApplyCaption dereferences it unchecked, so a
  // host used without the fixture needs it set first.
  Form1Model* form = nullptr;

  int MainWindowHeightTwips() override { return kForm1ClientHeightTwips; }
  // Paths are joined by plain concatenation, so programDir must end in a slash: "/tmp/x/" gives
  // "/tmp/x/state/" here and "/tmp/x/windows/" in WindowsDir.
  ProgramLayout Layout() override { return ProgramLayout{false, programDir, {programDir}, programDir + "state/"}; }
  std::string WindowsDir() override { return programDir + "windows/"; }
  bool AnotherInstanceRunning() override { return anotherInstance; }
  Text RawCommandLine() override { return commandLine; }
  WindowHandle RunningMainWindow() override { return runningMainWindow; }
  // Whether the running instance can be asked to restore its own window, and how often it was.
  bool runningInstanceAnswers = false;
  int restoreRequests = 0;
  bool AskRunningInstanceToRestore() override {
    // A refused request is not counted: restoreRequests stays 0 while runningInstanceAnswers is
    // false.
    if (runningInstanceAnswers) ++restoreRequests;
    return runningInstanceAnswers;
  }
  void ShowApplicationWindow(bool show) override { applicationWindowShown.push_back(show); }
  std::vector<bool> applicationWindowShown;
  void ApplyCaption() override { appliedCaptions.push_back(form->caption); }
  // Returns to its caller, so code after the call still runs in a test.
  void ExitNow() override { exited = true; }
  int ScreenWidthTwips() override { return 1024 * 15; }
  int ScreenHeightTwips() override { return 768 * 15; }
  int TwipsPerPixelX() override { return 15; }
  int TwipsPerPixelY() override { return 15; }
  void CentreMainWindow() override { ++centred; }
  Text DesktopFontFamily() override { return U"DejaVu Sans"; }
  void AddTrayIcon() override { ++trayAdds; }
  void DeleteTrayIcon() override { ++trayDeletes; }
  void ApplyFormFont() override { ++fontApplied; }
};

// Needs a running test, since current_test_info() is null outside one. The process id keeps test
// processes running side by side apart, and leftovers under the same name are removed first.
inline std::filesystem::path ScratchDirectory() {
  auto dir = std::filesystem::temp_directory_path() /
             ("tarvik-main-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Members are initialised in the order they stand, and later ones are built from earlier ones: dir
// before profile, writer before options, editor before sets. Keep that order when adding one.
struct MainWindowFixture : ::testing::Test {
  Form1Model form;
  ProgramState state;
  PlacementList list;
  MovedRegister moved;
  int matchedEntry = -1;
  ActiveSetFile setFile;
  FakeMessageBoxes boxes;
  std::filesystem::path dir = ScratchDirectory();
  RecordingProfileStore profile{(dir / "windows" / "WIN.INI").string()};
  FakeWindowSystem windows;
  DenyingFiles files;
  FakeStartUpHost host;
  KeyWriter writer = [this](ProfileKeyName key, const Text& value) {
    return ProfileSection(profile).WriteValue(key.Name(), text::ToUtf8(value));
  };
  WatchOptionRules options{form, boxes, writer, state.MaxResetMode};
  EntryEditor editor{form, list, state.ListChanged, state.MainWindowTag, boxes, files, setFile};
  SettingsSets sets{form, list, moved, matchedEntry, state.ListChanged, setFile, editor, boxes, files, writer};

  MainWindowParts Parts() {
    return MainWindowParts{form, state, setFile, options, sets, editor, profile, files, windows, boxes, host};
  }

  void SetUp() override {
    // setFile.dir is taken from programDir below, so programDir has to be filled first.
    host.programDir = dir.string() + "/";
    host.form = &form;
    setFile.dir = host.programDir;
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
  }

  // Makes no directories: "windows/win.ini" needs its directory created beforehand, otherwise the
  // stream fails to open and nothing is written or reported.
  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  // A missing file reads as an empty string, just as an empty file does.
  std::string ReadFile(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<Text> Titles() const {
    std::vector<Text> out;
    for (const auto& m : boxes.shown) out.push_back(m.title);
    return out;
  }
};

}  // namespace tarvik::testing
