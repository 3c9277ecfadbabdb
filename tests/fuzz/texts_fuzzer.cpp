// The UTF-8 and code page 932 readers: reading never yields a character that the input did not
// encode, or U+FFFD; cutting to a byte limit never cuts a character.
#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "checks.h"

using namespace tarvik;

namespace {

// The code page 932 bytes of one character, or nothing when the code page has none for it.
std::string Cp932Of(char32_t c) {
  // Opened at the first call and kept for the life of the process, so all calls share its
  // conversion state.
  static iconv_t cd = iconv_open("CP932", "UTF-32LE");
  // Low byte first whatever the host's byte order, to match UTF-32LE: U+3042 becomes 42 30 00 00.
  unsigned char in[4] = {static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8),
                         static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 24)};
  char out[16];
  char* inPtr = reinterpret_cast<char*>(in);
  char* outPtr = out;
  std::size_t inLeft = 4, outLeft = sizeof out;
  // Returns the shared descriptor to its initial state, so that an earlier failed conversion
  // cannot affect this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return {};
  // iconv lowers outLeft by what it wrote: a two-byte character leaves 14 of 16.
  return std::string(out, sizeof out - outLeft);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const Text utf8 = text::FromUtf8(bytes);
  fuzz::Check(fuzz::ReadFromUtf8(utf8, bytes), "UTF-8 reading yields only what the bytes encode, or U+FFFD");
  const bool valid = text::IsValidUtf8(bytes);
  // A lone FF reads as U+FFFD, which writes back as EF BF BD and so differs from the input.
  fuzz::Check(valid == (text::ToUtf8(utf8) == bytes), "valid UTF-8 is exactly what reads and writes back unchanged");

  const Text file = text::DecodeFileBytes(bytes);
  if (valid) {
    std::string_view body = bytes;
    while (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
    fuzz::Check(file == text::FromUtf8(body), "a UTF-8 file reads as UTF-8, without its byte-order marks");
  } else {
    fuzz::Check(file.size() <= bytes.size(), "code page 932 gives at most one character per byte");
    for (const char32_t c : file) {
      fuzz::Check(fuzz::IsScalar(c), "code page 932 reading yields characters");
      // U+FFFD marks unreadable bytes and has no code in the page, so the checks below would fail
      // on it.
      if (c == U'\uFFFD') continue;
      const std::string encoded = Cp932Of(c);
      fuzz::Check(!encoded.empty(), "code page 932 reading yields only characters of the code page");
      // Two-byte results are exempt: code page 932 has several codes for some characters, so
      // encoding may give another pair than the one read.
      fuzz::Check(bytes.find(encoded) != std::string_view::npos || encoded.size() == 2,
                  "a one-byte character read from code page 932 is in the input");
    }
  }

  for (const std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{254}, size / 2, size}) {
    const std::string_view cut = text::Utf8Prefix(bytes, limit);
    fuzz::Check(cut.size() <= limit && bytes.starts_with(cut), "a cut text is a prefix within the limit");
    // For the lone character E3 81 82, limit 1 must give an empty cut.
    if (valid) fuzz::Check(text::IsValidUtf8(cut), "a cut never falls inside a character");
  }
  return 0;
}
