// The test process's QApplication on the X display named by DISPLAY, laid out in X11 pixels as
// the program's own is. Made once the test's desktop is up; a process has one.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <string>

namespace tarvik::testing {

inline std::unique_ptr<QApplication> ApplicationOnX11(const char* name) {
  qputenv("QT_QPA_PLATFORM", "xcb");
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  // The toolkit keeps the arguments for the application's life.
  static std::string program;
  program = name;
  static int argc = 1;
  static char* argv[] = {program.data(), nullptr};
  return std::make_unique<QApplication>(argc, argv);
}

// The application for a whole test run, made after the environments registered before it (the
// desktop) are up and ended before they go.
class QtApplicationEnvironment : public ::testing::Environment {
 public:
  explicit QtApplicationEnvironment(const char* name) : name_(name) {}
  void SetUp() override { app = ApplicationOnX11(name_); }
  void TearDown() override { app.reset(); }

  static inline std::unique_ptr<QApplication> app;

 private:
  const char* name_;
};

}  // namespace tarvik::testing
