// The keys of the program's profile section "Tarvik", in one place. Each key has the type of its
// value form, so that a key can only be read and written in its form.
#pragma once

#include <array>
#include <string_view>

namespace tarvik {

inline constexpr std::string_view kProfileSection = "Tarvik";

// Which exact text an ON/OFF flag is tested for, and so what an absent or odd value means.
enum class FlagTest {
  OnOnlyWhenOn,   // only "ON" is on; absent, empty, "on" and every other text are off
  OnUnlessOff,    // only "OFF" is off; absent, empty, "off" and every other text are on
};

struct FlagKey {
  std::string_view name;
  FlagTest test;
};

// A decimal number as typed in a dialog; read as the number the text begins with.
struct NumberKey {
  std::string_view name;
};

// A text used as it stands.
struct TextKey {
  std::string_view name;
};

// The number of the active settings set, "1" to "9".
struct SetNumberKey {
  std::string_view name;
};

namespace profile_key {

inline constexpr FlagKey MainWin{"MainWin", FlagTest::OnUnlessOff};  // tray icon shown
inline constexpr TextKey FontSet{"FontSet"};  // program font: two digits of size, then the face
inline constexpr TextKey FONTSET{"FONTSET"};  // FontSet as the font dialog spells it
inline constexpr FlagKey HideIco{"HideIco", FlagTest::OnOnlyWhenOn};  // hide while minimised
inline constexpr FlagKey HIDEICO{"HIDEICO", FlagTest::OnOnlyWhenOn};  // HideIco as its menu item spells it
inline constexpr SetNumberKey File_No{"File_No"};
inline constexpr NumberKey SetTime{"SetTime"};  // start delay in seconds
inline constexpr NumberKey WinLeft{"WinLeft"};  // cascade offset to the right, pixels
inline constexpr NumberKey Win_Top{"Win_Top"};  // cascade offset downward, pixels
inline constexpr FlagKey WinPosL{"WinPosL", FlagTest::OnOnlyWhenOn};  // next window beside the previous
inline constexpr FlagKey WinPosT{"WinPosT", FlagTest::OnOnlyWhenOn};  // next window below the previous
inline constexpr FlagKey AllTime{"AllTime", FlagTest::OnOnlyWhenOn};  // always watch
inline constexpr FlagKey SameWin{"SameWin", FlagTest::OnOnlyWhenOn};  // ignore the same application
inline constexpr FlagKey TimeLag{"TimeLag", FlagTest::OnOnlyWhenOn};  // delay before moving
inline constexpr FlagKey SCRkido{"SCRkido", FlagTest::OnOnlyWhenOn};  // screen-saver corner
inline constexpr FlagKey Only1st{"Only1st", FlagTest::OnOnlyWhenOn};  // first time only
inline constexpr FlagKey ICReset{"ICReset", FlagTest::OnOnlyWhenOn};  // move again after restore
inline constexpr FlagKey IcoMode{"IcoMode", FlagTest::OnOnlyWhenOn};  // iconise at start
inline constexpr FlagKey JihoMod{"JihoMod", FlagTest::OnOnlyWhenOn};  // hourly chime
inline constexpr FlagKey MXReset{"MXReset", FlagTest::OnOnlyWhenOn};  // undo maximise
// Quick placement: the watch cycle also runs at once when the foreground window, its title or its
// class name changes. Read at start-up; no menu item writes it.
inline constexpr FlagKey QuickMove{"QuickMove", FlagTest::OnOnlyWhenOn};
inline constexpr std::array<TextKey, 9> STName{{{"STName1"}, {"STName2"}, {"STName3"}, {"STName4"},
                                                 {"STName5"}, {"STName6"}, {"STName7"}, {"STName8"},
                                                 {"STName9"}}};

// The name key of settings set `setNumber` (1 to 9).
constexpr TextKey SetNameKey(int setNumber) { return STName.at(static_cast<std::size_t>(setNumber - 1)); }

}  // namespace profile_key

// Keys of WIN.INI [Desktop] that the program reads and never writes.
inline constexpr std::string_view kDesktopSection = "Desktop";
namespace desktop_key {
inline constexpr std::string_view IconTitleFaceName = "IconTitleFaceName";
inline constexpr std::string_view IconTitleSize = "IconTitleSize";
}  // namespace desktop_key

}  // namespace tarvik
