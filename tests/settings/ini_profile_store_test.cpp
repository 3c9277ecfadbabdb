/*
 * Checks how profile values are read from and written to INI text, and what happens to the file
 * around them. Most tests use real files in a temporary directory and compare the whole file after
 * a write, so a stray change to another line shows up. The race tests put another program's save
 * right before the replacing step, by overriding the file layer. The failure and cost tests use
 * files held in memory, which can refuse reads or replacements, report chosen sizes and count the
 * calls that reach them.
 */
#include "settings/ini_profile_store.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <utility>
#include <map>
#include <vector>

#include "platform/posix/posix_files.h"
#include "settings/temp_dir.h"

namespace tarvik {
namespace {

using namespace std::string_literals;
using testing::TempDir;

class IniProfileStoreTest : public ::testing::Test {
 protected:
  // `size` counts a terminating byte as the old profile calls did: 6 lets at most 5 bytes through.
  std::string Get(std::string_view section, std::string_view key, std::string_view def = "",
                  std::size_t size = kProfileBufferSize) {
    return store.GetProfileString(section, key, def, size);
  }

  // The order of these members matters: the store's initializer uses both the directory and the
  // file layer, so they must be constructed before it.
  TempDir dir;
  PosixFiles files;
  IniProfileStore store{files, dir.Path() + "WIN.INI"};
};

TEST_F(IniProfileStoreTest, FirstWriteCreatesTheFileAndItsDirectories) {
  IniProfileStore nested(files, dir.Path() + "config/tarvik/WIN.INI");
  // Reading a profile that does not exist yet is no error and gives the default.
  EXPECT_EQ(nested.GetProfileString("Tarvik", "File_No", "", kProfileBufferSize), "");
  ASSERT_TRUE(nested.WriteProfileString("Tarvik", "File_No", "1"));
  EXPECT_EQ(dir.Read("config/tarvik/WIN.INI"), "[Tarvik]\nFile_No=1\n");
  // Section and key are looked up without regard to letter case, though the file keeps the
  // spelling of the write.
  EXPECT_EQ(nested.GetProfileString("tarvik", "FILE_NO", "", kProfileBufferSize), "1");
}

TEST_F(IniProfileStoreTest, RoundTripKeepsOtherSectionsAndCommentsByteForByte) {
  const std::string before =
      "; written by hand\r\n"
      "[Desktop]\r\n"
      "IconTitleFaceName = Sans \r\n"
      "\r\n"
      "[tarvik]\r\n"
      "mainwin=ON\r\n"
      "; set names follow\r\n"
      "STName1=設定  1　に変更\r\n"
      "\r\n"
      "[Other]\r\n"
      "MainWin=keep\r\n";
  dir.Write("WIN.INI", before);

  // The line is found as "mainwin" under "[tarvik]". Only its value is replaced, so the spelling
  // already in the file stays, and the MainWin of [Other] must not be touched.
  EXPECT_TRUE(store.WriteProfileString("Tarvik", "MainWin", "OFF"));
  // A new key goes after the last key line of its section, before the blank line that sets off
  // [Other]. It takes the CRLF line ending of the file.
  EXPECT_TRUE(store.WriteProfileString("Tarvik", "SetTime", "5"));
  EXPECT_TRUE(store.WriteProfileString("Tarvik", "STName1", "仕事"));
  // A section the file lacks is added at its end.
  EXPECT_TRUE(store.WriteProfileString("Fresh", "k", "v"));

  EXPECT_EQ(dir.Read("WIN.INI"),
            "; written by hand\r\n"
            "[Desktop]\r\n"
            "IconTitleFaceName = Sans \r\n"
            "\r\n"
            "[tarvik]\r\n"
            "mainwin=OFF\r\n"
            "; set names follow\r\n"
            "STName1=仕事\r\n"
            "SetTime=5\r\n"
            "\r\n"
            "[Other]\r\n"
            "MainWin=keep\r\n"
            "[Fresh]\r\n"
            "k=v\r\n");
  EXPECT_EQ(Get("Tarvik", "MainWin"), "OFF");
  EXPECT_EQ(Get("Other", "MainWin"), "keep");
  // Blanks around the value are dropped on reading, while the line on disk keeps them.
  EXPECT_EQ(Get("Desktop", "IconTitleFaceName"), "Sans");
}

TEST_F(IniProfileStoreTest, EveryCallSeesWhatAnotherEditorSaved) {
  ASSERT_TRUE(store.WriteProfileString("Tarvik", "AllTime", "ON"));
  // [Tarvik] is the last section at this point, so the appended SameWin belongs to it.
  dir.Write("WIN.INI", dir.Read("WIN.INI") + "SameWin=ON\n[Mine]\nx=1\n");
  EXPECT_EQ(Get("Tarvik", "SameWin"), "ON");
  // TimeLag must land behind SameWin and before [Mine], which works only if the write starts from
  // the file as it is now and not from what the store wrote earlier.
  ASSERT_TRUE(store.WriteProfileString("Tarvik", "TimeLag", "OFF"));
  EXPECT_EQ(dir.Read("WIN.INI"), "[Tarvik]\nAllTime=ON\nSameWin=ON\nTimeLag=OFF\n[Mine]\nx=1\n");
}

// Another program saves the profile while a write of ours is under way: after the program read
// the file, before its new file is put in place.
class SavesInBetween : public PosixFiles {
 public:
  bool ReplaceFile(const std::string& path, std::string_view bytes) override {
    // The hook is emptied before it is called, so the other program saves once and a second try
    // meets a quiet file. With the hook left in place, each try would collide again.
    if (auto save = std::exchange(inBetween, nullptr)) save();
    return PosixFiles::ReplaceFile(path, bytes);
  }
  ReplaceOutcome ReplaceFileIfUnchanged(const std::string& path, std::string_view bytes,
                                        const std::optional<FileStamp>& expected) override {
    // The save has to come before the base call, which then finds a file that no longer matches
    // `expected`.
    if (auto save = std::exchange(inBetween, nullptr)) save();
    return PosixFiles::ReplaceFileIfUnchanged(path, bytes, expected);
  }
  std::function<void()> inBetween;
};

// What the other program changed stays, and the program's own change is made on top of it; where
// both changed the same key, the program's change, the later one, wins.
TEST(IniProfileStoreRace, AnotherProgramsSaveBetweenReadAndRenameIsKept) {
  // A rename puts a new file at the path, while writing in place keeps the same file and changes
  // its bytes. The store has to notice both.
  enum class How { Renamed, InPlace };
  struct Case {
    const char* name;
    const char* before;  // nullptr: no file
    How how;
    const char* theirs;
    const char* after;
  };
  const Case cases[] = {
      {"put in place by a rename", "[Tarvik]\nAllTime=OFF\n[Other]\na=1\n", How::Renamed,
       "[Tarvik]\nAllTime=OFF\nSameWin=ON\n[Other]\na=2\n", "[Tarvik]\nAllTime=ON\nSameWin=ON\n[Other]\na=2\n"},
      {"written in place, same size", "[Tarvik]\nAllTime=OFF\n[Other]\na=1\n", How::InPlace,
       "[Tarvik]\nAllTime=OFF\n[Other]\na=9\n", "[Tarvik]\nAllTime=ON\n[Other]\na=9\n"},
      {"our key changed too", "[Tarvik]\nAllTime=OFF\n", How::Renamed, "[Tarvik]\nAllTime=NO\nk=v\n",
       "[Tarvik]\nAllTime=ON\nk=v\n"},
      {"made where there was none", nullptr, How::Renamed, "[Other]\na=1\n", "[Other]\na=1\n[Tarvik]\nAllTime=ON\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.Path() + "WIN.INI";
    if (c.before != nullptr) {
      dir.Write("WIN.INI", c.before);
      // Saved a while ago, as a profile is.
      const timespec old[2] = {{1'700'000'000, 0}, {1'700'000'000, 0}};
      // The old modification time makes the in-place save visible: that row keeps the file's size,
      // so the size alone would not give the change away.
      ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    }
    SavesInBetween files;
    IniProfileStore store(files, path);
    // This first read lets the store see the old content, so that the write below starts from
    // knowledge that the other save makes stale.
    EXPECT_EQ(store.GetProfileString("Tarvik", "AllTime", "", kProfileBufferSize), c.before ? "OFF" : "");
    files.inBetween = [&] {
      if (c.how == How::InPlace) {
        // Opening for input as well as output avoids truncation. The old bytes are overwritten
        // from the start, which gives exactly `theirs` because that row has the same length before
        // and after.
        std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out) << c.theirs;
      } else {
        dir.Write("WIN.INI.theirs", c.theirs);
        // A failed assertion here leaves only the lambda, not the test; the comparisons after the
        // write still run.
        ASSERT_EQ(std::rename((path + ".theirs").c_str(), path.c_str()), 0);
      }
    };
    // One call has to absorb the collision. In the third row the file said OFF when read and NO
    // when the write reached it; the result has ON together with their k=v.
    EXPECT_TRUE(store.WriteProfileString("Tarvik", "AllTime", "ON"));
    EXPECT_EQ(dir.Read("WIN.INI"), c.after);
    EXPECT_EQ(store.GetProfileString("Tarvik", "AllTime", "", kProfileBufferSize), "ON");
  }
}

// A file that another program saves again before every try is left to it: the write fails (the
// user is told) and the other program's last save stands.
TEST(IniProfileStoreRace, AFileThatKeepsChangingIsLeftToItsOtherWriter) {
  TempDir dir;
  class SavesEveryTime : public PosixFiles {
   public:
    ReplaceOutcome ReplaceFileIfUnchanged(const std::string& path, std::string_view bytes,
                                          const std::optional<FileStamp>& expected) override {
      // The temporary stream is closed at the end of this statement, so the complete text is on
      // disk before the rename puts it in place.
      std::ofstream(path + ".theirs", std::ios::binary) << "[Other]\nsave=" << ++saves << "\n";
      std::rename((path + ".theirs").c_str(), path.c_str());
      return PosixFiles::ReplaceFileIfUnchanged(path, bytes, expected);
    }
    int saves = 0;
  } files;
  IniProfileStore store(files, dir.Path() + "WIN.INI");
  EXPECT_FALSE(store.WriteProfileString("Tarvik", "AllTime", "ON"));
  // Each try causes one save, so the counter also shows how often the store tried before giving
  // up. The number in the remaining file must be the same one.
  EXPECT_EQ(files.saves, kWriteAttempts);
  EXPECT_EQ(dir.Read("WIN.INI"), "[Other]\nsave=" + std::to_string(kWriteAttempts) + "\n");
}

TEST_F(IniProfileStoreTest, FileNameIsFoundWithoutRegardToLetterCase) {
  dir.Write("win.ini", "[Tarvik]\nFile_No=4\n");
  EXPECT_EQ(Get("Tarvik", "File_No"), "4");
  ASSERT_TRUE(store.WriteProfileString("Tarvik", "File_No", "5"));
  EXPECT_EQ(dir.Read("win.ini"), "[Tarvik]\nFile_No=5\n");
  // The write went to the file that was found under the other spelling; a second WIN.INI beside it
  // would split the profile in two.
  EXPECT_FALSE(dir.Exists("WIN.INI"));
}

// Other programs' lines, in whatever encoding they wrote them, keep every byte.
TEST_F(IniProfileStoreTest, AWriteChangesOnlyItsOwnLineInAFileOfMixedEncodings) {
  // The byte E9 followed by a backslash is not valid UTF-8, while the Name line is UTF-8. No
  // single encoding fits the file, so converting it as a whole would damage one line or another.
  const std::string other = "[Other]\r\nName=メモ帳\r\n[Desktop]\r\nWallpaper=C:\\Users\\Jos\xe9\\bg.bmp\r\n";
  // [Tarvik] STName1=設定１ in code page 932.
  dir.Write("WIN.INI", other + "[Tarvik]\r\nFile_No=1\r\nSTName1=\x90\xdd\x92\xe8\x82\x50\r\n");
  ASSERT_TRUE(store.WriteProfileString("Tarvik", "FontSet", "09ＭＳ ゴシック"));
  ASSERT_TRUE(store.WriteProfileString("Tarvik", "File_No", "2"));
  EXPECT_EQ(dir.Read("WIN.INI"), other + "[Tarvik]\r\nFile_No=2\r\nSTName1=\x90\xdd\x92\xe8\x82\x50\r\n"
                                         "FontSet=09ＭＳ ゴシック\r\n");
  EXPECT_EQ(Get("Other", "Name"), "メモ帳");
  // The encoding is settled line by line: this value is decoded from code page 932, the Name value
  // above was UTF-8 already.
  EXPECT_EQ(Get("Tarvik", "STName1"), "設定１");
  EXPECT_EQ(Get("Tarvik", "FontSet"), "09ＭＳ ゴシック");
  // A line of code page 932 that is written becomes UTF-8.
  ASSERT_TRUE(store.WriteProfileString("Tarvik", "STName1", "設定１"));
  EXPECT_EQ(dir.Read("WIN.INI"), other + "[Tarvik]\r\nFile_No=2\r\nSTName1=設定１\r\nFontSet=09ＭＳ ゴシック\r\n");
}

TEST_F(IniProfileStoreTest, HugeLinesAndNulBytesNeitherFailNorGetLost) {
  const std::string megabyte(1 << 20, 'x');
  // The s suffix gives the literal its full length; as a plain C string it would end at the first
  // NUL.
  const std::string before = "[Tarvik]\n" + megabyte + "\nSTName1=" + megabyte + "\nbad\0line\nFile_No=3\0junk\n"s;
  dir.Write("WIN.INI", before);

  // A read is cut to the buffer size less the terminator, here 254 bytes of the megabyte.
  EXPECT_EQ(Get("Tarvik", "STName1"), std::string(254, 'x'));
  EXPECT_EQ(Get("Tarvik", "File_No"), "3");  // the value ends at the NUL
  ASSERT_TRUE(store.WriteProfileString("Tarvik", "MainWin", "ON"));
  // The cut applies to the returned value only. The write must put back the megabyte lines and the
  // bytes behind the NULs unshortened.
  EXPECT_EQ(dir.Read("WIN.INI"), before + "MainWin=ON\n"s);
  // Inserting into a section whose last key line holds the huge value.
  dir.Write("WIN.INI", "[Tarvik]\nSTName1=" + megabyte + "\n[Other]\n");
  ASSERT_TRUE(store.WriteProfileString("Tarvik", "File_No", "2"));
  EXPECT_EQ(dir.Read("WIN.INI"), "[Tarvik]\nSTName1=" + megabyte + "\nFile_No=2\n[Other]\n");
}

TEST_F(IniProfileStoreTest, ValueWithLineBreaksAddsNoLines) {
  dir.Write("WIN.INI", "[Tarvik]\nMainWin=ON\n");
  // The value is cut at its first line break, so only "name" is stored. Written whole, it would
  // add a second [Tarvik] section with a MainWin line of its own.
  ASSERT_TRUE(store.WriteProfileString("Tarvik", "STName1", "name\r\n[Tarvik]\nMainWin=OFF"));
  EXPECT_EQ(dir.Read("WIN.INI"), "[Tarvik]\nMainWin=ON\nSTName1=name\n");
  EXPECT_EQ(Get("Tarvik", "MainWin"), "ON");
}

TEST_F(IniProfileStoreTest, NamesThatWouldBreakTheFileAreRefused) {
  dir.Write("WIN.INI", "[Tarvik]\nMainWin=ON\n");
  // Refused are an empty key, a key with an equals sign or a line break, a section with a closing
  // bracket and an empty section. None of them could be read back under the same name, and the
  // file must stay as it was.
  EXPECT_FALSE(store.WriteProfileString("Tarvik", "", "x"));
  EXPECT_FALSE(store.WriteProfileString("Tarvik", "Main=Win", "x"));
  EXPECT_FALSE(store.WriteProfileString("Tarvik", "Main\nWin", "x"));
  EXPECT_FALSE(store.WriteProfileString("Tar]vik", "MainWin", "x"));
  EXPECT_FALSE(store.WriteProfileString("", "MainWin", "x"));
  EXPECT_EQ(dir.Read("WIN.INI"), "[Tarvik]\nMainWin=ON\n");
  EXPECT_EQ(Get("Tarvik", ""), "");
}

TEST_F(IniProfileStoreTest, ReadConventions) {
  dir.Write("WIN.INI", "[Tarvik]\nEmpty=\nJapanese=設定設定\n");
  EXPECT_EQ(Get("Tarvik", "Absent", "  dflt  "), "  dflt");  // only trailing blanks of a default go
  EXPECT_EQ(Get("Tarvik", "Absent", " "), "");
  EXPECT_EQ(Get("Tarvik", "Empty", "dflt"), "");  // present and empty is not absent
  EXPECT_EQ(Get("Tarvik", "Japanese", "", 6), "設");  // 5 bytes fit one 3-byte character
  EXPECT_EQ(Get("Tarvik", "Japanese", "", 7), "設定");
  EXPECT_EQ(Get("Tarvik", "Japanese", "", 0), "");
  // The default obeys the size too: 3 leaves 2 bytes, too few for the first 3-byte character, so
  // nothing is returned rather than a broken character.
  EXPECT_EQ(Get("Tarvik", "Absent", "設定", 3), "");
}

TEST(PrivateProfileString, ReadsAnyIniFileTheSameWay) {
  TempDir dir;
  PosixFiles files;
  dir.Write("system.ini", "[boot]\r\nshell=x\r\nSCRNSAVE.EXE= /usr/bin/saver --now  \r\n[other]\r\nSCRNSAVE.EXE=no\r\n");
  // The file was written as system.ini, so this path also depends on the search without regard to
  // letter case.
  IniFileCache systemIni(files, dir.Path() + "SYSTEM.INI");
  IniFileCache missing(files, dir.Path() + "missing/SYSTEM.INI");
  // Blanks around the value go, the one before --now stays, and the key of the same name in
  // [other] is not taken.
  EXPECT_EQ(GetPrivateProfileString(systemIni, "boot", "SCRNSAVE.EXE", " ", 255), "/usr/bin/saver --now");
  EXPECT_EQ(GetPrivateProfileString(systemIni, "boot", "absent", " ", 255), "");
  EXPECT_EQ(GetPrivateProfileString(missing, "boot", "SCRNSAVE.EXE", " ", 255), "");
}

// Files whose content lives in memory; replacing can be made to fail, reading too.
class MemoryFiles : public Files {
 public:
  // Names match exactly here, unlike on the real file layer as the tests above use it. The map's
  // key is directory and name joined, so the directory must end in a slash.
  std::optional<std::string> FindInDirectory(const std::string& d, const std::string& name) override {
    if (content.count(d + name) == 0) return std::nullopt;
    return name;
  }
  std::optional<std::string> ReadFile(const std::string& path) override {
    ++reads;
    // With `failRead` the file is still found by FindInDirectory but yields no content, which is
    // how a file that exists and cannot be read differs from a missing one.
    if (failRead || content.count(path) == 0) return std::nullopt;
    return content[path];
  }
  // With `stamps`, a file's stamp is its size and its count of changes (see Edit).
  std::optional<FileStamp> Stamp(const std::string& path) override {
    if (!stamps || content.count(path) == 0) return std::nullopt;
    return FileStamp{content[path].size() + extraSize, changes[path], 0, 0, 0};
  }
  bool ReplaceFile(const std::string& path, std::string_view bytes) override {
    // Counted before the failure switch, so a refused replacement is still seen as an attempt.
    ++replaceCalls;
    if (failReplace) return false;
    Edit(path, std::string(bytes));
    return true;
  }
  // Changes content and count together. A test that assigns to `content` directly leaves the
  // stamp's count as it was, which is fine only while `stamps` is off.
  void Edit(const std::string& path, std::string bytes) {
    content[path] = std::move(bytes);
    ++changes[path];
  }
  bool RenameNoReplace(const std::string&, const std::string&) override { return false; }
  bool RemoveFile(const std::string& path) override { return content.erase(path) > 0; }

