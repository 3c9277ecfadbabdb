/*
 * Converts between bytes and code points, and holds the text tests, trimming and number reading
 * built on them. Bytes are checked as UTF-8 first, and file text that fails the check is decoded
 * as code page 932. Bad input does not stop a conversion: it leaves replacement characters and
 * decoding goes on. The functions share no state, so they can be called in any order.
 */
#include "core/text.h"

#include <algorithm>

#include <iconv.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <vector>

namespace tarvik::text {
namespace {

constexpr char32_t kReplacement = U'\uFFFD';

// Length of the valid UTF-8 sequence at bytes[i], or 0 when it is not one.
std::size_t ValidSequenceLength(std::string_view bytes, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(bytes[i]);
  if (b0 < 0x80) return 1;
  std::size_t len;
  char32_t min;
  // 0xC0 and 0xC1 could only begin overlong forms, and bytes above 0xF4 would pass U+10FFFF, so
  // neither counts as a first byte.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    min = 0x10000;
  } else {
    return 0;
  }
  if (i + len > bytes.size()) return 0;
  // The shifted mask strips the length bits: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. E2 82 AC
  // starts as 0x02, becomes 0x82 and ends as 0x20AC.
  char32_t cp = b0 & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(bytes[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // `min` rejects overlong forms such as E0 80 80, which would give one character several
  // spellings. Surrogates are not valid in UTF-8 either.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// Does no checks of its own: `len` must be the non-zero result of ValidSequenceLength for the same
// position.
char32_t DecodeAt(std::string_view bytes, std::size_t i, std::size_t len) {
  const auto b0 = static_cast<unsigned char>(bytes[i]);
  if (len == 1) return b0;
  char32_t cp = b0 & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
  return cp;
}

Text DecodeCp932(std::string_view bytes) {
  Text out;
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  // With no converter available the bytes are read as UTF-8, and the invalid ones turn into
  // replacement characters.
  if (cd == reinterpret_cast<iconv_t>(-1)) return FromUtf8(bytes);
  std::vector<char> buffer(bytes.size() * 4 + 16);
  std::string_view rest = bytes;
  while (!rest.empty()) {
    char* in = const_cast<char*>(rest.data());
    std::size_t inLeft = rest.size();
    char* outPtr = buffer.data();
    std::size_t outLeft = buffer.size();
    const std::size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    const std::size_t produced = buffer.size() - outLeft;
    for (std::size_t k = 0; k + 4 <= produced; k += 4) {
      const auto* p = reinterpret_cast<const unsigned char*>(buffer.data() + k);
      // The bytes are joined from the lowest up, which works on a host of either byte order. The
      // cast on the last byte keeps its shift out of the sign bit of an int.
      out.push_back(static_cast<char32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<char32_t>(p[3]) << 24)));
    }
    // iconv moves its input pointer even when it fails, so the text before a bad byte is kept and
    // `rest` now starts at that byte.
    rest.remove_prefix(rest.size() - inLeft);
    if (r == static_cast<std::size_t>(-1)) {
      if (rest.empty()) break;
      // An invalid or truncated sequence: one replacement character, skip one byte.
      out.push_back(kReplacement);
      rest.remove_prefix(1);
      // Puts the converter back in its initial state before it goes on after the skipped byte.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

Text FromUtf8(std::string_view utf8) {
  Text out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t len = ValidSequenceLength(utf8, i);
    if (len == 0) {
      out.push_back(kReplacement);
      ++i;
    } else {
      out.push_back(DecodeAt(utf8, i, len));
      i += len;
    }
  }
  return out;
}

std::string ToUtf8(const Text& text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    // A lone surrogate has no UTF-8 form. Replacing it here, and values above U+10FFFF below,
    // keeps the output valid UTF-8.
    if (c >= 0xD800 && c <= 0xDFFF) c = kReplacement;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c <= 0x10FFFF) {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out += "\xEF\xBF\xBD";
    }
  }
  return out;
}

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t len = ValidSequenceLength(bytes, i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

Text DecodeFileBytes(std::string_view bytes) { return DecodeFileBytes(bytes, bytes.size()); }

// The encoding is judged on `all`, though just the first `decodeBytes` are decoded. A cut through
// a character therefore does not switch UTF-8 text to code page 932: the bytes left of that
// character become one replacement character each.
Text DecodeFileBytes(std::string_view all, std::size_t decodeBytes) {
  std::string_view bytes = all.substr(0, decodeBytes);
  if (!IsValidUtf8(all)) return DecodeCp932(bytes);
  // Byte-order marks that editors put in front (some more than once) are no part of the first line.
  while (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return FromUtf8(bytes);
}

Text DecodeLine(std::string_view bytes) { return IsValidUtf8(bytes) ? FromUtf8(bytes) : DecodeCp932(bytes); }

Text DecodeCodePage932(std::string_view bytes) { return DecodeCp932(bytes); }

std::string_view Utf8Prefix(std::string_view utf8, std::size_t maxBytes) {
  if (utf8.size() <= maxBytes) return utf8;
  // utf8[end] exists because the text is longer than `maxBytes`. For 61 E2 82 AC and a limit of 3,
  // `end` steps from 3 to 1 and the result is 61 alone.
  std::size_t end = maxBytes;
  // Step back over continuation bytes so the cut falls before a character's first byte.
  while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
  return utf8.substr(0, end);
}

bool Contains(std::u32string_view t, std::u32string_view q) { return ContainsFrom(t, q, 1); }

// `from` counts from 1, and 0 means the same as 1. An empty `t` contains nothing, not even an
// empty `q`, while an empty `q` is found in any other text, even with `from` past its end.
bool ContainsFrom(std::u32string_view t, std::u32string_view q, std::size_t from) {
  if (t.empty()) return false;
  const std::size_t start = from == 0 ? 0 : from - 1;
  if (q.empty()) return true;
  // The first test must come first, or the subtraction could wrap around.
  if (start >= t.size() || q.size() > t.size() - start) return false;
  return t.find(q, start) != std::u32string_view::npos;
}

Text Trim(const Text& t) { return Text(TrimmedView(t)); }

// Strips U+0020 only, so tabs stay. The result points into the caller's text and must not outlive
// it, which is why Trim returns a copy.
std::u32string_view TrimmedView(std::u32string_view t) {
  const auto first = t.find_first_not_of(U' ');
  if (first == std::u32string_view::npos) return {};
  const auto last = t.find_last_not_of(U' ');
  return t.substr(first, last - first + 1);
}

namespace {

bool IsLineBreak(char32_t c) {
  return c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' || c == U'\u0085' || c == U'\u2028' || c == U'\u2029';
}

// A tab counts here but not in IsLineBreak, so FlattenControls replaces it and FlattenLineBreaks
// leaves it.
bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F || IsLineBreak(c); }

template <typename Test>
Text SpacesFor(Text t, Test test) {
  for (char32_t& c : t)
    if (test(c)) c = U' ';
  return t;
}

}  // namespace

Text FlattenControls(const Text& t) { return SpacesFor(t, IsControl); }

bool HasControls(std::u32string_view t) { return std::any_of(t.begin(), t.end(), IsControl); }

Text ShownForeignText(const Text& t) {
  Text shown = FlattenControls(t);
  for (char32_t& c : shown) {
    // These are the invisible marks that steer text direction and could make a title display in
    // another order than it is stored.
    if (c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)) {
      c = 0xFFFD;
    }
  }
  return shown;
}

Text FlattenLineBreaks(const Text& t) { return SpacesFor(t, IsLineBreak); }

// Reads as far as it can and gives 0 when there is no digit. Blanks are skipped between digits
// too, so "1 2" is 12. Any other character or a second point ends the number: "12,5" is 12.
double ReadNumber(const Text& t) {
  auto isBlank = [](char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r'; };
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < t.size() && isBlank(t[i])) ++i;
  };
  skipBlanks();
  bool negative = false;
  if (i < t.size() && (t[i] == U'+' || t[i] == U'-')) {
    negative = t[i] == U'-';
    ++i;
  }
  double value = 0;
  bool fraction = false;
  double scale = 1;
  for (;; ++i) {
    skipBlanks();
    if (i >= t.size()) break;
    const char32_t c = t[i];
    if (c >= U'0' && c <= U'9') {
      if (fraction) {
        scale /= 10;
        value += (c - U'0') * scale;
      } else {
        value = value * 10 + (c - U'0');
      }
    } else if (c == U'.' && !fraction) {
      fraction = true;
    } else {
      break;
    }
  }
  return negative ? -value : value;
}

double ReadNumber(std::string_view utf8) { return ReadNumber(FromUtf8(utf8)); }

double RoundHalfEven(double value) {
  if (!std::isfinite(value)) return value;
  return std::nearbyint(value);  // the default rounding mode rounds halves to even
}

std::int32_t RoundToInt32(double value) {
  const double r = RoundHalfEven(value);
  if (std::isnan(r)) return 0;
  // The limits are tested before the cast, because converting a double outside the range of the
  // integer is undefined. Both limits are exact in a double.
  if (r >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  if (r <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(r);
}

// 600 becomes "0000600" and then "0600". Longer numbers keep their last four characters, so 12345
// gives "2345".
Text FourDigits(long long value) {
  const Text padded = U"0000" + FromUtf8(std::to_string(value));
  return padded.substr(padded.size() - 4);
}

}  // namespace tarvik::text
