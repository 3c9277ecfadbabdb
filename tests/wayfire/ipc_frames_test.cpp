// The framing of Wayfire's IPC socket: whole messages come out however the bytes are cut.
#include "platform/wayfire/internal/ipc_frames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik {
namespace {

std::vector<std::string> ReadInPieces(const std::string& stream, std::size_t piece) {
  IpcFrameReader reader;
  std::vector<std::string> messages;
  for (std::size_t at = 0; at < stream.size(); at += piece) {
    reader.Feed(stream.data() + at, std::min(piece, stream.size() - at));
    // A whole message is told as there exactly when Next() hands it out.
    while (reader.HasWhole()) messages.push_back(reader.Next().value());
    EXPECT_EQ(reader.Next(), std::nullopt);
  }
  return messages;
}

TEST(IpcFrames, MessagesComeWholeInTheirOrder) {
  // A message longer than 255 bytes puts its length into a second byte.
  const std::vector<std::string> sent{"{\"result\": \"ok\"}", "", std::string(70000, 'x'), "[]"};
  std::string stream;
  for (const std::string& m : sent) stream += IpcFrame(m);
  EXPECT_EQ(stream.substr(0, 4), std::string("\x10\0\0\0", 4));
  for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{4096}, stream.size()}) {
    EXPECT_EQ(ReadInPieces(stream, piece), sent) << "pieces of " << piece;
  }
}

TEST(IpcFrames, AnOverlongLengthEndsTheStream) {
  IpcFrameReader reader;
  const std::string header("\xff\xff\xff\x7f", 4);
  reader.Feed(header.data(), header.size());
  EXPECT_EQ(reader.Next(), std::nullopt);
  EXPECT_TRUE(reader.Broken());
  EXPECT_FALSE(reader.HasWhole());
  const std::string more = IpcFrame("{}");
  reader.Feed(more.data(), more.size());
  EXPECT_EQ(reader.Next(), std::nullopt);
}

}  // namespace
}  // namespace tarvik
