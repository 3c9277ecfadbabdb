// The rules of the font dialog: the list of faces it offers, its size box and what OK stores.
#pragma once

#include <vector>

#include "core/text.h"
#include "platform/message_boxes.h"
#include "ui/dialogs/rules/number_box.h"
#include "settings/key_writer.h"

namespace tarvik {

inline constexpr int kFontSizeMin = 8;
inline constexpr int kFontSizeMax = 12;

struct FaceList {
  std::vector<Text> names;
  int selected = -1;  // the row of the program's face, -1 when it is not listed
};

// The screen fonts in the platform's order, each once: a leading "@" (a vertical-writing
// variant) is dropped, and a name that occurs anywhere in the names listed before it, joined
// without separators, is left out. An empty name is left out too.
FaceList BuildFaceList(const std::vector<Text>& screenFonts, const Text& programFace);

// The size box: every change leaves a number from 8 to 12 in it, and the scroll bar follows.
NumberBox FontSizeBox();

// The FONTSET value: the size as two digits with a leading zero, then the face.
Text FontSetValue(int size, const Text& face);

// OK: takes the size in the box (rounded) and the selected face (empty when none) as the program
// font, stores it and says that it takes effect from the next start (only when it was stored).
void ConfirmFont(const Text& sizeText, const Text& selectedFace, Text& formFontName, int& formFontSize,
                 const KeyWriter& write, MessageBoxes& boxes);

}  // namespace tarvik
