// The program's files replaced whole, where the user keeps them as symbolic links (a profile or
// set file linked from a directory of its own).
#include <gtest/gtest.h>

#include <filesystem>

#include "core/set_file.h"
#include "platform/posix/posix_files.h"
#include "settings/ini_profile_store.h"
#include "settings/temp_dir.h"

namespace tarvik::testing {
namespace {

namespace fs = std::filesystem;

// (A link that leads nowhere is neither followed nor replaced: see the file places test.)
TEST(ReplaceFile, ALinkStaysALinkAndItsTargetIsReplaced) {
  struct Case {
    const char* what;
    const char* link;
    std::vector<std::pair<const char*, const char*>> links;  // name -> what it points to
    const char* target;                                     // the file that gets the bytes
  };
  const Case cases[] = {
      {"relative link", "a/TARVIK_1.INI", {{"a/TARVIK_1.INI", "../store/sets.ini"}}, "store/sets.ini"},
      {"link to a link", "a/TARVIK_1.INI", {{"a/TARVIK_1.INI", "../b/middle"}, {"b/middle", "../store/sets.ini"}},
       "store/sets.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::create_directories(dir.Path() + "a");
    fs::create_directories(dir.Path() + "b");
    fs::create_directories(dir.Path() + "store");
    dir.Write("store/sets.ini", "old\r\n");
    for (const auto& [name, to] : c.links) fs::create_symlink(to, dir.Path() + name);
    PosixFiles files;
    ASSERT_TRUE(files.ReplaceFile(dir.Path() + c.link, "new\r\n"));
    for (const auto& [name, to] : c.links) {
      EXPECT_TRUE(fs::is_symlink(dir.Path() + name)) << name;
      EXPECT_EQ(fs::read_symlink(dir.Path() + name), to) << name;
    }
    EXPECT_EQ(dir.Read(c.target), "new\r\n");
    EXPECT_EQ(dir.Read(c.link), "new\r\n");
    // Nothing left beside either of them.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path() + "a"), fs::directory_iterator()), 1);
  }
}

TEST(ReplaceFile, ProfileAndSetFileBehindLinks) {
  TempDir dir;
  fs::create_directories(dir.Path() + "real");
  dir.Write("real/WIN.INI", "[Other]\nKey=1\n");
  dir.Write("real/TARVIK_1.INI", "");
  fs::create_symlink(dir.Path() + "real/WIN.INI", dir.Path() + "WIN.INI");
  fs::create_symlink("real/TARVIK_1.INI", dir.Path() + "TARVIK_1.INI");
  PosixFiles files;
  IniProfileStore profile(files, dir.Path() + "WIN.INI");
  ASSERT_TRUE(profile.WriteProfileString("Tarvik", "File_No", "1"));
  EXPECT_TRUE(fs::is_symlink(dir.Path() + "WIN.INI"));
  EXPECT_NE(dir.Read("real/WIN.INI").find("File_No=1"), std::string::npos);

  PlacementList list;
  list.EntryPlace[0] = U"0100,0100,0100,0100";
  list.EntryTitle[0] = U"Editor";
  list.EntryCount = 1;
  BadLineReport report;
  ASSERT_TRUE(SavePlacementList(files, dir.Path(), "TARVIK_1.INI", list, report));
  EXPECT_TRUE(fs::is_symlink(dir.Path() + "TARVIK_1.INI"));
  EXPECT_EQ(dir.Read("real/TARVIK_1.INI"), "0100,0100,0100,0100:Editor\r\n");
}

}  // namespace
}  // namespace tarvik::testing
