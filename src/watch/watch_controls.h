// What the watch cycle reads from the main window and what it shows there. The main window
// implements this over its controls and program-wide values; every value is read at the moment
// the cycle needs it.
#pragma once

#include <cstdint>

#include "core/text.h"

namespace tarvik {

class WatchControls {
 public:
  virtual ~WatchControls() = default;

  // Check boxes Check1 to Check6, ticked or not.
  virtual bool CheckTicked(int number) const = 0;

  // Program-wide values.
  virtual Text MaxResetMode() const = 0;
  virtual Text ListChanged() const = 0;
  virtual int DelaySeconds() const = 0;
  virtual std::int32_t OffsetLeft() const = 0;
  virtual std::int32_t OffsetTop() const = 0;
  virtual Text BesideRight() const = 0;
  virtual Text BesideBelow() const = 0;
  virtual std::int32_t ScreenWidth() const = 0;
  virtual std::int32_t ScreenHeight() const = 0;

  // The entry editor.
  virtual bool Text1Enabled() const = 0;
  virtual bool List1RowSelected() const = 0;
  virtual bool Command5Enabled() const = 0;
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
