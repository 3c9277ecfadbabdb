/*
 * Picks, from the fonts fontconfig ranks for a family, the first whose language set has Japanese,
 * and falls back to the given family name.
 */
#include "platform/fontconfig_faces.h"

#include <fontconfig/fontconfig.h>

namespace tarvik {

std::string JapaneseFaceFor(const std::string& family) {
  static const FcChar8 kJapanese[] = "ja";
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return family;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddString(pattern, FC_LANG, kJapanese);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // Untrimmed (FcFalse), so a Japanese font stays in the list even when fonts ranked before it
  // already cover its characters.
  FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  std::string face = family;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcLangSet* languages = nullptr;
    FcChar8* name = nullptr;
    if (FcPatternGetLangSet(fonts->fonts[i], FC_LANG, 0, &languages) != FcResultMatch) continue;
    if (FcLangSetHasLang(languages, kJapanese) != FcLangEqual) continue;
    if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch) continue;
    // The name belongs to the font set, so it is copied before the set is destroyed.
    face = reinterpret_cast<const char*>(name);
    break;
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcPatternDestroy(pattern);
  return face;
}

}  // namespace tarvik
