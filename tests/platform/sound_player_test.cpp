#include "platform/sound/canberra_sound_player.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/child_process.h"
#include "support/wait.h"

namespace tarvik {
namespace {

using testing::TempDir;

// Half a second of a 440 Hz square wave, 8 kHz, 16-bit mono.
void WriteWav(const std::string& path) {
  const std::uint32_t rate = 8000;
  const std::uint32_t samples = rate / 2;
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + samples * 2);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(samples * 2);
  for (std::uint32_t i = 0; i < samples; ++i) u16((i / 9) % 2 ? 8000 : static_cast<std::uint16_t>(-8000));
}

// Whether the sound library is mapped into this process.
bool SoundLibraryMapped() {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find("libcanberra.so") != std::string::npos) return true;
  return false;
}
// PlayInChild's answer when the sound library was mapped before the first sound, or not after it.
constexpr long kMappedOutOfTurn = -2;

// Plays `wav` in a child process whose ALSA configuration is `alsaConfig` (no sound server), and
// returns how long PlayAsync took in ms, or -1 when the child failed. The output file, if the
// configuration writes one, is left for the caller.
long PlayInChild(const std::string& alsaConfig, const std::string& wav, const std::string& until) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::setenv("ALSA_CONFIG_PATH", alsaConfig.c_str(), 1);
    ::setenv("CANBERRA_DRIVER", "alsa", 1);
    const bool mappedBefore = SoundLibraryMapped();
    const auto start = std::chrono::steady_clock::now();
    long took = 0;
    {
      CanberraSoundPlayer player;
      player.PlayAsync(wav);
      took = static_cast<long>(
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
      // A program that never chimes keeps neither the library nor the decoders it brings along.
      if (mappedBefore || !SoundLibraryMapped()) took = kMappedOutOfTurn;
      if (!until.empty())
        testing::WaitUntil([&] { return std::filesystem::exists(until) && std::filesystem::file_size(until) > 4000; },
                           std::chrono::seconds(10));
    }
    [[maybe_unused]] auto n = ::write(pipeFds[1], &took, sizeof took);
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  long took = -1;
  if (::read(pipeFds[0], &took, sizeof took) != sizeof took) took = -1;
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took : -1;
}

TEST(CanberraSoundPlayer, PlaysWithoutWaitingAndStaysSilentWithoutADevice) {
  TempDir dir;
  const std::string wav = dir.path() + "/TK_ALARM.WAV";
  WriteWav(wav);
  const std::string captured = dir.path() + "/played.raw";
  const std::string toFile = dir.path() + "/to-file.conf";
  std::ofstream(toFile) << "pcm.!default { type file slave.pcm \"null\" file \"" << captured
                        << "\" format \"raw\" }\npcm.null { type null }\n";
  const long took = PlayInChild(toFile, wav, captured);
  ASSERT_NE(took, kMappedOutOfTurn) << "the sound library is to be mapped with the first sound, not before";
  ASSERT_GE(took, 0);
  EXPECT_LT(took, 400) << "the call waited for the sound";
  ASSERT_TRUE(std::filesystem::exists(captured)) << "nothing was played";
  EXPECT_GT(std::filesystem::file_size(captured), 4000u);

  const std::string noDevice = dir.path() + "/none.conf";
  std::ofstream(noDevice) << "pcm.!default { type hw card 97 }\n";
  EXPECT_GE(PlayInChild(noDevice, wav, ""), 0) << "no device: no sound, no failure";
  EXPECT_GE(PlayInChild(noDevice, dir.path() + "/missing.wav", ""), 0);
}

#ifdef TARVIK_CHIME_WAV
// The chime the build puts beside the program is a sound the player can play.
TEST(CanberraSoundPlayer, PlaysTheProgramsOwnChime) {
  TempDir dir;
  const std::string captured = dir.path() + "/played.raw";
  const std::string toFile = dir.path() + "/to-file.conf";
  std::ofstream(toFile) << "pcm.!default { type file slave.pcm \"null\" file \"" << captured
                        << "\" format \"raw\" }\npcm.null { type null }\n";
  ASSERT_GE(PlayInChild(toFile, TARVIK_CHIME_WAV, captured), 0);
  ASSERT_TRUE(std::filesystem::exists(captured)) << "nothing was played";
  EXPECT_GT(std::filesystem::file_size(captured), 4000u);
}
#endif

}  // namespace
}  // namespace tarvik
