#include "core/set_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/list_builder.h"
#include "platform/posix/posix_files.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using testing::MakeList;

class SetFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tarvik-setfile-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = WithTrailingSlash(pattern);
  }
  void TearDown() override { fs::remove_all(dir); }

  void WriteRaw(const std::string& name, const std::string& bytes) {
    std::ofstream(dir + name, std::ios::binary) << bytes;
  }
  std::string ReadRaw(const std::string& name) { return files.ReadFile(dir + name).value_or("<missing>"); }
  PlacementList Load(const std::string& bytes) {
    WriteRaw("TARVIK_1.INI", bytes);
    PlacementList list;
    EXPECT_TRUE(LoadPlacementList(files, dir, SetFileName(1), list));
    return list;
  }
  bool Save(const PlacementList& list) { return SavePlacementList(files, dir, SetFileName(1), list, report); }

  PosixFiles files;
  std::string dir;
  BadLineReport report;
};

TEST(SetFileNames, NameAndDirectory) {
  EXPECT_EQ(SetFileName(1), "TARVIK_1.INI");
  EXPECT_EQ(SetFileName(9), "TARVIK_9.INI");
  EXPECT_EQ(WithTrailingSlash("/opt/tarvik"), "/opt/tarvik/");
  EXPECT_EQ(WithTrailingSlash("/opt/tarvik/"), "/opt/tarvik/");
}

TEST(EntryLines, LoadedAndEditedSplits) {
  struct Case {
    Text line;
    Text place, title;
  } loaded[] = {
      {U"0640,0480,0100,0050:Editor", U"0640,0480,0100,0050", U"Editor"},
      {U"0000,0000,0000,0000:   Editor  ", U"0000,0000,0000,0000", U"Editor"},
      {U"0000,0000,0000,0000:", U"0000,0000,0000,0000", U""},
      {U"0000,0000,0000,0000", U"0000,0000,0000,0000", U""},  // 19 characters
      {U"abc", U"abc", U""},
      // Shorter than 20 characters: split at the first colon.
      {U"640,480,100:Short", U"640,480,100", U"Short"},
      {U"a: b :c ", U"a", U"b :c"},
      {U"", U"", U""},
      {U"640,480,100,50:Editor", U"640,480,100,50:Edit", U"r"},  // cut at the fixed positions
      {U"*******************:Setup", kNonTargetMarker, U"Setup"},
  };
  for (const auto& c : loaded) {
    const auto parts = SplitLoadedLine(c.line);
    EXPECT_EQ(parts.place, c.place) << text::ToUtf8(c.line);
    EXPECT_EQ(parts.title, c.title) << text::ToUtf8(c.line);
  }
  EXPECT_TRUE(IsNonTarget(SplitLoadedLine(U"*******************:Setup").place));

  const auto edited = SplitEditedLine(U"640,480,100,50: Editor : x ");
  ASSERT_TRUE(edited);
  EXPECT_EQ(edited->place, U"640,480,100,50");
  EXPECT_EQ(edited->title, U" Editor : x ");
  EXPECT_FALSE(SplitEditedLine(U"0000,0000,0000,0000 Editor"));

  const auto f = ReadEntryFields(U"0640,0480,0100,0050");
  EXPECT_EQ(f.width, 640);
  EXPECT_EQ(f.height, 480);
  EXPECT_EQ(f.left, 100);
  EXPECT_EQ(f.top, 50);
  EXPECT_EQ(ReadEntryFields(U"0640,04").height, 4);  // a short place field reads what it has
  EXPECT_EQ(ReadEntryFields(U"0640").left, 0);
}

TEST_F(SetFileTest, LineEndsOfEveryKind) {
  for (const std::string& bytes : {std::string("0001,0000,0000,0000:A\r\n0002,0000,0000,0000:B\r\n"),
                                   std::string("0001,0000,0000,0000:A\r0002,0000,0000,0000:B\r"),
                                   std::string("0001,0000,0000,0000:A\n0002,0000,0000,0000:B\n"),
                                   std::string("0001,0000,0000,0000:A\r\n0002,0000,0000,0000:B")}) {
    const auto list = Load(bytes);
    ASSERT_EQ(list.EntryCount, 2);
    EXPECT_EQ(list.Rows, (std::vector<Text>{U"0001,0000,0000,0000:A", U"0002,0000,0000,0000:B"}));
    EXPECT_EQ(list.EntryTitle[1], U"B");
  }
  // An empty line in the middle is an entry of its own with nothing in it.
  const auto list = Load("0001,0000,0000,0000:A\r\n\r\n0002,0000,0000,0000:B\r\n");
  ASSERT_EQ(list.EntryCount, 3);
  EXPECT_EQ(list.EntryPlace[1], U"");
  EXPECT_EQ(list.EntryTitle[1], U"");
  EXPECT_EQ(list.EntryPlace[2], U"0002,0000,0000,0000");
}

