// The screen-saver corner: with the cursor on the bottom-left pixel of the screen and no screen
// saver running, the screen saver named in SYSTEM.INI is started.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/files.h"
#include "platform/program_starter.h"
#include "core/window_system.h"

namespace tarvik {

// The switch that starts a screen saver in full-screen mode, after a blank.
inline constexpr char kScreenSaverSwitch[] = " /S";
// A SYSTEM.INI value that contains it names no screen saver ("none").
inline constexpr char kNoScreenSaver[] = "なし";

class ScreenSaverCorner {
 public:
  // `windowsDir` ends in "/"; `lastPixelRow` gives the screen's last pixel row at the moment of use.
  ScreenSaverCorner(WindowSystem& windows, Files& files, ProgramStarter& starter, std::string windowsDir,
                    std::function<std::int32_t()> lastPixelRow)
      : windows_(windows),
        files_(files),
        starter_(starter),
        windowsDir_(std::move(windowsDir)),
        lastPixelRow_(std::move(lastPixelRow)) {}

  // The first step of a watch cycle while Check6 is ticked. It keeps no state: while the cursor
  // rests in the corner and no screen saver runs, every call starts it again.
  void Step();

 private:
  WindowSystem& windows_;
  Files& files_;
  ProgramStarter& starter_;
  std::string windowsDir_;
  std::function<std::int32_t()> lastPixelRow_;
};

}  // namespace tarvik
