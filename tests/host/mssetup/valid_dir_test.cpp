// FValidDir: a table of folders the toolkit accepts and refuses.
#include "mssetup/core/valid_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mssetup/core/code_page.h"
#include "tests/host/mssetup/core_fixture.h"

namespace {

using mssetup::IsValidDir;

class ValidDir : public CoreTest {};

struct DirCase {
  std::string path;
  bool valid;
};

TEST_F(ValidDir, TableOfFolders) {
  const std::vector<DirCase> cases = {
      {"C:", true},
      {"C:\\", true},
      {"c:\\Program Files\\Display Utility", true},
      {"C:\\Program Files\\Display Utility\\", true},
      {"Z:\\a\\b c\\d.e\\f", true},
      {"C:\\ leading space", true},
      {"C:\\caf\xE9", true},  // an ANSI byte above 0x7F
      {"C:\\console", true},  // only the exact device names are reserved
      {"C:\\COM10", true},
      {"\\\\server\\share", true},
      {"\\\\server\\share\\", true},
      {"\\\\server\\share\\dir\\sub", true},
      {"", false},
      {"Program Files", false},  // relative
      {"\\Program Files", false},
      {"C:Program", false},  // drive-relative
      {"1:\\x", false},
      {"C:\\\\x", false},  // empty component
      {"C:\\x\\\\", false},
      {"C:\\x\\\\y", false},
      {"\\\\server", false},
      {"\\\\server\\", false},
      {"\\\\\\server\\share", false},
      {"\\\\?\\C:\\x", false},
      {"C:\\a<b", false},
      {"C:\\a>b", false},
      {"C:\\a:b", false},
      {"C:\\a\"b", false},
      {"C:\\a|b", false},
      {"C:\\a?b", false},
      {"C:\\a*b", false},
      {"C:\\a/b", false},
      {"C:/x", false},
      {"C:\\a\tb", false},
      {"C:\\a\x1F"
       "b",
       false},
      {"C:\\x\\CON", false},
      {"C:\\x\\con.txt", false},
      {"C:\\Nul", false},
      {"C:\\aux\\y", false},
      {"C:\\PRN.", false},
      {"C:\\COM1", false},
      {"C:\\lpt9.log", false},
      {"\\\\server\\LPT1", false},
      // Blanks before the extension do not hide a device from the system.
      {"C:\\CON .txt", false},
      {"C:\\x\\com1 .log", false},
      {"C:\\CON x.txt", true},
      {"C:\\trailing space ", false},
      {"C:\\trailing dot.", false},
      {"C:\\x\\.", false},
      {"C:\\x\\..\\y", false},
      {"\\\\server \\share", false},
  };
  for (const DirCase& c : cases) EXPECT_EQ(IsValidDir(c.path.c_str()), c.valid) << c.path;
  EXPECT_FALSE(IsValidDir(nullptr));
}

TEST_F(ValidDir, LengthLeavesRoomForFileNames) {
  std::string longest = "C:\\" + std::string(mssetup::kMaxDirLength - 3, 'a');
  ASSERT_EQ(longest.size(), 247u);
  EXPECT_TRUE(IsValidDir(longest.c_str()));
  EXPECT_FALSE(IsValidDir((longest + "a").c_str()));
  EXPECT_FALSE(IsValidDir((longest + "\\").c_str()));
}

TEST_F(ValidDir, DoubleByteCharactersAreSteppedAsOne) {
  // 0x95 0x5C is one Shift-JIS character whose second byte has the
  // backslash's code; 0x83 0x7C likewise holds the code of "|".
  const std::string table = "C:\\\x95\x5C";
  const std::string bar = "C:\\\x83\x7C";
  // Byte by byte these are a doubled backslash and a "|".
  EXPECT_FALSE(IsValidDir((table + "\\x").c_str()));
  EXPECT_FALSE(IsValidDir(bar.c_str()));
  mssetup::SetLeadByteTest(ShiftJisLeadByte);
  EXPECT_TRUE(IsValidDir(table.c_str()));
  EXPECT_TRUE(IsValidDir((table + "\\").c_str()));
  EXPECT_TRUE(IsValidDir((table + "\\x").c_str()));
  EXPECT_FALSE(IsValidDir((table + "\\\\").c_str()));
  EXPECT_TRUE(IsValidDir(bar.c_str()));
}

TEST_F(ValidDir, CutDoubleByteCharacterAtTheEndIsRefused) {
  // A folder ending in a lead byte alone: the backslash setup appends would
  // become its second byte: C:\Tools, 0x95 and \ name the folder C:\Tools表.
  struct Case {
    const char* what;
    std::string path;
    bool japanese;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"lone lead byte ends the folder", "C:\\Tools\x95", true, false},
      {"lone lead byte is the whole component", "C:\\\x95", true, false},
      {"lone lead byte ends a UNC share", "\\\\srv\\share\x95", true, false},
      {"lead byte and backslash: one character", "C:\\Tools\x95\\", true, true},
      {"two lead bytes: one character", "C:\\Tools\x95\x95", true, true},
      {"three lead bytes: one cut", "C:\\Tools\x95\x95\x95", true, false},
      {"0x95 is a letter of code page 1252", "C:\\Tools\x95", false, true},
  };
  for (const Case& c : cases) {
    mssetup::SetLeadByteTest(c.japanese ? ShiftJisLeadByte : nullptr);
    EXPECT_EQ(IsValidDir(c.path.c_str()), c.valid) << c.what;
  }
}

}  // namespace
