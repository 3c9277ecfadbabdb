// The face for Japanese, asked of the real font system with the fonts the test command installs
// (DejaVu, which has no Japanese, and IPAGothic, which has).
#include "platform/qt/fontconfig_faces.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tarvik {
namespace {

TEST(JapaneseFace, FamilyWithoutJapaneseGivesTheFaceFontconfigPicksForIt) {
  const struct {
    const char* family;
    const char* face;
  } cases[] = {
      {"DejaVu Sans", "IPAGothic"},  // no Japanese: the face the fallback order gives
      {"Sans Serif", "IPAGothic"},   // an alias
      {"IPAGothic", "IPAGothic"},    // covers Japanese: kept
      {"IPAPGothic", "IPAPGothic"},
  };
  for (const auto& c : cases) EXPECT_EQ(JapaneseFaceFor(c.family), c.face) << c.family;
}

// The installed families, each once: the URW fonts come from two foundries, IPAGothic has a
// Japanese name, DejaVu Sans styles that name subfamilies of their own.
TEST(InstalledFontFamilies, OneEntryPerFamilyShownByItsJapaneseName) {
  const std::vector<FontFamilyNames> families = InstalledFontFamilies();
  std::vector<std::string> shown;
  for (const auto& family : families) shown.push_back(family.shown);
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end()) << "a family listed twice";
  const auto find = [&](const std::string& name) {
    return std::find_if(families.begin(), families.end(), [&](const auto& f) { return f.shown == name; });
  };
  const auto ipa = find("IPAゴシック");
  ASSERT_NE(ipa, families.end());
  EXPECT_EQ(ipa->names, (std::vector<std::string>{"IPAGothic", "IPAゴシック"}));
  const auto dejavu = find("DejaVu Sans");
  ASSERT_NE(dejavu, families.end());
  EXPECT_EQ(dejavu->names.front(), "DejaVu Sans");
  EXPECT_EQ(find("DejaVu Sans Condensed"), families.end());
  for (const auto& name : shown) EXPECT_EQ(name.find(" ["), std::string::npos) << name;  // no foundry
}

}  // namespace
}  // namespace tarvik
