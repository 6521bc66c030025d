// The copy list: sections added in order, folders and names joined with one
// backslash, a path that would not fit MAX_PATH refused whole.
#include "mssetup/core/copy_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mssetup/core/code_page.h"
#include "mssetup/core/valid_dir.h"
#include "tests/host/mssetup/core_fixture.h"

namespace {

using namespace mssetup;

class CopyList : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    auto content = std::make_shared<InfContent>();
    ParseError error;
    ASSERT_TRUE(ParseInf("[Symbols]\n[app]\ndispcpl.exe\nreadme.txt, readme-display.txt\n"
                         "[win]\ndisp.ini\n[fonts]\ndisp.ttf\n[empty]\n",
                         content.get(), &error))
        << error.message;
    SetFileSections(content);
  }

  static std::vector<std::string> Entries() {
    std::vector<std::string> entries;
    for (unsigned i = 0; i < CopyListCount(); ++i) {
      char source[kMaxPath];
      char destination[kMaxPath];
      EXPECT_TRUE(GetCopyListEntry(i, source, sizeof source, destination, sizeof destination));
      entries.push_back(std::string(source) + " -> " + destination);
    }
    return entries;
  }
};

TEST_F(CopyList, SectionsKeepTheirOrderAndJoinWithOneBackslash) {
  EXPECT_TRUE(AddSectionFilesToCopyList("app", "Z:\\medium\\", "C:\\Program Files\\Display\\"));
  EXPECT_TRUE(AddSectionFilesToCopyList("Win", "Z:\\medium\\", "C:\\WINNT"));
  EXPECT_TRUE(AddSectionFilesToCopyList("FONTS", "Z:\\medium", "C:\\"));
  EXPECT_TRUE(AddSectionFilesToCopyList("empty", "Z:\\medium", "C:\\"));
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{
                "Z:\\medium\\dispcpl.exe -> C:\\Program Files\\Display\\dispcpl.exe",
                "Z:\\medium\\readme.txt -> C:\\Program Files\\Display\\readme-display.txt",
                "Z:\\medium\\disp.ini -> C:\\WINNT\\disp.ini",
                "Z:\\medium\\disp.ttf -> C:\\disp.ttf",
            }));
  ClearCopyList();
  EXPECT_EQ(CopyListCount(), 0u);
  EXPECT_TRUE(AddSectionFilesToCopyList("win", "Z:\\m\\", "C:\\W"));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"Z:\\m\\disp.ini -> C:\\W\\disp.ini"}));
}

TEST_F(CopyList, MissingSectionOrFolderAddsNothing) {
  EXPECT_FALSE(AddSectionFilesToCopyList("drivers", "Z:\\", "C:\\"));
  EXPECT_FALSE(AddSectionFilesToCopyList(nullptr, "Z:\\", "C:\\"));
  EXPECT_FALSE(AddSectionFilesToCopyList("app", "", "C:\\"));
  EXPECT_FALSE(AddSectionFilesToCopyList("app", "Z:\\", nullptr));
  EXPECT_EQ(CopyListCount(), 0u);
}

TEST_F(CopyList, FolderEndingInALoneLeadByteAddsNothing) {
  // The joining backslash would become the second byte of C:\Tools + 0x95.
  SetLeadByteTest(ShiftJisLeadByte);
  EXPECT_FALSE(AddSectionFilesToCopyList("app", "Z:\\", "C:\\Tools\x95"));
  EXPECT_FALSE(AddSectionFilesToCopyList("app", "Z:\\m\x95", "C:\\Tools"));
  EXPECT_EQ(CopyListCount(), 0u);
  SetLeadByteTest(nullptr);
  EXPECT_TRUE(AddSectionFilesToCopyList("win", "Z:\\", "C:\\Tools\x95"));
  EXPECT_EQ(CopyListEntry(0)->destination, "C:\\Tools\x95\\disp.ini") << "a letter in 1252";
}

TEST_F(CopyList, PathThatWouldNotFitMaxPathFailsTheWholeSection) {
  // "readme-display.txt" is the longest name of "app": 18 bytes.
  std::string fits(kMaxPath - 1 - 18 - 1, 'd');  // folder + "\" + name = 259
  fits.replace(0, 3, "C:\\");
  EXPECT_TRUE(AddSectionFilesToCopyList("app", "Z:\\", fits.c_str()));
  ASSERT_EQ(CopyListCount(), 2u);
  EXPECT_EQ(CopyListEntry(1)->destination.size(), kMaxPath - 1);

  ClearCopyList();
  std::string tooLong = fits + "d";
  EXPECT_FALSE(AddSectionFilesToCopyList("app", "Z:\\", tooLong.c_str()));
  EXPECT_EQ(CopyListCount(), 0u) << "the shorter first file must not stay on the list";
  // "dispcpl.exe" is the longest source name: 11 bytes.
  std::string longSource = "Z:\\" + std::string(kMaxPath - 1 - 11 - 3, 's');
  EXPECT_FALSE(AddSectionFilesToCopyList("app", longSource.c_str(), "C:\\"));
  EXPECT_EQ(CopyListCount(), 0u);
  longSource.pop_back();
  EXPECT_TRUE(AddSectionFilesToCopyList("app", longSource.c_str(), "C:\\"));
  EXPECT_EQ(CopyListCount(), 2u);
}

TEST_F(CopyList, EntryReadNeverCutsAPath) {
  ASSERT_TRUE(AddSectionFilesToCopyList("win", "Z:\\m", "C:\\W"));
  // "Z:\m\disp.ini" is 13 bytes: 14 holds it, 13 does not.
  char source[14] = "x";
  char destination[64] = "x";
  EXPECT_TRUE(GetCopyListEntry(0, source, 14, destination, sizeof destination));
  EXPECT_STREQ(source, "Z:\\m\\disp.ini");
  EXPECT_FALSE(GetCopyListEntry(0, source, 13, destination, sizeof destination));
  EXPECT_STREQ(source, "");
  EXPECT_STREQ(destination, "");
  EXPECT_FALSE(GetCopyListEntry(1, source, sizeof source, destination, sizeof destination));
  // No buffer, or one of size 0, fails without writing anywhere.
  destination[0] = 'x';
  EXPECT_FALSE(GetCopyListEntry(0, nullptr, 64, destination, sizeof destination));
  EXPECT_STREQ(destination, "");
  source[0] = 'x';
  EXPECT_FALSE(GetCopyListEntry(0, source, 0, destination, sizeof destination));
  EXPECT_EQ(source[0], 'x');
  EXPECT_FALSE(GetCopyListEntry(0, source, sizeof source, nullptr, 0));
  EXPECT_STREQ(source, "");
}

TEST_F(CopyList, DoubleByteFolderEndingInTrailByteGetsItsSeparator) {
  // The last character of the folder is 0x95 0x5C, not a backslash.
  const std::string folder = "C:\\\x95\x5C";
  SetLeadByteTest(ShiftJisLeadByte);
  ASSERT_TRUE(AddSectionFilesToCopyList("win", "Z:\\", folder.c_str()));
  EXPECT_EQ(CopyListEntry(0)->destination, folder + "\\disp.ini");
  EXPECT_EQ(CopyListEntry(0)->source, "Z:\\disp.ini");
}

}  // namespace
