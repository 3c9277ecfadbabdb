// A short message shown by the desktop on its own (a notification bubble), for what the program
// would otherwise show in another program's window.
#pragma once

#include "core/text.h"

namespace tarvik {

class DesktopNotifier {
 public:
  virtual ~DesktopNotifier() = default;
  // Shows `body` under the program's name and returns at once; nothing is reported when the
  // desktop shows no notifications.
  virtual void Notify(const Text& body) = 0;
};

}  // namespace tarvik
