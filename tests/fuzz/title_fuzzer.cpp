// The title decoding of the X11 layer: property bytes of any type and format become a bounded
// text that holds only what the bytes encode (or U+FFFD) and ends before the first NUL.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "checks.h"
#include "platform/x11/x11_text.h"

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t shape = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto kind = shape % 2 == 0 ? x11text::PropertyText::Utf8 : x11text::PropertyText::Latin1;
  const int format = std::array<int, 4>{8, 16, 32, 0}[(shape / 2) % 4];
  const bool truncated = (shape / 8) % 2 == 1;

  const Text title = x11text::TitleText(kind, format, bytes, truncated);
  fuzz::Check(title.size() <= x11text::kMaxTitleChars, "a title is bounded");
  fuzz::Check(title.find(U'\0') == Text::npos, "a title ends before a NUL");
  if (format != 8) {
    fuzz::Check(title.empty(), "only an 8-bit property holds text");
  } else {
    const std::string_view text = bytes.substr(0, bytes.find('\0'));
    if (kind == x11text::PropertyText::Latin1) {
      fuzz::Check(title.size() == std::min(text.size(), x11text::kMaxTitleChars), "one character per byte");
      for (std::size_t i = 0; i < title.size(); ++i) {
        fuzz::Check(title[i] == static_cast<unsigned char>(text[i]), "ISO 8859-1 is read byte by byte");
      }
    } else if (title.size() < x11text::kMaxTitleChars) {
      // A truncated property may lose a character cut at its end, nothing else.
      bool read = fuzz::ReadFromUtf8(title, text);
      for (std::size_t drop = 1; !read && truncated && drop <= 3 && drop <= text.size(); ++drop) {
        read = fuzz::ReadFromUtf8(title, text.substr(0, text.size() - drop));
      }
      fuzz::Check(read, "UTF-8 titles hold only what the bytes encode, or U+FFFD");
    }
  }

  const Text className = x11text::ClassName(bytes);
  const x11text::ClassParts parts = x11text::SplitClass(bytes);
  fuzz::Check(bytes.empty() ? className.empty() : className == parts.instance + U"." + parts.windowClass,
              "a class name is instance.Class");
  fuzz::Check(parts.instance.size() <= x11text::kMaxClassChars && parts.windowClass.size() <= x11text::kMaxClassChars,
              "class parts are bounded");
  fuzz::Check(className.find(U'\0') == Text::npos, "a class name holds no NUL");
  for (const char32_t c : className) fuzz::Check(fuzz::IsScalar(c), "a class name holds characters");
  return 0;
}
