// Program texts (UTF-32) to and from Qt strings.
#pragma once

#include <QString>

#include "core/text.h"

namespace tarvik {

inline QString ToQString(const Text& text) {
  return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
}

inline Text FromQString(const QString& text) { return text.toStdU32String(); }

}  // namespace tarvik
