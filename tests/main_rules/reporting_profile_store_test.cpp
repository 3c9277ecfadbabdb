/*
 * Lets writes to the profile's directory fail, then succeed again, and checks through the
 * fixture's fake boxes that the wrapping store shows one message for the failures while still
 * passing reads and results through.
 */
#include "main_rules/reporting_profile_store.h"

#include <gtest/gtest.h>

#include "main_window_fixture.h"
#include "settings/ini_profile_store.h"

namespace tarvik::testing {
namespace {

TEST_F(MainWindowFixture, AFailedProfileWriteIsToldOnceNamingTheFileAndReadsGoOn) {
  const std::string windowsDir = dir.string() + "/windows/";
  std::filesystem::create_directories(windowsDir);
  WriteFile("windows/win.ini", "[Tarvik]\nMainWin=OFF\n");
  IniProfileStore ini(files, windowsDir + "WIN.INI");
  ReportingProfileStore store(ini, boxes, files, windowsDir + "WIN.INI");
  files.unwritableDirs.insert(windowsDir);

  EXPECT_EQ(ProfileSection(store).ReadValue("MainWin"), "OFF");
  EXPECT_FALSE(ProfileSection(store).WriteValue("MainWin", "ON"));
  // Another key of the same file fails too, but the file was already reported, so no second box
  // follows.
  EXPECT_FALSE(ProfileSection(store).WriteValue("File_No", "2"));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, ProfileNotWrittenMessage(windowsDir + "win.ini"));  // the file as it is named
  EXPECT_EQ(boxes.shown[0].style, MessageStyle::Exclamation);

  files.unwritableDirs.clear();
  EXPECT_TRUE(ProfileSection(store).WriteValue("MainWin", "ON"));
  EXPECT_EQ(boxes.shown.size(), 1u);
  // File_No is absent: the failed write is not kept back and replayed by the later successful one.
  EXPECT_EQ(ReadFile("windows/win.ini"), "[Tarvik]\nMainWin=ON\n");
}

}  // namespace
}  // namespace tarvik::testing
