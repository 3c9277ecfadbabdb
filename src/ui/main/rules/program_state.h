// Program-wide values of the main window that live as long as the process.
#pragma once

#include <array>
#include <string>

#include "core/texts.h"
#include "resources/texts.h"

namespace tarvik {

struct ProgramState {
  int InitialHeight = 0;  // twips
  Text CommandLine;       // lower-cased, trimmed
  Text TrayMode;
  Text HideIconMode;
  Text ChimeMode;
  Text MaxResetMode;
  Text BesideRight;
  Text BesideBelow;
  Text ListChanged;
  Text MainWindowTag;
  std::string WindowsDir;  // ends in "/"
  Text FormFontName;
  int FormFontSize = 0;
  int ScreenWidth = 0;  // pixels
  int ScreenHeight = 0;
  int DelaySeconds = 0;
  int OffsetLeft = 0;
  int OffsetTop = 0;
  bool QuickMove = false;  // profile key QuickMove is "ON"
  std::array<Text, 10> SetNames;  // 1..9
};

// "設定  n　に変更": the name of set n wherever no name is stored.
inline Text DefaultSetName(int n) {
  return texts::kDefaultSetNameBefore + Text(1, static_cast<char32_t>(U'0' + n)) + texts::kDefaultSetNameAfter;
}

}  // namespace tarvik