TEST_F(SetFileTest, EmptyFileAndRowsKeptAsRead) {
  PlacementList list = Load("");
  EXPECT_EQ(list.EntryCount, 0);
  EXPECT_TRUE(list.Rows.empty());

  list = Load("0000,0000,0000,0000:   Editor  \r\n");
  ASSERT_EQ(list.EntryCount, 1);
  EXPECT_EQ(list.EntryTitle[0], U"Editor");
  EXPECT_EQ(list.Rows[0], U"0000,0000,0000,0000:   Editor  ");
  // Saved untouched, the line keeps its blanks; changed, the entry is written as it is now.
  ASSERT_TRUE(Save(list));
  EXPECT_EQ(ReadRaw("TARVIK_1.INI"), "0000,0000,0000,0000:   Editor  \r\n");
  list.EntryTitle[0] = U"Editor ";
  ASSERT_TRUE(Save(list));
  EXPECT_EQ(ReadRaw("TARVIK_1.INI"), "0000,0000,0000,0000:Editor \r\n");
}

TEST_F(SetFileTest, LinesBeyond201AreKeptUnusedAndWrittenBackAfterTheEntries) {
  std::string bytes;
  for (int i = 1; i <= 250; ++i) bytes += "0000,0000,0000,0000:line " + std::to_string(i) + "\r\n";
  bytes += "  hand-written, no colon";  // a last line without its end
  auto list = Load(bytes);
  EXPECT_EQ(list.EntryCount, kListCapacity);
  EXPECT_EQ(list.Rows.size(), static_cast<std::size_t>(kListCapacity));
  EXPECT_EQ(list.EntryTitle[200], U"line 201");
  ASSERT_EQ(list.UnusedLines.size(), 50u);
  EXPECT_EQ(list.UnusedLines.front(), "0000,0000,0000,0000:line 202");
  EXPECT_EQ(list.UnusedLines.back(), "  hand-written, no colon");

  // An edit of an entry; the unused lines follow the entries unchanged.
  list.EntryTitle[0] = U"edited";
  ASSERT_TRUE(Save(list));
  std::string expected = "0000,0000,0000,0000:edited\r\n";
  for (int i = 2; i <= 250; ++i) expected += "0000,0000,0000,0000:line " + std::to_string(i) + "\r\n";
  expected += "  hand-written, no colon\r\n";
  EXPECT_EQ(ReadRaw("TARVIK_1.INI"), expected);

  // A file within the capacity has none; loading it forgets those of the file before.
  EXPECT_TRUE(Load("0000,0000,0000,0000:only\r\n").UnusedLines.empty());
  PlacementList reused = list;
  WriteRaw("TARVIK_1.INI", "0000,0000,0000,0000:only\r\n");
  ASSERT_TRUE(LoadPlacementList(files, dir, SetFileName(1), reused));
  EXPECT_TRUE(reused.UnusedLines.empty());
}

TEST_F(SetFileTest, TenMegabytesOfAMillionLinesGiveTheFirst201) {
  // A code page 932 line far below changes nothing in how the first lines read.
  std::string bytes = "0000,0000,0000,0000:\xE3\x83\xA1\r\n";
  bytes.reserve(10'500'000);
  for (int i = 2; i <= 1'000'000; ++i) bytes += i == 500'000 ? "0000,0000,0000,0000:\x82\xA0\r\n" : "0000,0000,0:x\r\n";
  ASSERT_GT(bytes.size(), 10'000'000u);
  const auto start = std::chrono::steady_clock::now();
  const auto list = Load(bytes);
  std::printf("a set file of %zu bytes and 1000000 lines loads in %lld ms\n", bytes.size(),
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - start).count()));
  EXPECT_EQ(list.EntryCount, kListCapacity);
  EXPECT_EQ(list.EntryTitle[0], U"メ");
  EXPECT_EQ(list.Rows[200], U"0000,0000,0:x");
}

TEST_F(SetFileTest, LoadReplacesWhatTheListHeld) {
  PlacementList list = MakeList({{U"0000,0000,0000,0000", U"old"}, {U"0000,0000,0000,0000", U"old"}});
  WriteRaw("TARVIK_1.INI", "0000,0000,0000,0000:new\r\n");
  ASSERT_TRUE(LoadPlacementList(files, dir, SetFileName(1), list));
  EXPECT_EQ(list.EntryCount, 1);
  EXPECT_EQ(list.Rows, std::vector<Text>{U"0000,0000,0000,0000:new"});
}

