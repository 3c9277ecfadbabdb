// The screen-saver corner: with the cursor on the bottom-left pixel of the screen and no screen
// saver running, the screen saver named in SYSTEM.INI is started.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ports/files.h"
#include "ports/window_system.h"
#include "ports/program_starter.h"
#include "settings/ini_file_cache.h"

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
        starter_(starter),
        systemIni_(files, std::move(windowsDir) + "SYSTEM.INI"),
        lastPixelRow_(std::move(lastPixelRow)) {}

  // The first step of a watch cycle while Check6 is ticked. A start holds further starts back
  // until the started program has ended and, besides, the cursor has left the corner or a
  // running screen saver was seen and has ended: a locker that runs until it is unlocked, or
  // forks its lock and exits at once, is started once however long the cursor rests there.
  // When nothing could be started, the next cycle tries again. SYSTEM.INI is read again only
  // when it changed.
  void Step();
  const IniFileCache& SystemIni() const { return systemIni_; }

 private:
  WindowSystem& windows_;
  ProgramStarter& starter_;
  IniFileCache systemIni_;
  std::optional<std::string> command_;  // SCRNSAVE.EXE as last looked up
  std::uint64_t commandGeneration_ = 0;
  std::function<std::int32_t()> lastPixelRow_;
  // The program of the last start while it holds the next one back, and whether a running
  // screen saver was seen since that start.
  std::unique_ptr<StartedProgram> started_;
  bool saverSeen_ = false;
};

}  // namespace tarvik
