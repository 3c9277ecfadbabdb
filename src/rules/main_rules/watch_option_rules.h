// The watch option check boxes and the state menu items ICONST and MAXRESET: their rules,
// exclusions, messages and profile writes. Setting a box from code runs the same rule as a click;
// setting it to the state it already has runs nothing.
#pragma once

#include "ports/message_boxes.h"
#include "main_rules/form1_model.h"
#include "settings/key_writer.h"

namespace tarvik {

enum class OptionBox { Check1, Check2, Check3, Check4, Check5, Check6 };

class WatchOptionRules {
 public:
  WatchOptionRules(Form1Model& form, MessageBoxes& boxes, KeyWriter write, Text& maxResetMode)
      : form_(form), boxes_(boxes), write_(std::move(write)), maxResetMode_(maxResetMode) {}

  // A change of a box's state, by the user or by the program. `byUser` is true only for the
  // user's own click; the screen-saver corner's explanation shows only then, so that start-up,
  // which restores the box from the profile, never shows it.
  void Set(OptionBox box, bool checked, bool byUser = false);

  void ClickICONST();
  void ClickMAXRESET();

 private:
  ControlState& StateOf(OptionBox box);
  void RunRule(OptionBox box, bool byUser);

  Form1Model& form_;
  MessageBoxes& boxes_;
  KeyWriter write_;
  Text& maxResetMode_;
};

}  // namespace tarvik
