// Sounds through libcanberra (PulseAudio or ALSA, whichever the desktop has).
#pragma once

#include "ports/sound_player.h"

struct ca_context;

namespace tarvik {

class CanberraSoundPlayer : public SoundPlayer {
 public:
  CanberraSoundPlayer() = default;
  CanberraSoundPlayer(const CanberraSoundPlayer&) = delete;
  CanberraSoundPlayer& operator=(const CanberraSoundPlayer&) = delete;
  ~CanberraSoundPlayer() override;

  void PlayAsync(const std::string& path) override;

 private:
  ca_context* context_ = nullptr;
  bool unavailable_ = false;
};

}  // namespace tarvik
