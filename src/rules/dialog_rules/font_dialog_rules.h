// The rules of the font dialog: the list of faces it offers, its size box and what OK stores.
#pragma once

#include <vector>

#include "core/text.h"
#include "ports/message_boxes.h"
#include "dialog_rules/number_box.h"
#include "settings/key_writer.h"

namespace tarvik {

inline constexpr int kFontSizeMin = 8;
inline constexpr int kFontSizeMax = 12;

// A font family the screen offers: the name the list shows, and every name the family goes by
// (in other languages, say); the first of them is what the program font stores.
struct ScreenFace {
  // A face of one name.
  ScreenFace(Text name) : shown(name), names{std::move(name)} {}  // NOLINT(google-explicit-constructor)
  ScreenFace(const char32_t* name) : ScreenFace(Text(name)) {}     // NOLINT(google-explicit-constructor)
  ScreenFace(Text shownName, std::vector<Text> allNames) : shown(std::move(shownName)), names(std::move(allNames)) {}
  Text shown;
  std::vector<Text> names;
};

struct FaceList {
  std::vector<Text> names;   // the rows, as shown
  std::vector<Text> stored;  // for each row, the name the program font stores for it
  int selected = -1;         // the row of the program's face, -1 when it is not listed
};

// The screen fonts in the platform's order, each once: a leading "@" (a vertical-writing
// variant) is dropped, and a name that occurs anywhere in the names listed before it, joined
// without separators, is left out. An empty name is left out too. The program's face is the row
// of the family that goes by its name, in whichever language it was stored.
FaceList BuildFaceList(const std::vector<ScreenFace>& screenFonts, const Text& programFace);

// The face OK takes: the program's face as it is when the row chosen is its own or no row is
// chosen (-1), so that a change of the size alone keeps the face; else the chosen row's name.
Text ChosenFace(const FaceList& list, int row, const Text& programFace);

// The size box: every change leaves a number from 8 to 12 in it, and the scroll bar follows.
NumberBox FontSizeBox();

// The FONTSET value: the size as two digits with a leading zero, then the face.
Text FontSetValue(int size, const Text& face);

// OK: takes the size in the box (rounded) and the selected face (empty when none) as the program
// font, stores it and says that it takes effect from the next start (only when it was stored).
void ConfirmFont(const Text& sizeText, const Text& selectedFace, Text& formFontName, int& formFontSize,
                 const KeyWriter& write, MessageBoxes& boxes);

}  // namespace tarvik
