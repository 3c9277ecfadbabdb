/*
 * Turns the strings of one profile section into flags, numbers, texts and set numbers, and back.
 * The typed readers go through ReadValue and the typed writers through WriteValue, which settle
 * the section name. No value is kept here, so each read asks the store again.
 */
#include "settings/profile_section.h"

#include <algorithm>

#include "core/on_off.h"

namespace tarvik {

ProfileSection::ProfileSection(ProfileStore& store) : store_(store) {}

std::string ProfileSection::ReadValue(std::string_view key) {
  return store_.GetProfileString(kProfileSection, key, "", kWholeValue);
}

FlagValue ProfileSection::ReadFlag(const FlagKey& key) {
  FlagValue flag;
  flag.text = text::FromUtf8(ReadValue(key.name));
  flag.on = key.test == FlagTest::OnOnlyWhenOn ? IsOn(flag.text) : !IsOff(flag.text);
  return flag;
}

std::int32_t ProfileSection::ReadNumber(const NumberKey& key) {
  return text::RoundToInt32(text::ReadNumber(ReadValue(key.name)));
}

Text ProfileSection::ReadText(const TextKey& key) { return text::FromUtf8(ReadValue(key.name)); }

int ProfileSection::ReadSetNumber(const SetNumberKey& key) {
  const std::string value = ReadValue(key.name);
  // The whole value must be one digit: "10" and "03" give 1, as an absent key does.
  if (value.size() == 1 && value[0] >= '1' && value[0] <= '9') return value[0] - '0';
  return 1;
}

std::int32_t ProfileSection::ReadDelaySeconds() {
  // Rounding comes before the clamp: "2.5" gives 2, "90" gives 60.
  return std::clamp(ReadNumber(profile_key::SetTime), std::int32_t{0}, std::int32_t{60});
}

std::int32_t ProfileSection::ReadOffset(const NumberKey& key) {
  return std::clamp(ReadNumber(key), std::int32_t{0}, std::int32_t{1000});
}

HideIconSetting ProfileSection::ReadHideIcon() {
  const bool hide = ReadFlag(profile_key::HideIco).on;
  // Both fields come from the same read, so they cannot disagree.
  return {OnOff(hide), hide};
}

bool ProfileSection::WriteValue(std::string_view key, std::string_view utf8) {
  return store_.WriteProfileString(kProfileSection, key, utf8);
}

bool ProfileSection::WriteFlag(const FlagKey& key, bool on) { return WriteValue(key.name, on ? "ON" : "OFF"); }

bool ProfileSection::WriteNumberText(const NumberKey& key, const Text& typed) {
  return WriteValue(key.name, text::ToUtf8(typed));
}

bool ProfileSection::WriteText(const TextKey& key, const Text& value) {
  return WriteValue(key.name, text::ToUtf8(value));
}

bool ProfileSection::WriteSetNumber(int setNumber, const SetNumberKey& key) {
  // Keeps the digit arithmetic below within one character: 10 would be stored as ":".
  if (setNumber < 1 || setNumber > 9) return false;
  return WriteValue(key.name, std::string(1, static_cast<char>('0' + setNumber)));
}

}  // namespace tarvik
