/*
 * Checks the in-memory form of an INI file: it is built from raw bytes, asked for values by
 * section and key, changed one value at a time, and turned back into bytes. Lookup tolerates
 * damaged lines, mixed line ends and mixed encodings, while a change must leave the bytes of other
 * lines as they were. The last test covers the rules for names and values that keep one entry on
 * one line.
 */
#include "settings/ini_document.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvik {
namespace {

using namespace std::string_literals;

// An absent key gives no value, while a key with nothing after "=" gives an empty one; callers
// rely on this to decide whether a default applies.
TEST(IniDocument, FindsValuesOfHandEditedAndDamagedFiles) {
  struct Case {
    std::string file;
    std::string section, key;
    std::optional<std::string> expected;
  } cases[] = {
      {"[Tarvik]\nMainWin=OFF\n", "tarvik", "MAINWIN", "OFF"},      // letter case of names
      {"  [ TARVIK ]  \r\n\t mainwin\t=  on x \t\r\n", "Tarvik", "MainWin", "on x"},  // blanks
      {"[Tarvik]\nMainWin=\n", "Tarvik", "MainWin", ""},             // present but empty
      {"MainWin=OFF\n[Tarvik]\n", "Tarvik", "MainWin", std::nullopt},  // key outside any section
      {"[Other]\nMainWin=OFF\n[Tarvik]\n", "Tarvik", "MainWin", std::nullopt},
      {"[Tarvik]\nMainWin OFF\n", "Tarvik", "MainWin OFF", std::nullopt},  // no "="
      {"[Tarvik]\n;MainWin=OFF\n", "Tarvik", ";MainWin", std::nullopt},    // comment line
      {"[Tarvik]\nFontSet=09a=b\n", "Tarvik", "FontSet", "09a=b"},         // first "=" splits
      {"[Tarvik]\na=1\n[Other]\n[tarvik]\nb=2\n", "Tarvik", "b", "2"},     // section opened twice
      {"[Tarvik]\na=1\n[Tarvik]\na=2\n", "Tarvik", "a", "1"},              // first key counts
      {"[Tarvik]\na=1\na=2\n", "Tarvik", "a", "1"},
      {"[Tarvik\na=1\n", "Tarvik", "a", "1"},                              // header without "]"
      {"\xEF\xBB\xBF[Tarvik]\na=1\n", "Tarvik", "a", "1"},                 // byte order mark
      {"[Tarvik]\na=x\0y\nb=2\n"s, "Tarvik", "b", "2"},                    // NUL inside a line
      {"[Tarvik]\na=x\0y\n"s, "Tarvik", "a", "x\0y"s},
      {"[Tarvik]\r\na=1", "Tarvik", "a", "1"},                             // no line end at the end
      {"[Tarvik]\rFile_No=2\rMainWin=OFF\r", "Tarvik", "MainWin", "OFF"},  // lines ended by a lone CR
      {"", "Tarvik", "a", std::nullopt},
  };
  for (const auto& c : cases) {
    const IniDocument document(c.file);
    const auto found = document.Find(c.section, c.key);
    // Stops the test on a mismatch, so the expected value is not read below when there is none.
    ASSERT_EQ(found.has_value(), c.expected.has_value()) << c.file;
    if (found) {
      EXPECT_EQ(std::string(*found), *c.expected) << c.file;
    }
  }
}

// Set replaces the line that Find would return, or adds a line after the last key of the section's
// first opening. In a replaced line the key's spelling and the blanks around "=" stay and blanks
// after the value go: "  mainwin = ON  " becomes "  mainwin = OFF". A last line without an end
// gets one before anything is added after it.
TEST(IniDocument, WriteChangesOnlyTheLineItOwns) {
  struct Case {
    const char* what;
    std::string before, key, value, after;
  } cases[] = {
      {"in place, keeping spelling and the blanks before the value",
       "; options\r\n[tarvik]\r\n  mainwin = ON  \r\nX=1\r\n", "MainWin", "OFF",
       "; options\r\n[tarvik]\r\n  mainwin = OFF\r\nX=1\r\n"},
      {"after the last key of the section, before blank lines and the next section",
       "[Tarvik]\na=1\n\n[Other]\nb=2\n", "c", "3", "[Tarvik]\na=1\nc=3\n\n[Other]\nb=2\n"},
      {"right after a header without keys", "[Tarvik]\n[Other]\n", "c", "3", "[Tarvik]\nc=3\n[Other]\n"},
      {"a new section at the end, with the file's CR LF", "[Other]\r\nb=2", "c", "3",
       "[Other]\r\nb=2\r\n[Tarvik]\r\nc=3\r\n"},
      {"a new file", "", "c", "3", "[Tarvik]\nc=3\n"},
      {"a key of the same name in another section or outside any section is not ours",
       "MainWin=X\n[Other]\nMainWin=Y\n", "MainWin", "ON", "MainWin=X\n[Other]\nMainWin=Y\n[Tarvik]\nMainWin=ON\n"},
      {"the key found in the second opening of the section is the one replaced",
       "[Tarvik]\na=1\n[Other]\n[TARVIK]\nb=2\n", "B", "5", "[Tarvik]\na=1\n[Other]\n[TARVIK]\nb=5\n"},
      {"a new key goes to the first opening", "[Tarvik]\na=1\n[Other]\n[Tarvik]\nb=2\n", "c", "3",
       "[Tarvik]\na=1\nc=3\n[Other]\n[Tarvik]\nb=2\n"},
      {"the last line had no line end", "[Tarvik]\na=1", "b", "2", "[Tarvik]\na=1\nb=2\n"},
      {"lines ended by a lone CR are lines too, and a new one ends the same way", "[Tarvik]\ra=1\rb=2\r", "a", "5",
       "[Tarvik]\ra=5\rb=2\r"},
      {"a new key after lines ended by a lone CR", "[Tarvik]\ra=1", "c", "3", "[Tarvik]\ra=1\rc=3\r"},
      {"a new key ends as the line before it, so that no two lines join", "[Tarvik]\ra=1\n\nz", "c", "3",
       "[Tarvik]\ra=1\nc=3\n\nz"},
      {"damaged lines stay", "junk\0\xff\n[Tarvik]\nno equals sign\n=\na=1\n"s, "a", "",
       "junk\0\xff\n[Tarvik]\nno equals sign\n=\na=\n"s},
  };
  // In the case of mixed line ends the header ends with CR but a=1 with LF, so c=3 takes LF. With
  // CR, it would merge with the LF of the blank line after it into one CR LF, and that blank line
  // would be lost.
  for (const auto& c : cases) {
    IniDocument document(c.before);
    document.Set("Tarvik", c.key, c.value);
    EXPECT_EQ(document.Bytes(), c.after) << c.what;
    // The fallback text tells a missing key from a stored empty value, which the last case writes.
    EXPECT_EQ(document.Find("Tarvik", c.key).value_or("<absent>"), c.value) << c.what;
  }
}

// The encoding has to be decided line by line: one byte that is not valid UTF-8 in another
// program's section must not change how the UTF-8 lines are read.
TEST(IniDocument, EachLineIsReadInItsOwnEncodingAndKeepsItsBytes) {
  // A UTF-8 line, a Latin-1 line (not valid UTF-8, so code page 932) and code page 932 lines.
  const std::string utf8 = "[Other]\r\nName=メモ帳\r\n";
  const std::string latin1 = "[Desktop]\r\nWallpaper=C:\\Users\\Jos\xe9\\bg.bmp\r\n";
  const std::string cp932 = "[Tarvik]\r\nSTName1=\x90\xdd\x92\xe8\x82\x50\r\nSTName2=\xc3\xbd\xc4\r\n";
  IniDocument document(utf8 + latin1 + cp932);
  EXPECT_EQ(document.Find("Other", "Name").value_or(""), "メモ帳");
  EXPECT_EQ(document.Find("Tarvik", "STName1").value_or(""), "設定１");
  EXPECT_EQ(document.Find("Tarvik", "STName2").value_or(""), "ﾃｽﾄ");

  // STName2 is written as UTF-8 while STName1, in the same section, keeps its code page 932 bytes
  // and must still read correctly afterwards.
  document.Set("Tarvik", "STName2", "仕事");
  // FontSet is new, so it goes after the last key and takes that line's CR LF.
  document.Set("Tarvik", "FontSet", "09ＭＳ ゴシック");
  EXPECT_EQ(document.Bytes(), utf8 + latin1 +
                                  "[Tarvik]\r\nSTName1=\x90\xdd\x92\xe8\x82\x50\r\nSTName2=仕事\r\n"
                                  "FontSet=09ＭＳ ゴシック\r\n");
  EXPECT_EQ(document.Find("Tarvik", "STName1").value_or(""), "設定１");
  EXPECT_EQ(document.Find("Tarvik", "STName2").value_or(""), "仕事");
}

TEST(IniDocument, NamesAndValuesThatWouldAddLinesAreNotStorable) {
  // A value is cut at the first CR, LF or NUL and the rest is dropped, not escaped. Otherwise the
  // text after the break would be read back as a header and a key of its own.
  EXPECT_EQ(StorableValue("name\r\n[Tarvik]\nMainWin=OFF"), "name");
  EXPECT_EQ(StorableValue("a\nb"), "a");
  EXPECT_EQ(StorableValue("a\0b"s), "a");
  // Blanks, "=" and ";" need no cutting, since a line is split at its first "=" only.
  EXPECT_EQ(StorableValue(" plain = text ; "), " plain = text ; ");

  // None of these could be found again under the same name: "a=b" would be split at its "=", "[a]"
  // would read as a header and ";a" as a comment.
  for (const std::string& key : {""s, "  "s, "a=b"s, "a\nb"s, "a\rb"s, "[a]"s, ";a"s, "a\0b"s}) {
    EXPECT_FALSE(IsStorableKeyName(key)) << key;
  }
  // Blanks around a name are allowed because lookup ignores them.
  EXPECT_TRUE(IsStorableKeyName(" File_No "));
  // "]" is refused here because it closes a header.
  for (const std::string& section : {""s, " "s, "a]b"s, "a\nb"s, "a\0b"s}) {
    EXPECT_FALSE(IsStorableSectionName(section)) << section;
  }
  EXPECT_TRUE(IsStorableSectionName("Tarvik"));
}

}  // namespace
}  // namespace tarvik
