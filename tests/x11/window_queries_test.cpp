// What the layer reads of other programs' windows, on every window manager.
#include <unistd.h>

#include <cstdlib>

#include "core/text.h"
#include "x11/desktop_fixture.h"

namespace tarvik::testing {
namespace {

using text::FromUtf8;

class WindowQueries : public DesktopTest {};

TEST_P(WindowQueries, ReadsTitleClassProcessAndStates) {
  WindowSpec spec;
  spec.title = "ﾀｰﾋﾞｯｸ テスト 日本語";
  spec.instance = "memo";
  spec.windowClass = "MemoPad";
  spec.pid = 4242;
  const xcb_window_t w = Managed(spec);
  ws->BeginTick();
  EXPECT_TRUE(ws->IsWindow(w));
  EXPECT_TRUE(ws->IsWindowVisible(w));
  EXPECT_FALSE(ws->IsIconic(w));
  EXPECT_FALSE(ws->IsZoomed(w));
  EXPECT_EQ(ws->GetWindowText(w), FromUtf8("ﾀｰﾋﾞｯｸ テスト 日本語"));
  EXPECT_EQ(ws->GetClassName(w), U"memo.MemoPad");
  // The server knows the connection behind the window: this test process, whatever
  // _NET_WM_PID claims.
  EXPECT_EQ(ws->GetWindowProcessId(w), static_cast<std::uint32_t>(::getpid()));
  EXPECT_EQ(ws->FindWindow(U"memo.MemoPad", FromUtf8("ﾀｰﾋﾞｯｸ テスト 日本語")), w);
  EXPECT_EQ(ws->FindWindow(std::nullopt, FromUtf8("ﾀｰﾋﾞｯｸ テスト 日本語")), w);
  EXPECT_EQ(ws->FindWindow(U"memo.MemoPad", U"ﾀｰﾋﾞｯｸ"), 0u) << "titles are compared whole";
  EXPECT_EQ(ws->FindWindow(U"MemoPad", std::nullopt), 0u) << "classes are compared whole";
}

TEST_P(WindowQueries, ReadsCompoundTextAndLatin1Titles) {
  WindowSpec japanese;
  japanese.netWmName = false;  // like xterm: WM_NAME only, stored as COMPOUND_TEXT
  japanese.title = "ｱｸﾃｨﾌﾞﾀｲﾄﾙﾊﾞｰ：15 時 00 分 だよ～";
  WindowSpec latin1;
  latin1.netWmName = false;
  latin1.title = "café crème";
  const xcb_window_t a = Managed(japanese);
  const xcb_window_t b = Managed(latin1);
  std::string type;
  client->Property(a, "WM_NAME", &type);
  ASSERT_EQ(type, "COMPOUND_TEXT");
  client->Property(b, "WM_NAME", &type);
  ASSERT_EQ(type, "STRING");
  ws->BeginTick();
  EXPECT_EQ(ws->GetWindowText(a), FromUtf8(japanese.title));
  EXPECT_EQ(ws->GetWindowText(b), FromUtf8(latin1.title));
}

TEST_P(WindowQueries, BadTitlesReadWithoutHarmAndBounded) {
  // Not mapped: window managers draw the titles of the windows they manage, and a megabyte of
  // title keeps fluxbox busy for seconds.
  WindowSpec spec;
  spec.map = false;
  const xcb_window_t w = client->Create(spec);
  struct Case {
    const char* what;
    std::string bytes;
    Text expected;
  };
  const std::string huge(1 << 20, 'x');
  const Case cases[] = {
      {"control characters", std::string("a\tb\x01\x1b[31mc\x7f", 11), Text(U"a\tb\x01\x1b[31mc\x7f")},
      {"invalid UTF-8", "ok\xff\xfe\xc3", U"ok\uFFFD\uFFFD\uFFFD"},
      {"text after a NUL", std::string("before\0after", 12), U"before"},
      {"1 MB", huge, Text(2048, U'x')},
  };
  for (const Case& c : cases) {
    client->SetRawProperty(w, "_NET_WM_NAME", "UTF8_STRING", c.bytes);
    client->Sync();
    ws->BeginTick();
    EXPECT_EQ(ws->GetWindowText(w), c.expected) << c.what;
  }
  // A 1 MB title cut in the middle of a character loses that character only.
  std::string cut(16383, 'y');
  cut += "日本";
  client->SetRawProperty(w, "_NET_WM_NAME", "UTF8_STRING", cut);
  client->Sync();
  ws->BeginTick();
  EXPECT_EQ(ws->GetWindowText(w), Text(2048, U'y'));
  // Garbage in WM_NAME as COMPOUND_TEXT is read, bounded, without harm.
  client->DeleteProperty(w, "_NET_WM_NAME");
  client->SetRawProperty(w, "WM_NAME", "COMPOUND_TEXT", std::string("\x1b$(B\x30\x21\x1b%G\xff\xfe", 10) + huge);
  client->Sync();
  ws->BeginTick();
  EXPECT_LE(ws->GetWindowText(w).size(), 2048u);
}

TEST_P(WindowQueries, VanishedAndUnknownHandlesAreNotWindows) {
  const xcb_window_t w = Managed(WindowSpec{});
  ws->BeginTick();
  ASSERT_TRUE(ws->IsWindow(w));
  client->Destroy(w);
  EXPECT_TRUE(Eventually([&] { return !ws->IsWindow(w); }));
  for (WindowHandle h : {WindowHandle{w}, WindowHandle{0}, WindowHandle{0x7fffff00}}) {
    EXPECT_FALSE(ws->IsWindow(h));
    EXPECT_FALSE(ws->IsIconic(h));
    EXPECT_FALSE(ws->IsZoomed(h));
    EXPECT_FALSE(ws->IsWindowVisible(h));
    EXPECT_EQ(ws->GetWindowText(h), Text());
    EXPECT_EQ(ws->GetClassName(h), Text());
    EXPECT_EQ(ws->GetWindowRect(h), Rect{});
    EXPECT_EQ(ws->GetWindowProcessId(h), std::nullopt);
    ws->SetWindowPos(h, 1, 2, 300, 200);
    ws->ShowWindow(h, ShowCommand::Normal);
    ws->SetWindowText(h, U"x");
    ws->SetForegroundWindow(h);
  }
  ws->BeginTick();
  EXPECT_FALSE(ws->ConnectionLost());
}

TEST_P(WindowQueries, ForegroundFollowsActivation) {
  WindowSpec first;
  first.title = "first";
  WindowSpec second;
  second.title = "second";
  const xcb_window_t a = Managed(first);
  const xcb_window_t b = Managed(second);
  // The X server's input focus too: a window manager that announces the active window before it
  // has moved the focus can otherwise take the focus back to the first window after the second.
  const auto focused = [&](xcb_window_t w) {
    xcb_connection_t* c = client->connection();
    xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const bool on = r && r->focus == w;
    std::free(r);
    return on;
  };
  ws->SetForegroundWindow(a);
  EXPECT_TRUE(Eventually([&] { return ws->GetForegroundWindow() == a && focused(a); })) << client->ActiveWindow();
  ws->SetForegroundWindow(b);
  // The layer and the server agree once the window manager is done (fluxbox may still be handing
  // the focus to the first window when it announces the second).
  EXPECT_TRUE(Eventually([&] { return ws->GetForegroundWindow() == b && client->ActiveWindow() == b; }))
      << client->ActiveWindow();
}

TARVIK_ON_EVERY_WINDOW_MANAGER(WindowQueries);

}  // namespace
}  // namespace tarvik::testing
