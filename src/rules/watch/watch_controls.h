// What the watch cycle reads from the main window and what it shows there. The main window
// implements this over its controls and program-wide values; the cycle takes the values it reads
// at once, as one snapshot, when it starts.
#pragma once

#include <array>
#include <cstdint>

#include "core/text.h"

namespace tarvik {

// The main window's values as the watch cycle reads them.
struct WatchSettings {
  std::array<bool, 7> checks{};  // Check1 to Check6 ticked, at [1] to [6]
  bool Checked(int number) const { return number >= 1 && number <= 6 && checks[static_cast<std::size_t>(number)]; }

  // Program-wide values.
  Text MaxResetMode;
  Text ListChanged;
  int DelaySeconds = 0;
  std::int32_t OffsetLeft = 0;
  std::int32_t OffsetTop = 0;
  Text BesideRight;
  Text BesideBelow;
  std::int32_t ScreenWidth = 0;
  std::int32_t ScreenHeight = 0;

  // The entry editor.
  bool Text1Enabled = false;
  bool List1RowSelected = false;
  bool Command5Enabled = false;
};

class WatchControls {
 public:
  virtual ~WatchControls() = default;

  // The values now.
  virtual WatchSettings Settings() const = 0;

  // The entry editor.
  virtual void SetCommand3Enabled(bool enabled) = 0;
  virtual void SetCommand4Enabled(bool enabled) = 0;
  virtual void SetCommand5Enabled(bool enabled) = 0;
  virtual void SetCommand5Caption(const Text& caption) = 0;

  // Class name and title of the window examined last.
  virtual void SetLabel6(const Text& className) = 0;
  virtual void SetLabel8(const Text& title) = 0;

  // Timer2: an interval above 0 starts it, or starts it again from zero when it was counting;
  // 0 stops it.
  virtual void SetTimer2Interval(int milliseconds) = 0;
};

}  // namespace tarvik
