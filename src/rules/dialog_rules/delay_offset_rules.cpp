#include "dialog_rules/delay_offset_rules.h"

#include "core/on_off.h"
#include "resources/texts.h"
#include "settings/profile_keys.h"

namespace tarvik {

DelayDialogRules::DelayDialogRules(int delaySeconds)
    : text1_(kDelayMin, kDelayMax, NumberBox::Correction::OutOfRangeOnly, texts::kForm7Text1, 1) {
  text1_.SetText(NumberText(delaySeconds));
}

void DelayDialogRules::Set(int& delaySeconds, const KeyWriter& write) const {
  write(profile_key::SetTime, text::Trim(text1_.GetText()));
  delaySeconds = text::RoundToInt32(BoxValue(text1_.GetText()));
}

OffsetDialogRules::OffsetDialogRules(int offsetLeft, int offsetTop, const Text& besideRight,
                                     const Text& besideBelow)
    : text1_(kOffsetMin, kOffsetMax, NumberBox::Correction::OutOfRangeOnly, U"", 0),
      text2_(kOffsetMin, kOffsetMax, NumberBox::Correction::OutOfRangeOnly, U"", 0) {
  text1_.SetText(NumberText(offsetLeft));
  text2_.SetText(NumberText(offsetTop));
  SetCheck1(IsOn(besideRight));
  SetCheck2(IsOn(besideBelow));
}

void OffsetDialogRules::Set(const OffsetValues& values, const KeyWriter& write) const {
  write(profile_key::WinLeft, text::Trim(text1_.GetText()));
  write(profile_key::Win_Top, text::Trim(text2_.GetText()));
  values.offsetLeft = text::RoundToInt32(BoxValue(text1_.GetText()));
  values.offsetTop = text::RoundToInt32(BoxValue(text2_.GetText()));
  values.besideRight = OnOff(check1_);
  write(profile_key::WinPosL, values.besideRight);
  values.besideBelow = OnOff(check2_);
  write(profile_key::WinPosT, values.besideBelow);
}

}  // namespace tarvik
