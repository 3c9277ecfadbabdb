/*
 * Applies a change of a watch option: Set stores the new state in the form model, then RunRule
 * writes the profile key and changes dependent boxes, again through Set. Check2 and Check5 exclude
 * each other, and Check1 stays on only with Check5. The chain ends because Set returns at once
 * when the state already matches.
 */
#include "main_rules/watch_option_rules.h"

#include "resources/texts.h"

namespace tarvik {

ControlState& WatchOptionRules::StateOf(OptionBox box) {
  switch (box) {
    case OptionBox::Check1: return form_.check1;
    case OptionBox::Check2: return form_.check2;
    case OptionBox::Check3: return form_.check3;
    case OptionBox::Check4: return form_.check4;
    case OptionBox::Check5: return form_.check5;
    case OptionBox::Check6: break;
  }
  return form_.check6;
}

void WatchOptionRules::Set(OptionBox box, bool checked, bool byUser) {
  ControlState& state = StateOf(box);
  if (state.checked == checked) return;
  state.checked = checked;
  RunRule(box, byUser);
}

void WatchOptionRules::RunRule(OptionBox box, bool byUser) {
  const bool checked = StateOf(box).checked;
  switch (box) {
    case OptionBox::Check1:
      if (checked && !form_.check5.checked) {
        boxes_.Show(texts::kCheck1NeedsCheck5, texts::kCheck1NeedsCheck5Title, MessageStyle::Exclamation);
        // The nested call writes ICReset as off; returning afterwards keeps this outer call, whose
        // `checked` is still true, from writing it on again.
        Set(OptionBox::Check1, false);
        return;
      }
      write_(profile_key::ICReset, OnOff(checked));
      return;
    case OptionBox::Check2:
      if (checked && form_.check5.checked) {
        // With Check5 and Check1 both on, this also turns Check1 off, disables it and writes both
        // their keys off, before the message appears and AllTime is written on.
        Set(OptionBox::Check5, false);
        boxes_.Show(texts::kCheck2ClearsCheck5, texts::kCheck2ClearsCheck5Title, MessageStyle::Exclamation);
      }
      write_(profile_key::AllTime, OnOff(checked));
      return;
    case OptionBox::Check3:
      write_(profile_key::SameWin, OnOff(checked));
      return;
    case OptionBox::Check4:
      write_(profile_key::TimeLag, OnOff(checked));
      return;
    case OptionBox::Check5:
      if (checked) {
        form_.check1.enabled = true;
        if (form_.check2.checked) {
          Set(OptionBox::Check2, false);
          boxes_.Show(texts::kCheck5ClearsCheck2, texts::kCheck5ClearsCheck2Title, MessageStyle::Exclamation);
        }
        write_(profile_key::Only1st, kOn);
      } else {
        Set(OptionBox::Check1, false);
        form_.check1.enabled = false;
        write_(profile_key::Only1st, kOff);
      }
      return;
    case OptionBox::Check6:
      write_(profile_key::SCRkido, OnOff(checked));
      if (checked && byUser) {
        boxes_.Show(texts::kCheck6Explanation, texts::kCheck6ExplanationTitle, MessageStyle::Exclamation);
      }
      return;
  }
}

void WatchOptionRules::ClickICONST() {
  form_.ICONST.checked = !form_.ICONST.checked;
  write_(profile_key::IcoMode, OnOff(form_.ICONST.checked));
}

void WatchOptionRules::ClickMAXRESET() {
  form_.MAXRESET.checked = !form_.MAXRESET.checked;
  const Text value = OnOff(form_.MAXRESET.checked);
  write_(profile_key::MXReset, value);
  // Keeps the value held outside this class equal to the profile key in this run, not only after
  // ReadOptions reads MXReset at the next start.
  maxResetMode_ = value;
}

}  // namespace tarvik
