// The face for Japanese, asked of the real font system with the fonts the test command installs
// (DejaVu, which has no Japanese, and IPAGothic, which has).
#include "platform/fontconfig_faces.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tarvik
