#include "extras/screen_saver_corner.h"

#include "settings/ini_profile_store.h"
#include "settings/profile_store.h"

namespace tarvik {

void ScreenSaverCorner::Step() {
  const Point cursor = windows_.GetCursorPos();
  const bool saverRunning = windows_.IsScreenSaverRunning();
  if (saverRunning || cursor.x != 0 || cursor.y != lastPixelRow_()) return;
  // A default of one blank reads back as empty: the reader drops trailing blanks.
  const std::string command = GetPrivateProfileString(systemIni_, "boot", "SCRNSAVE.EXE", " ", kProfileBufferSize);
  if (command.empty() || command.find(kNoScreenSaver) != std::string::npos) return;
  starter_.Start(command + kScreenSaverSwitch);
}

}  // namespace tarvik
