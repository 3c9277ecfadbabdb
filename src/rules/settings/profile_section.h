// Reading and writing the program's profile section "Tarvik" the one way the program does it:
// every read asks with an empty default, so an absent key and an empty value are the same, and
// reads the value whole, so a long set name comes back as it was stored.
#pragma once

#include <cstdint>

#include "core/text.h"
#include "settings/profile_keys.h"
#include "settings/profile_store.h"

namespace tarvik {

struct FlagValue {
  Text text;  // as read: the empty text when absent
  bool on = false;  // the key's test applied to the text, letter case included
};

// HideIco as start-up turns it into `HideIconMode` and the check mark of HICON. Only "ON" hides
// the minimised main window; absent, empty or odd values read as "OFF", so mark and behaviour
// agree from the first start.
struct HideIconSetting {
  Text hideIconMode;  // "ON" or "OFF"
  bool checkMark = false;
};

class ProfileSection {
 public:
  explicit ProfileSection(ProfileStore& store);

  // The value as read: UTF-8, whole.
  std::string ReadValue(std::string_view key);

  FlagValue ReadFlag(const FlagKey& key);
  // The number the value begins with, rounded half to even into 32 bits; 0 when none.
  std::int32_t ReadNumber(const NumberKey& key);
  Text ReadText(const TextKey& key);
  // 1 to 9; any value but a single digit "1" to "9" reads as 1.
  int ReadSetNumber(const SetNumberKey& key = profile_key::File_No);

  // SetTime as the start delay: clamped to 0..60.
  std::int32_t ReadDelaySeconds();
  // WinLeft or Win_Top as a cascade offset: clamped to 0..1000, the range the offsets have.
  std::int32_t ReadOffset(const NumberKey& key);
  HideIconSetting ReadHideIcon();

  // Writers return false when the value was not stored; the program goes on either way.
  bool WriteValue(std::string_view key, std::string_view utf8);
  bool WriteFlag(const FlagKey& key, bool on);
  // A number box's text, stored as typed (the dialogs store "2.5" or letters unchanged).
  bool WriteNumberText(const NumberKey& key, const Text& typed);
  bool WriteText(const TextKey& key, const Text& value);
  bool WriteSetNumber(int setNumber, const SetNumberKey& key = profile_key::File_No);

 private:
  ProfileStore& store_;
};

}  // namespace tarvik
