#include "extras/screen_saver_corner.h"

#include "settings/ini_profile_store.h"
#include "settings/profile_store.h"

namespace tarvik {

void ScreenSaverCorner::Step() {
  const std::optional<Point> cursor = windows_.GetCursorPos();
  const bool saverRunning = windows_.IsScreenSaverRunning();
  // An unknown pointer is in no corner.
  const bool inCorner = cursor && cursor->x == 0 && cursor->y == lastPixelRow_();
  if (started_) {
    if (saverRunning) saverSeen_ = true;
    if (!started_->Running() && (!inCorner || (saverSeen_ && !saverRunning))) {
      started_.reset();
      saverSeen_ = false;
    }
  }
  if (started_ || saverRunning || !inCorner) return;
  // A default of one blank reads back as empty: the reader drops trailing blanks.
  // The value is looked up again only when the file changed: a cycle costs the same whatever its size.
  systemIni_.Refresh();
  if (!command_ || commandGeneration_ != systemIni_.Generation()) {
    command_ = GetPrivateProfileString(systemIni_, "boot", "SCRNSAVE.EXE", " ", kProfileBufferSize);
    commandGeneration_ = systemIni_.Generation();
  }
  const std::string& command = *command_;
  if (command.empty() || command.find(kNoScreenSaver) != std::string::npos) return;
  started_ = starter_.Start(command + kScreenSaverSwitch);
}

}  // namespace tarvik
