/*
 * Asks fontconfig three things: which face draws Japanese for a family, whether there is such a
 * face, and which families are installed. Each function builds a pattern, gets a font set for it
 * and copies out what it needs as std::string. The strings fontconfig hands back belong to the
 * font set, so the copies must be made before the set is destroyed.
 */
#include "platform/qt/fontconfig_faces.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>

namespace tarvik {

std::string JapaneseFaceFor(const std::string& family) {
  static const FcChar8 kJapanese[] = "ja";
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return family;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddString(pattern, FC_LANG, kJapanese);
  // Both substitutions must come before the sort: this one applies the configured aliases, so that
  // a name such as "monospace" leads to real families, and the next fills in the defaults that
  // matching relies on.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // FcFalse keeps the whole list, closest match first, instead of dropping fonts that add no new
  // characters.
  FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  std::string face = family;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcLangSet* languages = nullptr;
    FcChar8* name = nullptr;
    if (FcPatternGetLangSet(fonts->fonts[i], FC_LANG, 0, &languages) != FcResultMatch) continue;
    // Asking for "ja" only ranks the fonts; those without it are still in the list, so each one's
    // language set is checked.
    if (FcLangSetHasLang(languages, kJapanese) != FcLangEqual) continue;
    if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch) continue;
    face = reinterpret_cast<const char*>(name);
    break;
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcPatternDestroy(pattern);
  return face;
}

bool HasJapaneseFace() {
  FcPattern* japanese = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja"));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = japanese && objects ? FcFontList(nullptr, japanese, objects) : nullptr;
  const bool found = fonts && fonts->nfont > 0;
  if (fonts) FcFontSetDestroy(fonts);
  if (objects) FcObjectSetDestroy(objects);
  if (japanese) FcPatternDestroy(japanese);
  return found;
}

std::vector<FontFamilyNames> InstalledFontFamilies() {
  FcPattern* all = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, nullptr);
  FcFontSet* fonts = all && objects ? FcFontList(nullptr, all, objects) : nullptr;
  // By the family's first name: the fonts of one family from other foundries or files, and its
  // styles that name a subfamily of their own after it, are one family.
  std::map<std::string, FontFamilyNames> families;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcChar8* first = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &first) != FcResultMatch) continue;
    // Creates the entry at the first font of a family and finds the same one again for its later
    // fonts.
    FontFamilyNames& family = families[reinterpret_cast<const char*>(first)];
    FcChar8* name = nullptr;
    for (int k = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &name) == FcResultMatch; ++k) {
      const std::string text = reinterpret_cast<const char*>(name);
      if (std::find(family.names.begin(), family.names.end(), text) == family.names.end()) family.names.push_back(text);
      FcChar8* language = nullptr;
      // The language at index k belongs to the family name at index k. A font named "IPAGothic"
      // (en) and "IPAゴシック" (ja) is filed under the first name and shown by the second. The first
      // Japanese name found stays.
      if (FcPatternGetString(fonts->fonts[i], FC_FAMILYLANG, k, &language) == FcResultMatch &&
          std::string_view(reinterpret_cast<const char*>(language)) == "ja" && family.shown.empty()) {
        family.shown = text;
      }
    }
  }
  if (fonts) FcFontSetDestroy(fonts);
  if (objects) FcObjectSetDestroy(objects);
  if (all) FcPatternDestroy(all);
  std::vector<FontFamilyNames> list;
  for (auto& [first, family] : families) {
    if (family.shown.empty()) family.shown = first;
    list.push_back(std::move(family));
  }
  // The map is ordered by first names, which can differ from the shown ones.
  std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.shown < b.shown; });
  return list;
}

}  // namespace tarvik
