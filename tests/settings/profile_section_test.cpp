/*
 * Checks how the stored text of the [Tarvik] section becomes flags, numbers, set numbers and
 * texts, and how these are written back. Each table row writes a fresh WIN.INI and reads it
 * through the section object, which sits on a profile store over real files. The last test covers
 * the desktop's icon title font, where the profile is asked first and the desktop fills the gaps.
 */
#include "settings/profile_section.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/posix/posix_files.h"
#include "settings/desktop_font.h"
#include "settings/ini_profile_store.h"
#include "settings/temp_dir.h"

namespace tarvik {
namespace {

using testing::TempDir;

// The program's section over a real WIN.INI in a temporary directory.
class ProfileSectionTest : public ::testing::Test {
 protected:
  // Writes a [Tarvik] section holding `lines` (each "key=value").
  void Holds(const std::string& lines) { dir.Write("WIN.INI", "[Other]\nAllTime=ON\n[Tarvik]\n" + lines); }

  // Each member is built from those before it, so their order must stay.
  TempDir dir;
  PosixFiles files;
  IniProfileStore store{files, dir.Path() + "WIN.INI"};
  ProfileSection profile{store};
};

TEST_F(ProfileSectionTest, FlagsCompareExactlyWithTheirKeysTest) {
  struct Case {
    const char* stored;  // nullptr: key absent
    bool mainWinOn, allTimeOn;
  } cases[] = {
      {nullptr, true, false}, {"", true, false},     {"ON", true, true},  {"OFF", false, false},
      {"off", true, false},   {"on", true, false},   {" ON ", true, true},  // blanks are not part of a value
      {"ONE", true, false},   {"OFF x", true, false},
  };
  // The two keys lean opposite ways: MainWin is on unless the text is exactly OFF, AllTime is off
  // unless it is exactly ON. So "on" leaves MainWin on and AllTime off.
  for (const auto& c : cases) {
    // For the absent row the section stays empty, while [Other] still holds AllTime=ON; the
    // expected false shows that it is not picked up from there.
    Holds(c.stored ? std::string("MainWin=") + c.stored + "\nAllTime=" + c.stored + "\n" : "");
    const FlagValue mainWin = profile.ReadFlag(profile_key::MainWin);
    const FlagValue allTime = profile.ReadFlag(profile_key::AllTime);
    const std::string shown = c.stored ? c.stored : "<absent>";
    EXPECT_EQ(mainWin.on, c.mainWinOn) << shown;
    EXPECT_EQ(allTime.on, c.allTimeOn) << shown;
    EXPECT_EQ(allTime.text, text::Trim(text::FromUtf8(c.stored ? c.stored : ""))) << shown;  // text as read
  }
}

TEST_F(ProfileSectionTest, NumbersReadTheNumberTheTextBeginsWith) {
  struct Case {
    const char* stored;
    std::int32_t expected;
  } cases[] = {
      {"15abc", 15},  {"abc", 0},  {"", 0},     {"  42", 42},   {"2.5", 2},   {"3.5", 4},
      {"-2.5", -2},   {"-7x", -7}, {"1e3", 1},  {"99999999999", std::numeric_limits<std::int32_t>::max()},
      {"-99999999999", std::numeric_limits<std::int32_t>::min()},
  };
  // Reading stops at the first character that does not fit, so "1e3" gives 1. Halves go to the
  // even neighbour, 2.5 to 2 and 3.5 to 4, and numbers out of range stop at the limits of 32 bits.
  for (const auto& c : cases) {
    Holds(std::string("WinLeft=") + c.stored + "\n");
    EXPECT_EQ(profile.ReadNumber(profile_key::WinLeft), c.expected) << c.stored;
  }
  dir.Write("WIN.INI", "");
  EXPECT_EQ(profile.ReadNumber(profile_key::Win_Top), 0);
}

TEST_F(ProfileSectionTest, DelaySecondsStaysWithinZeroToSixty) {
  // Only the first element names std::pair; the list's type is deduced from it, and the bare
  // braces follow.
  for (const auto& [stored, expected] : {std::pair{"75", 60}, {"60", 60}, {"30", 30}, {"0", 0}, {"-3", 0}, {"", 0}}) {
    Holds(std::string("SetTime=") + stored + "\n");
    EXPECT_EQ(profile.ReadDelaySeconds(), expected) << stored;
  }
}

TEST_F(ProfileSectionTest, SetNumberOutsideOneToNineReadsOne) {
  // Here the whole trimmed text must be one ASCII digit from 1 to 9. "5x" gives 1, where
  // ReadNumber would give 5, and "10" falls back to 1 instead of being clamped to 9.
  for (const auto& [stored, expected] :
       {std::pair{"0", 1}, {"10", 1}, {"x", 1}, {"", 1}, {"5x", 1}, {"-3", 1}, {"１", 1}, {"9", 9}, {" 5 ", 5}}) {
    Holds(std::string("File_No=") + stored + "\n");
    EXPECT_EQ(profile.ReadSetNumber(), expected) << stored;
  }
  ASSERT_TRUE(profile.WriteSetNumber(3));
  EXPECT_EQ(profile.ReadSetNumber(), 3);
  EXPECT_FALSE(profile.WriteSetNumber(0));
  EXPECT_FALSE(profile.WriteSetNumber(10));
  // The two refused writes left the 3 in place.
  EXPECT_EQ(profile.ReadValue("File_No"), "3");
}

TEST_F(ProfileSectionTest, LongValuesAreStoredAndReadBackWhole) {
  // 300 characters exceed the 254 bytes that a plain profile read returns, so ReadText must not go
  // through that limit.
  const Text ascii(300, U'a');
  ASSERT_TRUE(profile.WriteText(profile_key::SetNameKey(3), ascii));
  EXPECT_NE(dir.Read("WIN.INI").find("STName3=" + std::string(300, 'a') + "\n"), std::string::npos);
  // The array counts from zero, so index 2 is the key of set 3.
  EXPECT_EQ(profile.ReadText(profile_key::STName[2]), ascii);

  const Text japanese(100, U'設');  // 300 bytes of UTF-8
  ASSERT_TRUE(profile.WriteText(profile_key::SetNameKey(4), japanese));
  EXPECT_EQ(profile.ReadText(profile_key::SetNameKey(4)), japanese);
  const Text face = U"12" + Text(120, U'ゴ');
  ASSERT_TRUE(profile.WriteText(profile_key::FontSet, face));
  EXPECT_EQ(profile.ReadText(profile_key::FontSet), face);
}

TEST_F(ProfileSectionTest, WritersSpellingsAreTheSameKeys) {
  Holds("HideIco=ON\nFontSet=09ＭＳ ゴシック\n");
  ASSERT_TRUE(profile.WriteFlag(profile_key::HIDEICO, false));
  ASSERT_TRUE(profile.WriteText(profile_key::FONTSET, U"10Sans"));
  // Both writes changed the existing lines and kept their spelling; a case-sensitive search would
  // have added a second line for each key.
  EXPECT_EQ(dir.Read("WIN.INI"), "[Other]\nAllTime=ON\n[Tarvik]\nHideIco=OFF\nFontSet=10Sans\n");
  EXPECT_EQ(profile.ReadText(profile_key::FontSet), U"10Sans");

  Holds("");
  ASSERT_TRUE(profile.WriteFlag(profile_key::HIDEICO, true));
  EXPECT_TRUE(profile.ReadFlag(profile_key::HideIco).on);
  ASSERT_TRUE(profile.WriteFlag(profile_key::HideIco, false));
  // Now the upper-case spelling came first, so it is the one that stays.
  EXPECT_EQ(dir.Read("WIN.INI"), "[Other]\nAllTime=ON\n[Tarvik]\nHIDEICO=OFF\n");
}

TEST_F(ProfileSectionTest, HideIconModeAndCheckMarkAgree) {
  struct Case {
    const char* stored;
    const char32_t* mode;
    bool checkMark;
  } cases[] = {
      {nullptr, U"OFF", false}, {"", U"OFF", false}, {"on", U"OFF", false}, {"yes", U"OFF", false},
      {"OFF", U"OFF", false},   {"ON", U"ON", true},
  };
  // Both results come from one stored text and must not disagree: only the exact "ON" sets the
  // mode and the check mark.
  for (const auto& c : cases) {
    Holds(c.stored ? std::string("HideIco=") + c.stored + "\n" : "");
    const HideIconSetting setting = profile.ReadHideIcon();
    EXPECT_EQ(setting.hideIconMode, c.mode) << (c.stored ? c.stored : "<absent>");
    EXPECT_EQ(setting.checkMark, c.checkMark) << (c.stored ? c.stored : "<absent>");
  }
}

TEST_F(ProfileSectionTest, FlagsAndNumberTextsAreWrittenAsTheDialogsAndMenusStoreThem) {
  ASSERT_TRUE(profile.WriteFlag(profile_key::MXReset, true));
  ASSERT_TRUE(profile.WriteFlag(profile_key::IcoMode, false));
  ASSERT_TRUE(profile.WriteNumberText(profile_key::SetTime, U"2.5"));
  ASSERT_TRUE(profile.WriteNumberText(profile_key::WinLeft, U"abc"));
  // The texts are stored as given, even "abc". Rounding and the fallback to 0 happen on reading,
  // so 2.5 stays in the file and reads as 2 seconds.
  EXPECT_EQ(dir.Read("WIN.INI"), "[Tarvik]\nMXReset=ON\nIcoMode=OFF\nSetTime=2.5\nWinLeft=abc\n");
  EXPECT_EQ(profile.ReadDelaySeconds(), 2);
  EXPECT_EQ(profile.ReadNumber(profile_key::WinLeft), 0);
}

TEST(ProfileKeys, SetNameKeysAreSTNameAndTheDigit) {
  for (int n = 1; n <= 9; ++n) EXPECT_EQ(profile_key::SetNameKey(n).name, "STName" + std::to_string(n));
}

TEST(DesktopFont, KeysTheProfileLacksAreAnsweredFromTheDesktop) {
  TempDir dir;
  PosixFiles files;
  IniProfileStore store(files, dir.Path() + "WIN.INI");
  const IconTitleFont desktop{U"Noto Sans", 10};

  // Reads anew on each call, so every check sees the file as last written.
  auto read = [&] { return ReadIconTitleFont(store, desktop); };
  EXPECT_EQ(read().faceName, U"Noto Sans");
  EXPECT_EQ(read().pointSize, 10);

  dir.Write("WIN.INI", "[Desktop]\nIconTitleFaceName=ＭＳ Ｐゴシック\nIconTitleSize=\n");
  EXPECT_EQ(read().faceName, U"ＭＳ Ｐゴシック");
  // Each key is answered on its own: the face comes from the profile, while the empty size counts
  // as lacking and comes from the desktop.
  EXPECT_EQ(read().pointSize, 10);

  dir.Write("WIN.INI", "[desktop]\niconTitleSize=8.5\n");
  EXPECT_EQ(read().faceName, U"Noto Sans");
  // 8.5 becomes 8, the even neighbour, as with the section's numbers.
  EXPECT_EQ(read().pointSize, 8);
}

}  // namespace
}  // namespace tarvik
