// One QApplication for a test executable, on the offscreen platform unless one is chosen.
#pragma once

#include <QApplication>

namespace tarvik::testing {

inline QApplication& TestApplication() {
  static QApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tarvik_ui_tests";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *app;
}

}  // namespace tarvik::testing
