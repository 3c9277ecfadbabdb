#include "settings/ini_document.h"

#include "core/text.h"

namespace tarvik {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineBreaksAndNul("\r\n\0", 3);

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// Offsets [begin, end) of `s` narrowed to leave out blanks at both ends.
void NarrowToNonBlank(std::string_view s, std::size_t& begin, std::size_t& end) {
  while (begin < end && IsBlank(s[begin])) ++begin;
  while (end > begin && IsBlank(s[end - 1])) --end;
}

}  // namespace

std::string_view TrimBlanks(std::string_view s) {
  std::size_t begin = 0, end = s.size();
  NarrowToNonBlank(s, begin, end);
  return s.substr(begin, end - begin);
}

std::string_view StorableValue(std::string_view value) {
  return value.substr(0, value.find_first_of(kLineBreaksAndNul));
}

bool IsStorableSectionName(std::string_view section) {
  const std::string_view name = TrimBlanks(section);
  return !name.empty() && name.find_first_of(kLineBreaksAndNul) == std::string_view::npos &&
         name.find(']') == std::string_view::npos;
}

bool IsStorableKeyName(std::string_view key) {
  const std::string_view name = TrimBlanks(key);
  return !name.empty() && name.find_first_of(kLineBreaksAndNul) == std::string_view::npos &&
         name.find('=') == std::string_view::npos && name.front() != '[' && name.front() != ';';
}

IniDocument::IniDocument(std::string bytes) : bytes_(std::move(bytes)) { Parse(); }

void IniDocument::Parse() {
  lines_.clear();
  const std::string_view all = bytes_;
  std::size_t pos = 0;
  while (pos < all.size()) {
    Line line;
    line.begin = pos;
    // A line ends at LF, CR LF or a lone CR (files of old editors).
    const std::size_t lineEnd = all.find_first_of("\r\n", pos);
    if (lineEnd == std::string_view::npos) {
      line.contentEnd = line.end = all.size();
    } else {
      line.contentEnd = lineEnd;
      line.end = all.substr(lineEnd, 2) == "\r\n" ? lineEnd + 2 : lineEnd + 1;
    }
    std::size_t start = pos;
    if (pos == 0 && all.starts_with(kUtf8ByteOrderMark)) start = kUtf8ByteOrderMark.size();
    while (start < line.contentEnd && IsBlank(all[start])) ++start;

    if (start < line.contentEnd && all[start] == '[') {
      // A section name ends at "]"; a damaged header without one ends at the line end.
      std::size_t nameBegin = start + 1;
      std::size_t nameEnd = all.substr(0, line.contentEnd).find(']', nameBegin);
      if (nameEnd == std::string_view::npos) nameEnd = line.contentEnd;
      NarrowToNonBlank(all, nameBegin, nameEnd);
      line.kind = Kind::Section;
      line.nameBegin = nameBegin;
      line.nameSize = nameEnd - nameBegin;
    } else if (start < line.contentEnd && all[start] != ';') {
      const std::size_t equals = all.substr(0, line.contentEnd).find('=', start);
      if (equals != std::string_view::npos) {
        std::size_t keyBegin = start, keyEnd = equals;
        NarrowToNonBlank(all, keyBegin, keyEnd);
        std::size_t valueBegin = equals + 1, valueEnd = line.contentEnd;
        NarrowToNonBlank(all, valueBegin, valueEnd);
        line.kind = Kind::Key;
        line.nameBegin = keyBegin;
        line.nameSize = keyEnd - keyBegin;
        line.valueBegin = valueBegin;
        line.valueSize = valueEnd - valueBegin;
      }
    }
    lines_.push_back(line);
    pos = line.end;
  }
}

std::size_t IniDocument::FindLine(std::string_view section, std::string_view key) const {
  section = TrimBlanks(section);
  key = TrimBlanks(key);
  bool inSection = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    if (line.kind == Kind::Section) {
      inSection = EqualsIgnoringCase(NameOf(line), section);
    } else if (inSection && line.kind == Kind::Key && EqualsIgnoringCase(NameOf(line), key)) {
      return i;
    }
  }
  return std::string::npos;
}

std::optional<std::string> IniDocument::Find(std::string_view section, std::string_view key) const {
  const std::size_t i = FindLine(section, key);
  if (i == std::string::npos) return std::nullopt;
  const Line& line = lines_[i];
  const std::string_view all = bytes_;
  const std::string_view value = all.substr(line.valueBegin, line.valueSize);
  // Each line in its own encoding. Names are looked up in ASCII, and the bytes of brackets, "=",
  // blanks and line ends mean the same in both encodings (none is the second byte of a code page
  // 932 character), so the structure of a line is found in its bytes whatever it holds.
  if (text::IsValidUtf8(all.substr(line.begin, line.contentEnd - line.begin))) return std::string(value);
  return text::ToUtf8(text::DecodeCodePage932(value));
}

std::string_view IniDocument::EndOf(const Line& line) const {
  if (line.end == line.contentEnd) return "";
  if (line.end - line.contentEnd == 2) return "\r\n";
  return bytes_[line.contentEnd] == '\r' ? "\r" : "\n";
}

std::string_view IniDocument::LineEnd() const {
  for (const Line& line : lines_) {
    if (line.end > line.contentEnd) return EndOf(line);
  }
  return "\n";
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  section = TrimBlanks(section);
  key = TrimBlanks(key);
  std::string_view eol = LineEnd();

  if (const std::size_t i = FindLine(section, key); i != std::string::npos) {
    const Line& line = lines_[i];
    bytes_.replace(line.valueBegin, line.contentEnd - line.valueBegin, value);
    Parse();
    return;
  }

  std::string addition;
  std::size_t insertAt = bytes_.size();
  std::size_t after = std::string::npos;  // the line that the new key follows
  for (std::size_t i = 0; i < lines_.size() && after == std::string::npos; ++i) {
    if (lines_[i].kind != Kind::Section || !EqualsIgnoringCase(NameOf(lines_[i]), section)) continue;
    after = i;
    for (std::size_t j = i + 1; j < lines_.size() && lines_[j].kind != Kind::Section; ++j) {
      if (lines_[j].kind == Kind::Key) after = j;
    }
  }
  if (after != std::string::npos) {
    insertAt = lines_[after].end;
    if (lines_[after].end == lines_[after].contentEnd) {
      addition += eol;  // the last line had no line end
    } else {
      // The new line ends as the line before it: in a file of mixed line ends, a lone CR put in
      // front of a line that begins with LF would join the two into one CR LF.
      eol = EndOf(lines_[after]);
    }
  } else {
    if (!lines_.empty() && lines_.back().end == lines_.back().contentEnd) addition += eol;
    addition.append("[").append(section).append("]").append(eol);
  }
  addition.append(key).append("=").append(value).append(eol);
  bytes_.insert(insertAt, addition);
  Parse();
}

}  // namespace tarvik
