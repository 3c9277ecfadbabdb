// The chime and the corner through the real X11 layer, on a private display with openbox: a
// foreground xterm's title changes and comes back, and the pointer warped into the corner starts
// a real program with "/S".
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "extras/hourly_chime.h"
#include "extras/screen_saver_corner.h"
#include "extras_fakes.h"
#include "platform/posix/detached_program_starter.h"
#include "platform/posix/posix_files.h"
#include "platform/x11/x11_window_system.h"
#include "support/child_process.h"
#include "support/wait.h"
#include "support/x_client.h"
#include "support/window_process.h"
#include "support/x_session.h"

namespace tarvik::testing {
namespace {

// Runs the hourly chime and the screen saver corner against a real X server, while time and sound
// are faked. The tests act and check through one X connection, `client`, and the code under test
// works through a second one, `ws`, so a change made by one side has to reach the server and be
// read by the other before it counts. The chime tests bring a window to the front, set the clock
// to 15:00:00, step the chime and let the fake timer run out. The corner test warps the pointer
// and counts the starts. The desktop is shared by the suite; connections, directory and fakes are
// new for each test.
class ExtrasOnX11 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { desktop = new Desktop("openbox", 1024, 768); }
  static void TearDownTestSuite() {
    delete desktop;
    desktop = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(desktop->ok()) << desktop->error();
    client = std::make_unique<XClient>(desktop->server.display());
    ws = X11WindowSystem::Open(desktop->server.display().c_str());
    ASSERT_TRUE(client->ok() && ws);
  }
  // Brings `w` to the front and waits until the layer sees it there.
  bool InFront(xcb_window_t w) {
    client->Activate(w);
    // Each poll begins a new tick, so the layer's view of the foreground window is renewed before
    // it is compared.
    return WaitUntil([&] {
      ws->BeginTick();
      return ws->XidOf(ws->GetForegroundWindow()) == w;
    }, 10s);
  }
  bool TitleBecomes(xcb_window_t w, const std::string& title) {
    return WaitUntil([&] { return client->WmNameUtf8(w) == title; }, 5s);
  }

