#include "x11/desktop_fixture.h"

#include <map>

#include "support/wait.h"

namespace tarvik::testing {
namespace {

std::map<std::string, std::unique_ptr<Desktop>>& Desktops() {
  static std::map<std::string, std::unique_ptr<Desktop>> desktops;
  return desktops;
}

}  // namespace

class DesktopsEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { Desktops().clear(); }
};

Desktop& DesktopFor(const std::string& windowManager) {
  auto& slot = Desktops()[windowManager];
  if (!slot) slot = std::make_unique<Desktop>(windowManager);
  return *slot;
}

std::string WindowManagerName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

void DesktopTest::SetUp() {
  desktop_ = &DesktopFor(wm());
  ASSERT_TRUE(desktop_->ok()) << desktop_->error();
  client = std::make_unique<XClient>(display());
  ASSERT_TRUE(client->ok());
  ws = X11WindowSystem::Open(display().c_str());
  ASSERT_TRUE(ws);
  initialClients_ = client->ClientList();
}

void DesktopTest::TearDown() {
  ws.reset();
  client.reset();
  if (!desktop_ || !desktop_->ok()) return;
  XClient observer(display());
  EXPECT_TRUE(WaitUntil([&] { return observer.ClientList() == initialClients_; }, std::chrono::seconds(10)))
      << "windows left behind";
}

xcb_window_t DesktopTest::Managed(WindowSpec spec) {
  const xcb_window_t w = client->Create(spec);
  EXPECT_TRUE(client->WaitManaged(w)) << "window not managed by " << wm();
  return w;
}

}  // namespace tarvik::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new tarvik::testing::DesktopsEnvironment);
  return RUN_ALL_TESTS();
}
