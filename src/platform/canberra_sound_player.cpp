#include "platform/canberra_sound_player.h"

#include <canberra.h>

namespace tarvik {
namespace {
constexpr std::uint32_t kSoundId = 1;
}

CanberraSoundPlayer::~CanberraSoundPlayer() {
  if (context_) ca_context_destroy(context_);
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
