// Playing a sound file (the hourly chime).
#pragma once

#include <string>

namespace tarvik {

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // Starts playing the WAV file at `path` and returns at once; a sound still playing stops.
  // Nothing happens, and nothing is reported, when no sound can be played.
  virtual void PlayAsync(const std::string& path) = 0;
};

}  // namespace tarvik
