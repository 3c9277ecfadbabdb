/*
 * Prepares the faces and the size box for the font dialog, then turns the confirmed choice into
 * one stored value.
 */
#include "ui/dialogs/rules/font_dialog_rules.h"

#include "resources/texts.h"
#include "settings/profile_keys.h"

namespace tarvik {

FaceList BuildFaceList(const std::vector<Text>& screenFonts, const Text& programFace) {
  FaceList list;
  Text joined;
  for (Text name : screenFonts) {
    if (!name.empty() && name.front() == U'@') name.erase(0, 1);
    // The order of the fonts matters: "Arial Black" first drops a later "Arial", while "Arial"
    // first keeps both.
    if (name.empty() || text::Contains(joined, name)) continue;
    // Taken before the name is appended, so the current count is the row it is about to get.
    if (list.selected < 0 && name == programFace) list.selected = static_cast<int>(list.names.size());
    joined += name;
    list.names.push_back(std::move(name));
  }
  return list;
}

// Text and scroll position must start equal, since the constructor runs no change rule.
NumberBox FontSizeBox() { return NumberBox(kFontSizeMin, kFontSizeMax, NumberBox::Correction::Always, U"9", 9); }

Text FontSetValue(int size, const Text& face) {
  const Text digits = NumberText(size);
  return (digits.size() < 2 ? U"0" + digits : digits) + face;
}

void ConfirmFont(const Text& sizeText, const Text& selectedFace, Text& formFontName, int& formFontSize,
                 const KeyWriter& write, MessageBoxes& boxes) {
  formFontSize = text::RoundToInt32(BoxValue(sizeText));
  formFontName = selectedFace;
  // The form's font is already replaced here, so it keeps the new choice even when the write
  // returns false.
  if (!write(profile_key::FONTSET, FontSetValue(formFontSize, formFontName))) return;
  boxes.Show(texts::kFontTakesEffectNextStart, texts::kFontTakesEffectNextStartTitle, MessageStyle::Exclamation);
}

}  // namespace tarvik
