// The nine settings sets: the set switch run by the selectors Option1(0..8), and the menu
// "設定切替" with its check marks.
#pragma once

#include <set>
#include <string>

#include "core/moved_register.h"
#include "main_rules/entry_editor.h"
#include "settings/key_writer.h"

namespace tarvik {

class SettingsSets {
 public:
  SettingsSets(Form1Model& form, PlacementList& list, MovedRegister& moved, int& matchedEntry,
               Text& listChanged, ActiveSetFile& setFile, EntryEditor& editor, MessageBoxes& boxes,
               Files& files, KeyWriter write)
      : form_(form), list_(list), moved_(moved), matchedEntry_(matchedEntry), listChanged_(listChanged),
        setFile_(setFile), editor_(editor), boxes_(boxes), files_(files), write_(std::move(write)) {}

  // The selector Option1(index) was selected (by the user, the menu or start-up). Selecting the
  // active set's selector does nothing. False when the switch did not happen because the changed
  // list of the set being left could not be saved.
  bool Select(int index);
  // The menu item pop(index) was chosen.
  void ChooseFromMenu(int index);

  // Creates the active set's file empty when it does not exist, with the first-run message.
  // False when the file could not be created (the user is told).
  bool CreateMissingSetFile();

 private:
  Form1Model& form_;
  PlacementList& list_;
  MovedRegister& moved_;
  int& matchedEntry_;
  Text& listChanged_;
  ActiveSetFile& setFile_;
  EntryEditor& editor_;
  MessageBoxes& boxes_;
  Files& files_;
  KeyWriter write_;
  // The set files whose unused lines the user has been told of in this run.
  std::set<std::string> toldOfUnusedLines_;
};

// What the user is told when a set file holds `count` lines beyond the list's capacity.
Text UnusedLinesMessage(const std::string& path, std::size_t count);

// The set that start-up chooses: the one `File_No` names, unless the digit right after the
// first "/f=" of the lower-cased command line is 1 to 9.
int ChooseSetAtStartUp(int fromProfile, const Text& commandLine);

}  // namespace tarvik
