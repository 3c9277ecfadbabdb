#include "platform/canberra_sound_player.h"

#include <canberra.h>

#include <vector>

namespace tarvik {
namespace {
constexpr std::uint32_t kSoundId = 1;
}

// A context is kept until the process ends rather than destroyed: destroying it unloads its sound
// driver while the driver's playback thread may still be on its way out, and that thread then runs
// in unmapped code. The program has one player, so at most one context is kept.
CanberraSoundPlayer::~CanberraSoundPlayer() {
  static auto* const kept = new std::vector<ca_context*>;
  if (context_) kept->push_back(context_);
}

void CanberraSoundPlayer::PlayAsync(const std::string& path) {
  if (unavailable_) return;
  if (!context_) {
    // Created on the first sound: a program that never chimes never opens a sound device.
    if (ca_context_create(&context_) != CA_SUCCESS) {
      context_ = nullptr;
      unavailable_ = true;
      return;
    }
    ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "Tarvik32", nullptr);
  }
  ca_context_cancel(context_, kSoundId);
  ca_context_play(context_, kSoundId, CA_PROP_MEDIA_FILENAME, path.c_str(), CA_PROP_CANBERRA_CACHE_CONTROL, "never",
                  nullptr);
}

}  // namespace tarvik
