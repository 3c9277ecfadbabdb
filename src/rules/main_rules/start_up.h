// The load step and the unload step of the main window.
#pragma once

#include <string>

#include "core/program_layout.h"
#include "settings/profile_store.h"
#include "main_rules/entry_editor.h"
#include "main_rules/program_state.h"
#include "main_rules/settings_sets.h"
#include "main_rules/watch_option_rules.h"

namespace tarvik {

// What the load and unload steps need from the running program.
class StartUpHost {
 public:
  virtual ~StartUpHost() = default;
  virtual int MainWindowHeightTwips() = 0;
  // Where the set files and the shipped files lie.
  virtual ProgramLayout Layout() = 0;
  virtual std::string WindowsDir() = 0;  // ends in "/"
  virtual bool AnotherInstanceRunning() = 0;
  virtual Text RawCommandLine() = 0;
  // The main window of the instance that runs already, found by the mark that instance gave it;
  // 0 when there is none.
  virtual WindowHandle RunningMainWindow() = 0;
  // Asks the running instance to restore its main window itself; false when it cannot be asked.
  virtual bool AskRunningInstanceToRestore() = 0;
  // Shows or hides the taskbar button (the application window "TARVIK32").
  virtual void ShowApplicationWindow(bool show) = 0;
  // Applies the model's caption to the window at once (before the window is shown).
  virtual void ApplyCaption() = 0;
  // Ends the process at once: no further handler, no window closed one by one.
  virtual void ExitNow() = 0;
  virtual int ScreenWidthTwips() = 0;
  virtual int ScreenHeightTwips() = 0;
  virtual int TwipsPerPixelX() = 0;
  virtual int TwipsPerPixelY() = 0;
  virtual void CentreMainWindow() = 0;
  // The desktop's general font family, for a first program font.
  virtual Text DesktopFontFamily() = 0;
  virtual void AddTrayIcon() = 0;
  virtual void DeleteTrayIcon() = 0;
  // The form font rule and the main window's follow-up layout.
  virtual void ApplyFormFont() = 0;
};

struct MainWindowParts {
  Form1Model& form;
  ProgramState& state;
  ActiveSetFile& setFile;
  WatchOptionRules& options;
  SettingsSets& sets;
  EntryEditor& editor;
  ProfileStore& profile;
  Files& files;
  WindowSystem& windows;
  MessageBoxes& boxes;
  StartUpHost& host;
};

// Runs the load step. False when the process is to end at once (host.ExitNow() was called).
bool RunLoadStep(MainWindowParts parts);

// Runs the unload step up to the end of the process. False when the changed list could not be
// saved at the user's request: the program then stays running so that nothing is lost.
bool RunUnloadStep(MainWindowParts parts);

// Ends the program from outside (a signal, the end of the desktop session, the display gone) as
// the unload step does, without a question: a list with unsaved edits, minimised or not, goes to
// the recovery file. `displayGone`: the windows and the tray icon are gone with the display and
// are not touched. Does not return.
void RunEndingStep(MainWindowParts parts, bool displayGone);

// The desktop session is ending. With `mayAsk` (the session manager lets the program talk to the
// user) and the main window not minimised, a list with unsaved edits brings the unload step's
// save question; otherwise, or when the save fails, the edits go to the recovery file. No drops
// them, as in the unload step. The session ends the process afterwards.
void RunSessionEndStep(MainWindowParts parts, bool mayAsk);

// The main window's line that shows the screen size, in pixels.
Text ScreenSizeText(int width, int height);
// The screen as the window system knows it now: a new size becomes the program's screen size and
// its line.
void FollowScreenSize(const Rect& screen, ProgramState& state, Form1Model& form);

// The start-up font step: reads FontSet (writing a first value when absent) into the state.
void RunFontStep(ProfileStore& profile, StartUpHost& host, ProgramState& state);

}  // namespace tarvik