// Each line in its own encoding; a line that is not UTF-8 goes back to the file as it was read
// until its entry is changed, so a Save loses nothing that the load could not decode.
TEST_F(SetFileTest, LinesOfMixedEncodingsReadEachInTheirOwnAndKeepTheirBytes) {
  const std::string cp932 = "0000,0000,0000,0000:\xD2\xD3\x92\xA0 - \xC3\xB7\xBD\xC4";  // ﾒﾓ帳 - ﾃｷｽﾄ
  const std::string latin1 = "0000,0000,0000,0001:C:\\Users\\Jos\xE9";  // é at the end decodes to nothing
  // Three lines that read the same, each with bytes of its own; the last is UTF-8.
  const std::string stray = "0000,0000,0000,0002:\xFF\xFE", strayToo = "0000,0000,0000,0002:\xFE\xFF";
  const std::string sameInUtf8 = "0000,0000,0000,0002:\uFFFD\uFFFD";
  const std::string utf8 = "0400,0300,0100,0050:メモ帳";
  const std::string bytes = "\xEF\xBB\xBF" "0400,0300,0100,0050:xterm\r\n" + cp932 + "\r\n" + latin1 + "\r\n" +
                            stray + "\r\n" + utf8 + "\r\n" + strayToo + "\r\n" + sameInUtf8 + "\r\n";
  auto list = Load(bytes);
  ASSERT_EQ(list.EntryCount, 7);
  EXPECT_EQ(list.EntryPlace[0], U"0400,0300,0100,0050");  // the byte-order mark is no part of it
  EXPECT_EQ(list.EntryTitle[0], U"xterm");
  EXPECT_EQ(list.EntryTitle[1], U"ﾒﾓ帳 - ﾃｷｽﾄ");
  EXPECT_EQ(list.EntryTitle[2], U"C:\\Users\\Jos\uFFFD");
  EXPECT_EQ(list.EntryTitle[4], U"メモ帳");

  ASSERT_TRUE(Save(list));
  EXPECT_EQ(ReadRaw("TARVIK_1.INI"), bytes);  // the byte-order mark too

  // A changed entry is the user's text, in UTF-8; the others keep their bytes, also after a row
  // above them was deleted.
  list.EntryTitle[1] = U"ﾒﾓ帳";
  ASSERT_TRUE(Save(list));
  list = Load(ReadRaw("TARVIK_1.INI"));
  list.Rows.erase(list.Rows.begin());
  DeriveEntriesFromRows(list);
  ASSERT_TRUE(Save(list));
  EXPECT_EQ(ReadRaw("TARVIK_1.INI"), "\xEF\xBB\xBF" "0000,0000,0000,0000:ﾒﾓ帳\r\n" + latin1 + "\r\n" + stray + "\r\n" + utf8 +
                                         "\r\n" + strayToo + "\r\n" + sameInUtf8 + "\r\n");

  // Lines beyond the list's capacity are kept as bytes whatever they hold.
  std::string full;
  for (int i = 0; i < kListCapacity; ++i) full += "0000,0000,0000,0000:x\r\n";
  list = Load(full + latin1 + "\r\n" + cp932 + "\r\n");
  ASSERT_TRUE(Save(list));
  EXPECT_EQ(ReadRaw("TARVIK_1.INI"), full + latin1 + "\r\n" + cp932 + "\r\n");
}

TEST_F(SetFileTest, FileIsFoundWithoutRegardToLetterCase) {
  WriteRaw("tarvik_2.ini", "0000,0000,0000,0000:lower\r\n");
  PlacementList list;
  ASSERT_TRUE(LoadPlacementList(files, dir, SetFileName(2), list));
  EXPECT_EQ(list.EntryTitle[0], U"lower");
  list.EntryTitle[0] = U"changed";
  ASSERT_TRUE(Save(list));  // set 1 does not exist yet: created under the upper-case name
  ASSERT_TRUE(SavePlacementList(files, dir, SetFileName(2), list, report));
  EXPECT_EQ(ReadRaw("tarvik_2.ini"), "0000,0000,0000,0000:changed\r\n");
  EXPECT_FALSE(fs::exists(dir + "TARVIK_2.INI"));
  EXPECT_TRUE(fs::exists(dir + "TARVIK_1.INI"));
}