  static inline Desktop* desktop = nullptr;
  std::unique_ptr<XClient> client;
  std::unique_ptr<X11WindowSystem> ws;
  TempDir dir;
  PosixFiles files;
  FakeClock clock;
  // The timer keeps a reference to `clock`, so `clock` has to be declared before it.
  FakeTimer timer{clock};
  RecordingSound sound;
};

TEST_F(ExtrasOnX11, TheForegroundWindowShowsTheHourForThreeSecondsThenItsOwnTitle) {
  Xterm memo(desktop->server.display(), "Memo");
  ASSERT_TRUE(memo.ok());
  ASSERT_TRUE(InFront(memo.window()));
  HourlyChime chime{ChimeServices{*ws, files, sound, clock, timer}, ProgramLayout{false, dir.path() + "/", {dir.path() + "/"}}};
  clock.Set({2000, 1, 3, 15, 0, 0});
  chime.Step(U"ON");
  EXPECT_TRUE(TitleBecomes(memo.window(), "15 時 00 分 だよ～"));
  // No real three seconds pass: this moves the fake clock on by the requested time and calls the
  // chime back directly, again and again while the chime keeps setting the timer, at most 100
  // times.
  timer.RunOut();
  EXPECT_TRUE(TitleBecomes(memo.window(), "Memo"));
  EXPECT_TRUE(sound.played.empty());  // no TK_ALARM.WAV in that directory
}

// A terminal that retitles itself during the three seconds keeps its new title.
TEST_F(ExtrasOnX11, AWindowThatRetitledItselfDuringTheThreeSecondsKeepsItsNewTitle) {
  Xterm memo(desktop->server.display(), "Memo");
  ASSERT_TRUE(memo.ok());
  ASSERT_TRUE(InFront(memo.window()));
  HourlyChime chime{ChimeServices{*ws, files, sound, clock, timer}, ProgramLayout{false, dir.path() + "/", {dir.path() + "/"}}};
  clock.Set({2000, 1, 3, 15, 0, 0});
  chime.Step(U"ON");
  ASSERT_TRUE(TitleBecomes(memo.window(), "15 時 00 分 だよ～"));
  timer.during = [&] {
    client->SetRawProperty(memo.window(), "WM_NAME", "STRING", "Memo - edited");
    client->Sync();
    // The layer hears of it as of any change of a title, by the server's notice.
    WaitUntil([&] { ws->ReadEvents(); return ws->GetWindowText(ws->HandleOfX11Window(memo.window())) == U"Memo - edited"; }, 5s);
  };
  timer.RunOut();
  client->Sync();
  EXPECT_EQ(client->Property(memo.window(), "WM_NAME"), std::optional<std::string>("Memo - edited"));
}

TEST_F(ExtrasOnX11, AWindowThatClosesDuringTheThreeSecondsIsLeftAlone) {
  auto memo = std::make_unique<Xterm>(desktop->server.display(), "Closing");
  ASSERT_TRUE(memo->ok());
  const xcb_window_t w = memo->window();
  ASSERT_TRUE(InFront(w));
  HourlyChime chime{ChimeServices{*ws, files, sound, clock, timer}, ProgramLayout{false, dir.path() + "/", {dir.path() + "/"}}};
  timer.during = [&] {
    // The timer calls this before each firing, so if the chime sets it again the window is already
    // gone.
    if (!memo) return;
    memo.reset();
    WaitUntil([&] { return !client->Exists(w); }, 10s);
  };
  clock.Set({2000, 1, 3, 15, 0, 0});
  chime.Step(U"ON");
  timer.RunOut();
  EXPECT_FALSE(client->Exists(w));
  // The server answers a request on a destroyed window with an error; the layer has to come
  // through that with its connection intact.
  EXPECT_FALSE(ws->ConnectionLost());
}

// Both title properties come back byte for byte, type included, and one that was absent is
// absent again: whatever their length, and when the two differ.
TEST_F(ExtrasOnX11, TheTitlePropertiesComeBackExactlyAsTheWindowSetThem) {
  struct Side {
    std::optional<std::string> type;  // nullopt: absent
    std::string bytes;
  };
  struct Case {
    const char* name;
    Side wmName, netName;
  };
  std::string japanese;
  for (int i = 0; i < 300; ++i) japanese += "設";
  // The cases cover Latin-1 bytes beside 900 bytes of UTF-8, each property missing in turn, and a
  // title of 300 * 1024 + 3 = 307203 bytes, more than the 262140 that a core X request can hold.
  const Case cases[] = {
      {"the two differ", {"STRING", "Caf\xe9 latin"}, {"UTF8_STRING", japanese}},
      {"WM_NAME alone", {"STRING", "only the old name"}, {std::nullopt, ""}},
      {"_NET_WM_NAME alone", {std::nullopt, ""}, {"UTF8_STRING", "only the new name"}},
      {"a title larger than a request", {"STRING", "short"}, {"UTF8_STRING", std::string(300 << 10, 'y') + "end"}},
  };
  HourlyChime chime{ChimeServices{*ws, files, sound, clock, timer}, ProgramLayout{false, dir.path() + "/", {dir.path() + "/"}}};
  int day = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowProcess window(desktop->server.display(), "placeholder");
    ASSERT_TRUE(window.ok());
    const xcb_window_t w = window.window();
    // `std::pair` deduces `const char*` from both names despite their different lengths, so the
    // two pairs share one type and can stand in one list.
    for (const auto& [atom, side] : {std::pair{"WM_NAME", c.wmName}, std::pair{"_NET_WM_NAME", c.netName}}) {
      if (side.type) client->SetRawProperty(w, atom, *side.type, side.bytes);
      else client->DeleteProperty(w, atom);
    }
    client->Sync();
    ASSERT_TRUE(InFront(w));
    // One chime serves all the cases, so each gets 15:00 on a day of its own, the 3rd to the 6th.
    clock.Set({2000, 1, day++, 15, 0, 0});
    chime.Step(U"ON");
    // Without this check a chime that did nothing would pass, since the properties would simply be
    // unchanged.
    ASSERT_TRUE(chime.Announcing());
    timer.RunOut();
    client->Sync();
    for (const auto& [atom, side] : {std::pair{"WM_NAME", c.wmName}, std::pair{"_NET_WM_NAME", c.netName}}) {
      std::string type;
      const auto bytes = client->Property(w, atom, &type);
      EXPECT_EQ(bytes.has_value(), side.type.has_value()) << atom;
      // A mismatch in presence has been reported just above; here it only keeps an empty optional
      // from being read.
      if (!bytes || !side.type) continue;
      EXPECT_EQ(type, *side.type) << atom;
      // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not 300 KB of
      // title.
      EXPECT_TRUE(*bytes == side.bytes) << atom << ": " << bytes->size() << " bytes, not " << side.bytes.size();
    }
  }
}

