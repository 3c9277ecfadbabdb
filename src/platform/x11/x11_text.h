// Window texts as X11 stores them, turned into program texts. Whatever a client writes (any
// length, control characters, bytes that are not UTF-8), what the program keeps is bounded.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/text.h"

namespace tarvik::x11text {

// Longest title and class name kept, in characters; a longer one is cut.
inline constexpr std::size_t kMaxTitleChars = 2048;
inline constexpr std::size_t kMaxClassChars = 512;
// Bytes read of a title property: enough for kMaxTitleChars in any encoding X11 clients use.
inline constexpr std::size_t kTitleFetchBytes = 16384;
inline constexpr std::size_t kClassFetchBytes = 2048;

// How a title property's bytes are to be read.
enum class PropertyText { Utf8, Latin1 };
// The text of a title property of `format` (8, 16 or 32 bits per item, 0 when absent): only an
// 8-bit property holds text; one of another format is a client's mistake and reads as empty.
Text TitleText(PropertyText kind, int format, std::string_view bytes, bool truncated);

// A UTF-8 property (_NET_WM_NAME, or WM_NAME of type UTF8_STRING). The text ends at the first
// NUL; bytes that are not UTF-8 become U+FFFD. `truncated`: the property went on beyond `bytes`,
// so a character cut at the end is dropped rather than read as bad bytes.
Text FromUtf8Property(std::string_view bytes, bool truncated);
// An ICCCM STRING property: ISO 8859-1, up to the first NUL.
Text FromLatin1Property(std::string_view bytes);
// WM_CLASS ("instance\0Class\0") as "instance.Class"; empty when the property is empty. Parts
// are read as UTF-8 when they are valid UTF-8, else as ISO 8859-1.
Text ClassName(std::string_view bytes);
// The two parts of WM_CLASS.
struct ClassParts {
  Text instance;
  Text windowClass;
};
ClassParts SplitClass(std::string_view bytes);
// Cuts `text` to `maxChars` characters.
Text Bounded(Text text, std::size_t maxChars);

}  // namespace tarvik::x11text
