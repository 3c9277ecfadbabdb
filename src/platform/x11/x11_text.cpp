/*
 * Decodes property bytes into bounded texts: TitleText() picks the decoder from the property's
 * kind, while SplitClass() separates the two class parts at the first NUL and Part() chooses for
 * each by whether its bytes are valid UTF-8.
 */
#include "platform/x11/x11_text.h"

namespace tarvik::x11text {
namespace {

std::string_view BeforeNul(std::string_view bytes) {
  const auto nul = bytes.find('\0');
  return nul == std::string_view::npos ? bytes : bytes.substr(0, nul);
}

// Drops an incomplete UTF-8 sequence at the end of `bytes`.
std::string_view WithoutCutCharacter(std::string_view bytes) {
  // A euro sign, E2 82 AC, cut to E2 82 walks back over one continuation byte; the lead E2 needs
  // two, so both bytes go.
  std::size_t i = bytes.size();
  std::size_t back = 0;
  while (i > 0 && back < 4 && (static_cast<unsigned char>(bytes[i - 1]) & 0xC0) == 0x80) {
    --i;
    ++back;
  }
  if (i == 0) return bytes;
  const auto lead = static_cast<unsigned char>(bytes[i - 1]);
  std::size_t need = 0;
  if (lead >= 0xF0 && lead < 0xF8) need = 3;
  else if (lead >= 0xE0) need = 2;
  else if (lead >= 0xC0) need = 1;
  else return bytes;
  return back < need ? bytes.substr(0, i - 1) : bytes;
}

Text Part(std::string_view bytes) {
  if (text::IsValidUtf8(bytes)) return text::FromUtf8(bytes);
  return FromLatin1Property(bytes);
}

}  // namespace

Text Bounded(Text text, std::size_t maxChars) {
  if (text.size() > maxChars) text.resize(maxChars);
  return text;
}

Text FromUtf8Property(std::string_view bytes, bool truncated) {
  bytes = BeforeNul(bytes);
  if (truncated) bytes = WithoutCutCharacter(bytes);
  return Bounded(text::FromUtf8(bytes), kMaxTitleChars);
}

Text FromLatin1Property(std::string_view bytes) {
  bytes = BeforeNul(bytes);
  Text out;
  out.reserve(bytes.size());
  // The cast to unsigned keeps E9 as U+00E9 where char is signed.
  for (char c : bytes) out.push_back(static_cast<unsigned char>(c));
  return Bounded(std::move(out), kMaxTitleChars);
}

Text TitleText(PropertyText kind, int format, std::string_view bytes, bool truncated) {
  if (format != 8) return {};
  return kind == PropertyText::Latin1 ? FromLatin1Property(bytes) : FromUtf8Property(bytes, truncated);
}

ClassParts SplitClass(std::string_view bytes) {
  ClassParts parts;
  const auto nul = bytes.find('\0');
  // Without a NUL the whole input is the instance and the class stays empty.
  parts.instance = Bounded(Part(bytes.substr(0, nul)), kMaxClassChars);
  if (nul != std::string_view::npos) parts.windowClass = Bounded(Part(BeforeNul(bytes.substr(nul + 1))), kMaxClassChars);
  return parts;
}

Text ClassName(std::string_view bytes) {
  // Tested here since the join below would make "." of an empty property; "xterm" without a NUL
  // gives "xterm."
  if (bytes.empty()) return {};
  const ClassParts parts = SplitClass(bytes);
  return parts.instance + U"." + parts.windowClass;
}

}  // namespace tarvik::x11text