// Counts the starts and starts for real.
class CountingStarter : public ProgramStarter {
 public:
  std::unique_ptr<StartedProgram> Start(const std::string& commandLine) override {
    // Counted before the real start, so an attempt that fails counts too.
    ++starts;
    return real.Start(commandLine);
  }
  DetachedProgramStarter real;
  int starts = 0;
};

TEST_F(ExtrasOnX11, ThePointerInTheCornerStartsTheSaverWithTheSwitch) {
  // A program whose path holds a blank; it writes down its arguments, one a line.
  const std::string saver = dir.path() + "/my saver";
  // The script writes to a temporary name and then renames it, so the polling below never reads a
  // half-written list. `$0` is the script's own path, which puts the result at `saver` + ".args".
  std::ofstream(saver) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n";
  std::filesystem::permissions(saver, std::filesystem::perms::owner_all);
  // The quotes keep the blank inside the path; `--now` after them is an argument of the command's
  // own.
  std::ofstream(dir.path() + "/SYSTEM.INI") << "[boot]\nSCRNSAVE.EXE=\"" << saver << "\" --now\n";
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(client->connection())).data;
  const std::int32_t lastRow = screen->height_in_pixels - 1;
  CountingStarter starter;
  ScreenSaverCorner corner{*ws, files, starter, dir.path() + "/", [&] { return lastRow; }};
  auto warp = [&](std::int16_t x, std::int16_t y) {
    xcb_warp_pointer(client->connection(), XCB_NONE, client->root(), 0, 0, 0, 0, x, y);
    // The warp has to be done at the server before the layer, on its other connection, begins the
    // tick that looks at the pointer.
    client->Sync();
    ws->BeginTick();
  };

  // Near misses: on a screen 768 rows high these are (1, 767) and (0, 766), each one pixel off the
  // corner at (0, 767).
  warp(1, static_cast<std::int16_t>(lastRow));
  corner.Step();
  warp(0, static_cast<std::int16_t>(lastRow - 1));
  corner.Step();
  EXPECT_EQ(starter.starts, 0);

  warp(0, static_cast<std::int16_t>(lastRow));
  corner.Step();
  EXPECT_EQ(starter.starts, 1);
  std::string args;
  EXPECT_TRUE(WaitUntil([&] {
    std::ifstream in(saver + ".args");
    // While the file does not exist yet the stream yields nothing, `args` stays empty and the
    // polling goes on.
    args.assign(std::istreambuf_iterator<char>(in), {});
    return !args.empty();
  }, 10s));
  // The configured argument comes first and the switch is added after it.
  EXPECT_EQ(args, "--now\n/S\n");

  // The server's own saver running holds further starts back.
  xcb_force_screen_saver(client->connection(), XCB_SCREEN_SAVER_ACTIVE);
  client->Sync();
  ASSERT_TRUE(WaitUntil([&] {
    ws->BeginTick();
    return ws->IsScreenSaverRunning();
  }, 10s));
  // The pointer still rests in the corner from the last warp.
  corner.Step();
  EXPECT_EQ(starter.starts, 1);
  // The desktop outlives this test, so the server's saver is switched off again.
  xcb_force_screen_saver(client->connection(), XCB_SCREEN_SAVER_RESET);
  client->Sync();
}

}  // namespace
}  // namespace tarvik::testing
