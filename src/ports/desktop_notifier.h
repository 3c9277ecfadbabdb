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
  // As Notify, for the last word of a program that ends: returns once the desktop has the
  // message (or a short while has gone by).
  virtual void NotifyAndWait(const Text& body) { Notify(body); }
};

}  // namespace tarvik
