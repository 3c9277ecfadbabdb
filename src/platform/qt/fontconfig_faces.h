// Faces as the desktop's font system (fontconfig) chooses them.
#pragma once

#include <string>
#include <vector>

namespace tarvik {

// The face that draws Japanese for the font family `family` (a family or an alias such as
// "Sans Serif"): the family itself when its face covers Japanese, otherwise the first face that
// does in the order fontconfig falls back for that family in Japanese (family and lang=ja). So
// one face draws every character of the program's texts, Latin and half-width katakana alike.
// `family` itself when no installed face covers Japanese.
std::string JapaneseFaceFor(const std::string& family);

// Whether any installed face covers Japanese. Without one every Japanese text of the program
// shows as empty boxes.
bool HasJapaneseFace();

// One installed font family, whatever number of foundries and files provide it.
struct FontFamilyNames {
  std::string shown;               // its Japanese name when it has one, else its first
  std::vector<std::string> names;  // every name it goes by, fontconfig's first one first
};
// The installed font families, each once, in the order of their shown names (UTF-8 bytes).
std::vector<FontFamilyNames> InstalledFontFamilies();

}  // namespace tarvik
