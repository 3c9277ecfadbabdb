// Program-wide values of the main window that live as long as the process.
#pragma once

#include <array>
#include <string>

#include "core/program_layout.h"
#include "core/text.h"
#include "resources/texts.h"
#include "settings/default_set_name.h"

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
  // ProgramDir: where the set files lie and where shipped files (documents, chime) are looked up.
  ProgramLayout Layout;
  Text FormFontName;
  int FormFontSize = 0;
  int ScreenWidth = 0;  // pixels
  int ScreenHeight = 0;
  int DelaySeconds = 0;
  int OffsetLeft = 0;
  int OffsetTop = 0;
  bool QuickMove = false;  // profile key QuickMove is "ON"
  std::array<Text, 10> SetNames;  // 1..9
  Text DocName;  // the document the viewer shows next
};


}  // namespace tarvik