TEST_F(SetFileTest, MissingFileLoadsNothing) {
  PlacementList list = MakeList({{U"0000,0000,0000,0000", U"old"}});
  EXPECT_FALSE(LoadPlacementList(files, dir, SetFileName(3), list));
  EXPECT_EQ(list.EntryCount, 0);
  EXPECT_TRUE(list.Rows.empty());
}

TEST_F(SetFileTest, SaveWritesEveryEntryAndReportsTheLastBadOne) {
  PlacementList list;
  std::vector<std::pair<Text, Text>> entries;
  for (int i = 0; i < 9; ++i) entries.push_back({U"0000,0000,0000,0000", U"w" + text::FromUtf8(std::to_string(i))});
  entries[3].first = U"640,480,100,50";
  entries[7].first = U"640,480,100,50";
  entries[5].first = kNonTargetMarker;  // good: "***"
  for (auto& [place, title] : entries) {
    const auto k = static_cast<std::size_t>(list.EntryCount++);
    list.EntryPlace[k] = place;
    list.EntryTitle[k] = title;
  }
  ASSERT_TRUE(Save(list));
  std::string expected;
  for (auto& [place, title] : entries) expected += text::ToUtf8(place) + ":" + text::ToUtf8(title) + "\r\n";
  EXPECT_EQ(ReadRaw("TARVIK_1.INI"), expected);
  EXPECT_TRUE(report.BadLineFound);
  EXPECT_EQ(report.BadLineIndex, 7);

  // The writer never resets the flag; a short place field always fails.
  ASSERT_TRUE(Save(MakeList({{U"0000,0000,0000,0000", U"good"}})));
  EXPECT_TRUE(report.BadLineFound);
  EXPECT_EQ(report.BadLineIndex, 7);
  report = {};
  ASSERT_TRUE(Save(MakeList({{U"0000,0000,0000,0000", U"good"}, {U"0000,0000,0000", U"short"}})));
  EXPECT_TRUE(report.BadLineFound);
  EXPECT_EQ(report.BadLineIndex, 1);
  report = {};
  ASSERT_TRUE(Save(MakeList({{U"0000;0000,0000,0000", U"semicolon"}, {U"****,****,****,****", U"stars"}})));
  EXPECT_EQ(report.BadLineIndex, 0);

  // The colon must be the 20th character, as the editor's selection checks.
  struct Case {
    Text place, title;
    bool bad;
  };
  for (const Case& c : {Case{U"0000,0000,0000,00000", U"colontest", true}, Case{U"0000,0000,0000,000", U"0x", true},
                        Case{U"0000,0000,0000,000", U":x", false}, Case{U"0000,0000,0000,0000", U"", false},
                        Case{kNonTargetMarker, U"", false}, Case{U"****************", U"", true}}) {
    SCOPED_TRACE(text::ToUtf8(EntryLine(c.place, c.title)));
    report = {};
    ASSERT_TRUE(Save(MakeList({{U"0000,0000,0000,0000", U"good"}, {c.place, c.title}})));
    EXPECT_EQ(report.BadLineFound, c.bad);
    if (c.bad) {
      EXPECT_EQ(report.BadLineIndex, 1);
    }
  }
}

TEST_F(SetFileTest, EmptyListSavesAnEmptyFile) {
  ASSERT_TRUE(Save(MakeList({})));
  EXPECT_EQ(ReadRaw("TARVIK_1.INI"), "");
  EXPECT_FALSE(report.BadLineFound);
}

TEST_F(SetFileTest, RoundTripGivesTheSameBytes) {
  const std::string bytes = "0640,0480,0100,0050:Editor\r\n*******************:Setup\r\n0000,0000,0000,0000:" +
                            text::ToUtf8(U"ﾒﾓ帳") + "\r\n0000,0000,0000,0000:\r\n";
  auto list = Load(bytes);
  ASSERT_TRUE(Save(list));
  EXPECT_EQ(ReadRaw("TARVIK_1.INI"), bytes);
  list = Load(ReadRaw("TARVIK_1.INI"));
  ASSERT_TRUE(Save(list));
  EXPECT_EQ(ReadRaw("TARVIK_1.INI"), bytes);

  // Byte-order marks, short and malformed lines: untouched, each stays as it was, and the list
  // loads the same after every save.
  const std::string odd = std::string("\xEF\xBB\xBF\xEF\xBB\xBF" "0640,0480,0100,0050:Editor\r\n640,480,100:Ab\r\nx\r\n\r\n") +
                          std::string("\0\0\0\r\n", 5) + "0001,0000,0000,0000  Tab\t\r\n";
  list = Load(odd);
  ASSERT_EQ(list.EntryCount, 6);
  EXPECT_EQ(list.EntryPlace[0], U"0640,0480,0100,0050");
  EXPECT_EQ(list.EntryPlace[4], std::u32string(3, U'\0'));
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(Save(list));
    EXPECT_EQ(ReadRaw("TARVIK_1.INI"), odd) << round;
    list = Load(ReadRaw("TARVIK_1.INI"));
  }
  // Only the line the user changed is written anew.
  list.EntryTitle[1] = U"Abc";
  ASSERT_TRUE(Save(list));
  std::string changed = odd;
  changed.replace(changed.find("640,480,100:Ab"), 14, "640,480,100:Abc");
  EXPECT_EQ(ReadRaw("TARVIK_1.INI"), changed);

  // A file edited on Linux comes back with CR LF.
  list = Load("0640,0480,0100,0050:Editor\n");
  ASSERT_TRUE(Save(list));
  EXPECT_EQ(ReadRaw("TARVIK_1.INI"), "0640,0480,0100,0050:Editor\r\n");
}

