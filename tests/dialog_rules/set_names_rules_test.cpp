/*
 * Loads nine edit boxes from a name table, applies them, and checks that the boxes, table,
 * captions and profile keys all end up agreeing, with empty boxes replaced by default names.
 */
#include "dialog_rules/set_names_rules.h"

#include <gtest/gtest.h>

#include "fakes/recording_profile_store.h"
#include "settings/profile_section.h"
#include "settings/temp_dir.h"
#include "settings/default_set_name.h"

namespace tarvik {
namespace {

TEST(SetNames, EmptyBoxesGetDefaultNamesAndAllNineKeysAreWritten) {
  testing::TempDir dir;
  testing::RecordingProfileStore profile(dir.Path() + "WIN.INI");
  const KeyWriter write = [&](ProfileKeyName key, const Text& value) {
    return ProfileSection(profile).WriteValue(key.Name(), text::ToUtf8(value));
  };
  std::array<Text, 10> names{};
  // The table counts sets from 1 and the boxes from 0, so names[2] appears in boxes[1].
  names[2] = U" 会社 & 自宅 ";
  SetNameBoxes boxes = LoadSetNameBoxes(names);
  EXPECT_EQ(boxes[1], U" 会社 & 自宅 ");
  EXPECT_EQ(boxes[0], U"");
  const std::string longName(300, 'n');
  // ASCII only, so 300 bytes are also 300 characters in the caption check.
  boxes[8] = text::FromUtf8(longName);
  std::array<Text, 9> captions;
  ApplySetNames(boxes, names, write, [&](int n, const Text& name) { captions[static_cast<std::size_t>(n - 1)] = name; });

  // Loading left this box empty; applying writes the default back into it.
  EXPECT_EQ(boxes[0], U"設定  1\u3000に変更");
  EXPECT_EQ(names[1], DefaultSetName(1));
  EXPECT_EQ(names[2], U" 会社 & 自宅 ");  // not trimmed
  EXPECT_EQ(captions[1], U" 会社 & 自宅 ");
  EXPECT_EQ(captions[7], DefaultSetName(8));
  EXPECT_EQ(captions[8].size(), 300u);
  ASSERT_EQ(profile.writes.size(), 9u);
  EXPECT_EQ(profile.writes[0], "STName1=" + text::ToUtf8(DefaultSetName(1)));
  EXPECT_EQ(profile.writes[8], "STName9=" + longName);
  // Stored whole, and read back whole at the next start.
  EXPECT_EQ(profile.Get("STName2"), "会社 & 自宅");
  EXPECT_EQ(ProfileSection(profile).ReadText(profile_key::SetNameKey(9)), text::FromUtf8(longName));
}

}  // namespace
}  // namespace tarvik