  std::map<std::string, std::string> content;
  std::map<std::string, std::int64_t> changes;
  bool stamps = false;
  std::uint64_t extraSize = 0;  // what the stamps add to the sizes
  int reads = 0;
  bool failRead = false;
  bool failReplace = false;
  int replaceCalls = 0;
};

TEST(IniProfileStoreFailures, FailedReplaceKeepsTheOldFileAndReportsIt) {
  MemoryFiles files;
  files.content["/p/WIN.INI"] = "[Tarvik]\nMainWin=ON\n";
  files.failReplace = true;
  IniProfileStore store(files, "/p/WIN.INI");
  EXPECT_FALSE(store.WriteProfileString("Tarvik", "MainWin", "OFF"));
  EXPECT_EQ(files.content["/p/WIN.INI"], "[Tarvik]\nMainWin=ON\n");
  // The failed write must not show in later reads either: the store answers with what the file
  // holds, not with what it tried to save.
  EXPECT_EQ(store.GetProfileString("Tarvik", "MainWin", "", kProfileBufferSize), "ON");
}

TEST(IniProfileStoreFailures, FileThatExistsButCannotBeReadIsNeverReplaced) {
  MemoryFiles files;
  files.content["/p/WIN.INI"] = "[Tarvik]\nMainWin=ON\n[Much]\nmore=1\n";
  files.failRead = true;
  IniProfileStore store(files, "/p/WIN.INI");
  EXPECT_EQ(store.GetProfileString("Tarvik", "MainWin", "", kProfileBufferSize), "");
  EXPECT_FALSE(store.WriteProfileString("Tarvik", "MainWin", "OFF"));
  // Treating the unreadable file as empty would have replaced it with one key and lost [Much], so
  // the store must stop before any replacement.
  EXPECT_EQ(files.replaceCalls, 0);
}

TEST(IniProfileStoreFailures, WritingTheValueAlreadyStoredLeavesTheFileAlone) {
  MemoryFiles files;
  files.content["/p/WIN.INI"] = "[Tarvik]\nAllTime=ON\n";
  IniProfileStore store(files, "/p/WIN.INI");
  // The key differs only in letter case and the value not at all, so the call succeeds without
  // touching the file.
  EXPECT_TRUE(store.WriteProfileString("Tarvik", "alltime", "ON"));
  EXPECT_EQ(files.replaceCalls, 0);
}

// The profile is looked at on every call but read only when its stamp changed: by another editor,
// or by a write of the program's own.
TEST(IniProfileStoreCost, TheFileIsReadAgainOnlyWhenItChanged) {
  MemoryFiles files;
  files.stamps = true;
  files.Edit("/p/WIN.INI", "[Tarvik]\nMainWin=ON\n");
  IniProfileStore store(files, "/p/WIN.INI");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(store.GetProfileString("Tarvik", "MainWin", "", kProfileBufferSize), "ON");
  EXPECT_EQ(files.reads, 1);
  files.Edit("/p/WIN.INI", "[Tarvik]\nMainWin=OFF\n");  // another editor, same size
  EXPECT_EQ(store.GetProfileString("Tarvik", "MainWin", "", kProfileBufferSize), "OFF");
  EXPECT_TRUE(store.WriteProfileString("Tarvik", "Other", "1"));
  EXPECT_EQ(store.GetProfileString("Tarvik", "Other", "", kProfileBufferSize), "1");
  EXPECT_EQ(store.GetProfileString("Tarvik", "MainWin", "", kProfileBufferSize), "OFF");
  // The file has had three contents, the first, the other editor's and the store's own, and each
  // was read once. The remaining calls were answered from what the store held.
  EXPECT_EQ(files.reads, 3);
}

// A profile beyond the limit is neither read nor written, and the program hears of it once.
TEST(IniProfileStoreCost, AFileBeyondTheLimitIsNeitherReadNorWritten) {
  MemoryFiles files;
  files.stamps = true;
  // The stamp reports the limit plus the real length, so the file counts as too large without a
  // test having to build one of that size.
  files.extraSize = kMaxIniFileBytes;
  files.Edit("/p/WIN.INI", "[Tarvik]\nMainWin=ON\n");
  IniProfileStore store(files, "/p/WIN.INI");
  std::vector<std::string> told;
  // Set before the first access, because the message comes only once.
  store.SetTooLargeHandler([&](const std::string& path) { told.push_back(path); });
  EXPECT_EQ(store.GetProfileString("Tarvik", "MainWin", "default", kProfileBufferSize), "default");
  EXPECT_FALSE(store.WriteProfileString("Tarvik", "MainWin", "OFF"));
  EXPECT_EQ(store.GetProfileString("Tarvik", "MainWin", "", kProfileBufferSize), "");
  // No read at all means that the size is judged from the stamp, before any content is loaded.
  EXPECT_EQ(files.reads, 0);
  EXPECT_EQ(files.replaceCalls, 0);
  EXPECT_EQ(told, std::vector<std::string>{"/p/WIN.INI"});
}

}  // namespace
}  // namespace tarvik
