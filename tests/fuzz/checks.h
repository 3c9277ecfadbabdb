// What every fuzz target checks about the texts it gets back.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/text.h"

namespace tarvik::fuzz {

// Ends the run with a finding: libFuzzer keeps the input that led here.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

inline void Check(bool holds, const char* what) {
  if (!holds) Fail(what);
}

// A character the program can hold: a Unicode scalar value.
inline bool IsScalar(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// `text` was read from the UTF-8 `bytes`: each character is the one its bytes encode, or U+FFFD
// standing for exactly one byte that is not part of a valid sequence, and nothing is left over.
inline bool ReadFromUtf8(const Text& text, std::string_view bytes) {
  std::size_t at = 0;
  for (const char32_t c : text) {
    if (!IsScalar(c)) return false;
    const std::string encoded = text::ToUtf8(Text(1, c));
    if (bytes.substr(at, encoded.size()) == encoded) {
      at += encoded.size();
    } else if (c == U'\uFFFD' && at < bytes.size()) {
      ++at;
    } else {
      return false;
    }
  }
  return at == bytes.size();
}

}  // namespace tarvik::fuzz
