#include "platform/wayfire/internal/ipc_frames.h"

#include <cstdint>

namespace tarvik {

std::string IpcFrame(std::string_view text) {
  const auto n = static_cast<std::uint32_t>(text.size());
  std::string frame;
  frame.reserve(4 + text.size());
  for (int shift = 0; shift < 32; shift += 8) frame.push_back(static_cast<char>((n >> shift) & 0xff));
  frame.append(text);
  return frame;
}

void IpcFrameReader::Feed(const char* data, std::size_t size) {
  if (broken_) return;
  // What was handed out goes before the buffer grows, so that it holds one message at most
  // besides what is still to come.
  if (read_ > 0) {
    buffer_.erase(0, read_);
    read_ = 0;
  }
  buffer_.append(data, size);
}

std::uint32_t IpcFrameReader::Length() const {
  std::uint32_t n = 0;
  for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(buffer_[read_ + i]);
  return n;
}

bool IpcFrameReader::HasWhole() const {
  if (broken_ || buffer_.size() - read_ < 4) return false;
  const std::uint32_t n = Length();
  return n <= kMaxIpcMessage && buffer_.size() - read_ - 4 >= n;
}

std::optional<std::string> IpcFrameReader::Next() {
  if (broken_ || buffer_.size() - read_ < 4) return std::nullopt;
  const std::uint32_t n = Length();
  if (n > kMaxIpcMessage) {
    broken_ = true;
    buffer_.clear();
    read_ = 0;
    return std::nullopt;
  }
  if (buffer_.size() - read_ - 4 < n) return std::nullopt;
  std::string text = buffer_.substr(read_ + 4, n);
  read_ += 4 + n;
  return text;
}

}  // namespace tarvik
