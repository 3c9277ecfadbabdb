#include "platform/sound/canberra_sound_player.h"

#include <canberra.h>
#include <dlfcn.h>

#include <cstdint>
#include <vector>

namespace tarvik {
namespace {
constexpr std::uint32_t kSoundId = 1;

// libcanberra's calls the player makes.
struct Canberra {
  decltype(&ca_context_create) create = nullptr;
  decltype(&ca_context_change_props) changeProps = nullptr;
  decltype(&ca_context_cancel) cancel = nullptr;
  decltype(&ca_context_play) play = nullptr;
};

// The library is opened on the first sound, and never closed: a program that never chimes never
// maps it, nor the decoders and sound libraries it brings along. nullptr when it is not there.
const Canberra* OpenCanberra() {
  static const Canberra* const opened = []() -> const Canberra* {
    void* library = ::dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    static Canberra calls;
    calls.create = reinterpret_cast<decltype(&ca_context_create)>(::dlsym(library, "ca_context_create"));
    calls.changeProps = reinterpret_cast<decltype(&ca_context_change_props)>(::dlsym(library, "ca_context_change_props"));
    calls.cancel = reinterpret_cast<decltype(&ca_context_cancel)>(::dlsym(library, "ca_context_cancel"));
    calls.play = reinterpret_cast<decltype(&ca_context_play)>(::dlsym(library, "ca_context_play"));
    if (!calls.create || !calls.changeProps || !calls.cancel || !calls.play) return nullptr;
    return &calls;
  }();
  return opened;
}

}  // namespace

// A context is kept until the process ends rather than destroyed: destroying it unloads its sound
// driver while the driver's playback thread may still be on its way out, and that thread then runs
// in unmapped code. The program has one player, so at most one context is kept.
CanberraSoundPlayer::~CanberraSoundPlayer() {
  static auto* const kept = new std::vector<ca_context*>;
  if (context_) kept->push_back(context_);
}

void CanberraSoundPlayer::PlayAsync(const std::string& path) {
  if (unavailable_) return;
  const Canberra* canberra = OpenCanberra();
  if (!context_) {
    // Created on the first sound: a program that never chimes never opens a sound device.
    if (canberra == nullptr || canberra->create(&context_) != CA_SUCCESS) {
      context_ = nullptr;
      unavailable_ = true;
      return;
    }
    canberra->changeProps(context_, CA_PROP_APPLICATION_NAME, "Tarvik32", nullptr);
  }
  canberra->cancel(context_, kSoundId);
  canberra->play(context_, kSoundId, CA_PROP_MEDIA_FILENAME, path.c_str(), CA_PROP_CANBERRA_CACHE_CONTROL, "never",
                 nullptr);
}

}  // namespace tarvik
