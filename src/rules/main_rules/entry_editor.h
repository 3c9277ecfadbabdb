// The entry editor of the main window: the edit field, the list box and the five buttons, kept in
// step with the placement list and the unsaved-changes flag.
#pragma once

#include <string>

#include "ports/files.h"
#include "core/notice.h"
#include "core/placement_list.h"
#include "core/set_file.h"
#include "ports/message_boxes.h"
#include "main_rules/form1_model.h"
#include "ports/window_system.h"

namespace tarvik {

// What Capture needs from the running program besides the window system.
class CaptureHost {
 public:
  virtual ~CaptureHost() = default;
  virtual void StopTimer1() = 0;
  virtual void StartTimer1() = 0;
  virtual void HideMainWindow() = 0;
  virtual void ShowMainWindow() = 0;
  // Waits one second while the user interface keeps processing events, but takes no input that
  // could change which window is in front when the second is over: what the tray icon reports
  // meanwhile (a press would open a menu that restores the main window or loads another list)
  // is dropped.
  virtual void WaitOneSecond() = 0;
};

// Where the active list is saved: the directory of the set files (the program directory, or the
// user's configuration directory for an installed program) and the active set file's name.
struct ActiveSetFile {
  std::string dir;
  std::string setFileName;
  // Where a recovery file goes when `dir` cannot take it (the user's state directory); ends in
  // "/", empty when there is no such place.
  std::string recoveryFallbackDir;
};

class EntryEditor {
 public:
  EntryEditor(Form1Model& form, PlacementList& list, Text& listChanged, Text& mainWindowTag,
              MessageBoxes& boxes, Files& files, const ActiveSetFile& setFile)
      : form_(form), list_(list), listChanged_(listChanged), mainWindowTag_(mainWindowTag),
        boxes_(boxes), files_(files), setFile_(setFile) {}

  // Sets the edit field's text; when it differs, the change rule runs (as for the user's typing).
  void SetText1(const Text& text);
  // What the user typed or pasted into the edit field: line breaks and other control characters
  // become spaces, then as SetText1.
  void Text1Edited(const Text& text);
  void Text1GotFocus();
  void Text1KeyDown(int virtualKey);  // 38 Up, 40 Down; other keys are left alone
  // Selects row `index` (-1: nothing) and runs the selection rule.
  void Select(int index);
  void Add();
  void Delete();
  void Capture(WindowSystem& windows, CaptureHost& host);
  void ToggleNonTarget();
  // Writes the list to the active set file. False when the file could not be written: the user
  // is told, and the list keeps its unsaved-changes flag.
  bool Save();
  // The program is being ended from outside: a list with unsaved edits goes to the recovery
  // file beside the set file, or in the fallback place. False when there were edits and no place
  // could take them: the notice sink is told (without one, stderr), the last word the program can
  // still say.
  bool KeepUnsavedEdits();
  void SetNoticeSink(NoticeSink sink) { notices_ = std::move(sink); }

  // The state after a list was loaded: nothing selected, the edit field and its buttons disabled.
  void ShowNothingSelected();

 private:
  void ChangeRule();
  void FocusText1();

  Form1Model& form_;
  PlacementList& list_;
  Text& listChanged_;
  Text& mainWindowTag_;
  MessageBoxes& boxes_;
  Files& files_;
  const ActiveSetFile& setFile_;

  Text loadedLine_;
  Text lastGoodText_;
  Text rememberedPlace_;
  BadLineReport badLines_;
  NoticeSink notices_;
};

// The message that a set file could not be written, naming the file.
Text SetFileNotWrittenMessage(const std::string& path);

}  // namespace tarvik
