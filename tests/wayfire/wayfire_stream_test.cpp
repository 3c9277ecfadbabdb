// The Wayfire layer against a stand-in for Wayfire's socket, for an order of bytes a real Wayfire
// gives only now and then: an event that comes behind an answer, in the same read. A busy
// machine reads Wayfire's answer to a move together with the window's report of its new frame.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstring>
#include <string>
#include <thread>

#include "platform/wayfire/internal/ipc_frames.h"
#include "platform/wayfire/wayfire_window_system.h"
#include "support/child_process.h"

namespace tarvik::testing {
namespace {

const char kView[] =
    R"({"id":7,"role":"toplevel","mapped":true,"title":"Editor","app-id":"editor","pid":40,"output-id":1,)"
    R"("geometry":{"x":10,"y":10,"width":300,"height":200}})";
const char kMovedView[] =
    R"({"id":7,"role":"toplevel","mapped":true,"title":"Editor","app-id":"editor","pid":40,"output-id":1,)"
    R"("geometry":{"x":50,"y":60,"width":320,"height":240}})";

// Answers the layer's one connection: each request with what a Wayfire with one output and one
// window answers, and a move with its answer and the window's report of it in one write.
class FakeWayfire {
 public:
  FakeWayfire() {
    path_ = dir_.path() + "/wayfire.socket";
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path_.c_str(), sizeof(a.sun_path) - 1);
    if (::bind(listener_, reinterpret_cast<const sockaddr*>(&a), sizeof(a)) != 0 || ::listen(listener_, 1) != 0) return;
    thread_ = std::thread([this] { Serve(); });
  }
  ~FakeWayfire() {
    ::shutdown(listener_, SHUT_RDWR);
    if (client_ >= 0) ::shutdown(client_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (client_ >= 0) ::close(client_);
    ::close(listener_);
  }
  const std::string& path() const { return path_; }

 private:
  void Serve() {
    client_ = ::accept(listener_, nullptr, nullptr);
    if (client_ < 0) return;
    IpcFrameReader reader;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::recv(client_, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      reader.Feed(buffer, static_cast<std::size_t>(n));
      while (auto request = reader.Next()) {
        const std::string out = Answer(*request);
        if (::send(client_, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size())) return;
      }
    }
  }
  static std::string Answer(const std::string& request) {
    const auto asks = [&](const char* method) { return request.find(method) != std::string::npos; };
    if (asks("list-outputs")) return IpcFrame(R"([{"id":1,"geometry":{"x":0,"y":0,"width":1280,"height":800}}])");
    if (asks("list-views")) return IpcFrame(std::string("[") + kView + "]");
    if (asks("get-focused-view")) return IpcFrame(R"({"result":"ok","info":null})");
    if (asks("configure-view")) {
      return IpcFrame(R"({"result":"ok"})") +
             IpcFrame(std::string(R"({"event":"view-geometry-changed","view":)") + kMovedView + "}");
    }
    return IpcFrame(R"({"result":"ok"})");
  }

  TempDir dir_;
  std::string path_;
  int listener_ = -1;
  int client_ = -1;
  std::thread thread_;
};

// The report that came with the answer is taken at once: the move is carried out, without the
// layer waiting out its bound for a report that has already come.
TEST(WayfireStream, AReportThatCameWithTheAnswerIsTakenAtOnce) {
  FakeWayfire wayfire;
  WayfireWindowSystem ws(wayfire.path(), [](const Notice& n) { ADD_FAILURE() << n.line; });
  ASSERT_TRUE(ws.Ready());
  const WindowHandle h = ws.FindWindow(std::nullopt, U"Editor");
  ASSERT_NE(h, 0u);
  EXPECT_TRUE(ws.PlaceWindow(h, 50, 60, 320, 240));
  EXPECT_EQ(ws.GetWindowRect(h), (Rect{50, 60, 370, 300}));
}

}  // namespace
}  // namespace tarvik::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
