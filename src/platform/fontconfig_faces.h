// Faces as the desktop's font system (fontconfig) chooses them.
#pragma once

#include <string>

namespace tarvik {

// The face that draws Japanese for the font family `family` (a family or an alias such as
// "Sans Serif"): the family itself when its face covers Japanese, otherwise the first face that
// does in the order fontconfig falls back for that family in Japanese (family and lang=ja). So
// one face draws every character of the program's texts, Latin and half-width katakana alike.
// `family` itself when no installed face covers Japanese.
std::string JapaneseFaceFor(const std::string& family);

}  // namespace tarvik
