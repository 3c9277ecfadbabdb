// Profile bytes -> read keys -> write one key -> bytes: the write changes only its own key's line
// (or adds it, with its section when that is missing), every other line stays byte for byte in
// whatever encoding it is, and the value reads back as written.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "checks.h"
#include "memory_files.h"
#include "settings/ini_document.h"
#include "settings/ini_profile_store.h"

using namespace tarvik;

namespace {

struct Line {
  std::string content;  // without its line end
  std::string end;      // "\n", "\r\n", "\r" or nothing
};

std::vector<Line> Lines(const std::string& bytes) {
  std::vector<Line> lines;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    // Lines end at LF, CR LF or a lone CR.
    const std::size_t contentEnd = bytes.find_first_of("\r\n", pos);
    if (contentEnd == std::string::npos) {
      lines.push_back({bytes.substr(pos), ""});
      break;
    }
    const std::size_t end = bytes.compare(contentEnd, 2, "\r\n") == 0 ? contentEnd + 2 : contentEnd + 1;
    lines.push_back({bytes.substr(pos, contentEnd - pos), bytes.substr(contentEnd, end - contentEnd)});
    pos = end;
  }
  return lines;
}

bool SameLine(const Line& a, const Line& b) { return a.content == b.content && a.end == b.end; }

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// A line that names `key` before its "=".
bool IsKeyLine(const std::string& content, std::string_view key) {
  const auto equals = content.find('=');
  return equals != std::string::npos && Lower(TrimBlanks(std::string_view(content).substr(0, equals))) == Lower(key);
}

bool IsSectionLine(const std::string& content, std::string_view section) {
  return content == "[" + std::string(section) + "]";
}

void CheckOnlyTheKeysLineChanged(const std::string& before, const std::string& after, std::string_view section,
                                 std::string_view key) {
  const std::vector<Line> old = Lines(before), now = Lines(after);
  std::size_t prefix = 0;
  while (prefix < old.size() && prefix < now.size() && SameLine(old[prefix], now[prefix])) ++prefix;
  std::size_t suffix = 0;
  while (suffix < old.size() - prefix && suffix < now.size() - prefix &&
         SameLine(old[old.size() - 1 - suffix], now[now.size() - 1 - suffix])) {
    ++suffix;
  }
  const std::vector<Line> gone(old.begin() + static_cast<long>(prefix), old.end() - static_cast<long>(suffix));
  const std::vector<Line> came(now.begin() + static_cast<long>(prefix), now.end() - static_cast<long>(suffix));
  fuzz::Check(gone.size() <= 1, "at most one line of the file changes");
  fuzz::Check(came.size() >= gone.size() && came.size() <= 3, "at most the key, its section and a line end come");
  std::size_t c = 0;
  if (gone.size() == 1) {
    const Line& was = gone[0];
    if (was.end.empty() && came[0].content == was.content && !came[0].end.empty()) {
      // The last line had no line end: it gets one and stays as it was.
    } else if (IsKeyLine(was.content, key) && IsKeyLine(came[0].content, key)) {
      // The key's line keeps everything up to its value and its line end.
      const auto equals = was.content.find('=');
      fuzz::Check(came[0].content.compare(0, equals + 1, was.content, 0, equals + 1) == 0, "the key keeps its spelling");
      fuzz::Check(came[0].end == was.end, "the key's line keeps its line end");
    } else {
      fuzz::Fail("only the key's line, or a last line without a line end, may change");
    }
    c = 1;
  }
  for (; c < came.size(); ++c) {
    fuzz::Check(IsKeyLine(came[c].content, key) || IsSectionLine(came[c].content, section),
                "a new line is the key's or its section's");
  }
}

const std::array<const char*, 4> kSections{"Tarvik", "tarvik", " Desktop ", "boot"};
const std::array<const char*, 6> kKeys{"File_No", "FONTSET", "STName1", " key ", "SCRNSAVE.EXE", "a"};
const std::array<const char*, 7> kValues{"ON", "", "  12  ", "09ＭＳ ゴシック", "a=b;c", "x\r\ny", "[Tarvik]"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  unsigned hash = 2166136261u;
  for (const char ch : bytes) hash = (hash ^ static_cast<unsigned char>(ch)) * 16777619u;
  const std::string section = kSections[hash % kSections.size()];
  const std::string key = kKeys[(hash / 7) % kKeys.size()];
  // Half of the runs write a value taken from the input's last bytes, whatever they are.
  const std::string value = (hash / 49) % 2 == 0 ? std::string(kValues[(hash / 98) % kValues.size()])
                                                  : bytes.substr(bytes.size() - std::min<std::size_t>(size, 24));

  fuzz::MemoryFiles files;
  files.content["/p/WIN.INI"] = bytes;
  IniProfileStore store(files, "/p/WIN.INI");
  for (const char* k : kKeys) {
    const std::string read = store.GetProfileString(section, k, "", kProfileBufferSize);
    fuzz::Check(read.size() < kProfileBufferSize, "a value fits the buffer");
    fuzz::Check(text::IsValidUtf8(read), "a value is UTF-8 whatever the file's encodings");
    fuzz::Check(read.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos, "a value is one line");
  }

  fuzz::Check(store.WriteProfileString(section, key, value), "a key with a storable name is written");
  const std::string after = files.content["/p/WIN.INI"];
  fuzz::Check(text::IsValidUtf8(after) || !text::IsValidUtf8(bytes), "a UTF-8 profile stays UTF-8");
  std::string stored(StorableValue(value));
  if (!text::IsValidUtf8(stored)) stored = text::ToUtf8(text::FromUtf8(stored));
  const std::string expected(text::Utf8Prefix(TrimBlanks(stored), kProfileBufferSize - 1));
  fuzz::Check(store.GetProfileString(section, key, "", kProfileBufferSize) == expected, "the value reads back");
  CheckOnlyTheKeysLineChanged(bytes, after, TrimBlanks(section), TrimBlanks(key));
  return 0;
}
