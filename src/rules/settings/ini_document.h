// The bytes of an INI file as the profile calls see them: sections in brackets, "key=value" lines,
// everything else kept as it stands. A change rewrites only the line it owns (or inserts one), so
// comments, blank lines, foreign sections, damaged lines and lines in any encoding survive byte
// for byte. Values are read line by line: a line that is valid UTF-8 is UTF-8, any other is code
// page 932, so a file that several programs wrote in their own encodings stays readable.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik {

class IniDocument {
 public:
  // `bytes` is the whole file, as read.
  explicit IniDocument(std::string bytes);

  // The value of `key` in `section` as UTF-8, without surrounding blanks; nullopt when absent.
  // Names match without regard to ASCII letter case. A section opened more than once counts as
  // one; of two lines with the same key the first counts.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;

  // Stores `value` for `key`: in place of the value that Find reads (the line keeps its key
  // spelling and everything before the value), else as a new line after the last key of the
  // section's first opening, else in a new section at the end. New lines take the file's line
  // end (CR LF, LF or CR). The caller passes names and a UTF-8 value without line breaks (see
  // IsStorableName and StorableValue); the line written is UTF-8 whatever the file's other lines
  // are, and they keep their bytes.
  void Set(std::string_view section, std::string_view key, std::string_view value);

  const std::string& Bytes() const { return bytes_; }

 private:
  enum class Kind { Other, Section, Key };
  struct Line {
    std::size_t begin = 0;       // first byte of the line
    std::size_t contentEnd = 0;  // the line without its line end
    std::size_t end = 0;         // after the line end (LF, CR LF or a lone CR), if any
    Kind kind = Kind::Other;
    // Section name or key without blanks, as offset and length (offsets survive moves of bytes_).
    std::size_t nameBegin = 0, nameSize = 0;
    // Key lines: the value without surrounding blanks. A new value replaces the old one and the
    // blanks after it; the blanks after "=" stay.
    std::size_t valueBegin = 0, valueSize = 0;
  };

  std::string_view NameOf(const Line& line) const { return std::string_view(bytes_).substr(line.nameBegin, line.nameSize); }

  void Parse();
  // Index of the line holding `key` in `section`, or npos.
  std::size_t FindLine(std::string_view section, std::string_view key) const;
  // The line end of the file (its first one), and of one line; literals, never views of bytes_.
  std::string_view LineEnd() const;
  std::string_view EndOf(const Line& line) const;

  std::string bytes_;
  std::vector<Line> lines_;
};

// A section or key name that can be written without changing the file's structure: not empty
// after removing blanks, no line break or NUL, no "]" in a section name, no "=" in a key, and a
// key that does not begin like a section or a comment.
bool IsStorableSectionName(std::string_view section);
bool IsStorableKeyName(std::string_view key);

// The part of `value` that one line can hold: up to the first CR, LF or NUL. A value typed by the
// user must not add lines of its own to the file.
std::string_view StorableValue(std::string_view value);

// Blanks around names and values: spaces and tabs.
std::string_view TrimBlanks(std::string_view s);

}  // namespace tarvik
