/*
 * Lays the profile's icon-title values over a copy of the desktop's font, each field on its own,
 * so the face may come from one source and the size from the other.
 */
#include "settings/desktop_font.h"

#include "settings/profile_keys.h"

namespace tarvik {

IconTitleFont ReadIconTitleFont(ProfileStore& store, const IconTitleFont& desktop) {
  IconTitleFont font = desktop;
  const std::string face = store.GetProfileString(kDesktopSection, desktop_key::IconTitleFaceName, "", kProfileBufferSize);
  if (!face.empty()) font.faceName = text::FromUtf8(face);
  const std::string size = store.GetProfileString(kDesktopSection, desktop_key::IconTitleSize, "", kProfileBufferSize);
  if (!size.empty()) font.pointSize = text::RoundToInt32(text::ReadNumber(size));
  return font;
}

}  // namespace tarvik
