#include "dialog_rules/font_dialog_rules.h"

#include <algorithm>

#include "resources/texts.h"
#include "settings/profile_keys.h"

namespace tarvik {

namespace {

Text WithoutVerticalMark(Text name) {
  if (!name.empty() && name.front() == U'@') name.erase(0, 1);
  return name;
}

}  // namespace

FaceList BuildFaceList(const std::vector<ScreenFace>& screenFonts, const Text& programFace) {
  FaceList list;
  Text joined;
  for (const ScreenFace& face : screenFonts) {
    Text name = WithoutVerticalMark(face.shown);
    if (name.empty() || text::Contains(joined, name)) continue;
    const bool isProgramFace =
        name == programFace || std::any_of(face.names.begin(), face.names.end(), [&](const Text& other) {
          return WithoutVerticalMark(other) == programFace;
        });
    if (list.selected < 0 && isProgramFace) list.selected = static_cast<int>(list.names.size());
    joined += name;
    list.stored.push_back(face.names.empty() ? name : WithoutVerticalMark(face.names.front()));
    list.names.push_back(std::move(name));
  }
  return list;
}

Text ChosenFace(const FaceList& list, int row, const Text& programFace) {
  if (row < 0 || row == list.selected || static_cast<std::size_t>(row) >= list.stored.size()) return programFace;
  return list.stored[static_cast<std::size_t>(row)];
}

NumberBox FontSizeBox() { return NumberBox(kFontSizeMin, kFontSizeMax, NumberBox::Correction::Always, U"9", 9); }

Text FontSetValue(int size, const Text& face) {
  const Text digits = NumberText(size);
  return (digits.size() < 2 ? U"0" + digits : digits) + face;
}

void ConfirmFont(const Text& sizeText, const Text& selectedFace, Text& formFontName, int& formFontSize,
                 const KeyWriter& write, MessageBoxes& boxes) {
  formFontSize = text::RoundToInt32(BoxValue(sizeText));
  formFontName = selectedFace;
  if (!write(profile_key::FONTSET, FontSetValue(formFontSize, formFontName))) return;
  boxes.Show(texts::kFontTakesEffectNextStart, texts::kFontTakesEffectNextStartTitle, MessageStyle::Exclamation);
}

}  // namespace tarvik