// Whatever put a line break into an entry, the writer keeps the entry on one line; other
// characters are written as they are.
TEST_F(SetFileTest, LineBreaksInsideAnEntryAreWrittenAsSpaces) {
  ASSERT_TRUE(Save(MakeList({{U"0100,0100,0100,0100", U"Evil\r\n*******************:"},
                             {U"0100,0100,0100,0100", U"a\vb\fc\u0085d\u2028e\u2029f\tg"}})));
  EXPECT_EQ(ReadRaw("TARVIK_1.INI"), "0100,0100,0100,0100:Evil  *******************:\r\n"
                                     "0100,0100,0100,0100:a b c d e f\tg\r\n");
  EXPECT_EQ(Load(ReadRaw("TARVIK_1.INI")).EntryCount, 2);
}

TEST_F(SetFileTest, FailedWriteIsReportedAndLeavesTheOldFile) {
  const std::string old = "0640,0480,0100,0050:Editor\r\n";
  WriteRaw("TARVIK_1.INI", old);
  std::string longTitle(4096, 'x');
  const auto list = MakeList({{U"0000,0000,0000,0000", text::FromUtf8(longTitle)}});

  // A file size limit makes the disk "full" after 64 bytes of the new file.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = Save(list);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(written);
  EXPECT_EQ(ReadRaw("TARVIK_1.INI"), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // nothing left beside it
}

// A file beyond a limit is not loaded, says which limit, and a Save leaves it byte for byte as it
// was; a list that would make such a file is not written either.
TEST_F(SetFileTest, AFileBeyondALimitIsNotLoadedAndNotReplaced) {
  const std::string entry = "0640,0480,0100,0050:Editor\r\n";
  const std::string longest = "0640,0480,0100,0050:" + std::string(kMaxSetFileLineBytes - 20, 'x');
  std::string big;
  while (big.size() <= kMaxSetFileBytes) big += entry;
  struct Case {
    const char* what;
    std::string bytes;
    SetFileLimit limit;
  };
  const Case cases[] = {
      {"a line at the limit", entry + longest + "\r\n", SetFileLimit::None},
      {"a line one byte longer", entry + longest + "y\r\n", SetFileLimit::LineLength},
      {"a last line without end beyond the limit", entry + longest + "yz", SetFileLimit::LineLength},
      {"a file beyond the limit", big, SetFileLimit::FileSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteRaw("TARVIK_1.INI", c.bytes);
    PlacementList list;
    SetFileLimit limit = SetFileLimit::FileSize;
    const bool loaded = LoadPlacementList(files, dir, SetFileName(1), list, &limit);
    EXPECT_EQ(limit, c.limit);
    EXPECT_EQ(loaded, c.limit == SetFileLimit::None);
    if (loaded) {
      EXPECT_EQ(list.EntryCount, 2);
      continue;
    }
    EXPECT_EQ(list.EntryCount, 0);
    list = MakeList({{U"0000,0000,0000,0000", U"new"}});
    EXPECT_FALSE(Save(list));
    EXPECT_TRUE(ReadRaw("TARVIK_1.INI") == c.bytes);
  }

  PlacementList tooLong = MakeList({{U"0000,0000,0000,0000", Text(kMaxSetFileLineBytes, U'x')}});
  fs::remove(dir + "TARVIK_1.INI");
  EXPECT_FALSE(Save(tooLong));
  EXPECT_EQ(ReadRaw("TARVIK_1.INI"), "<missing>");
}

}  // namespace
}  // namespace tarvik
