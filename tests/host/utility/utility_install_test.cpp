// BuildUtilityFileList and InstallUtilityFiles: the copy list, the copy, the
// program group and its items, the install log and the logon value, and
// where setup stops at the failure screen.
#include "utility/utility_install.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "setup/setup_state.h"
#include "tests/host/fakes/call_log.h"
#include "tests/host/fakes/fake_files.h"
#include "tests/host/fakes/fake_kernel.h"
#include "tests/host/fakes/fake_profile.h"
#include "tests/host/fakes/fake_registry.h"
#include "tests/host/fakes/fake_toolkit.h"
#include "tests/host/fakes/sample_setup.h"
#include "tests/host/utility/utility_fixture.h"
#include "tests/host/table_test.h"
#include "toolkit/setup_session.h"

namespace {


// The Windows directory and the destinations of "win" and "fonts".
struct WindowsDirCase {
  const char* name;
  std::string windowsDir;
  std::string fontsDir;  // empty: setup stops at the failure screen
};

void PrintTo(const WindowsDirCase& c, std::ostream* os) { *os << c.name; }

class FontsFolderTest : public UtilityTest, public testing::WithParamInterface<WindowsDirCase> {};

TEST_P(FontsFolderTest, FormsTheFontsFolderOrStopsBeforeAddingIt) {
  Kernel().windowsDirectory = GetParam().windowsDir;
  int exit = RunToExit([] { BuildUtilityFileList(); });
  std::vector<std::string> expected = {"app D:\\SETUP\\ -> C:\\Util\\"};
  if (GetParam().fontsDir.empty()) {
    EXPECT_EQ(exit, static_cast<int>(kExitFailed));
    EXPECT_EQ(Toolkit().symbols["STF_FAILURE_REASON"],
              "The Windows folder or its fonts folder cannot be found.");
    EXPECT_TRUE(FailureScreenShown());
  } else {
    EXPECT_EQ(exit, -1);
    expected.push_back("win D:\\SETUP\\ -> " + GetParam().windowsDir);
    expected.push_back("fonts D:\\SETUP\\ -> " + GetParam().fontsDir);
  }
  EXPECT_EQ(CopyListText(), expected);
  EXPECT_EQ(CallsOf("GetWindowsDirectoryA")[0].args[0], "260");
}

const std::string kLongestDir = "C:\\" + std::string(250, 'w');  // 253 characters

INSTANTIATE_TEST_SUITE_P(
    WindowsDirectory, FontsFolderTest,
    testing::Values(WindowsDirCase{"Winnt", "C:\\WINNT", "C:\\WINNT\\Fonts"},
                    WindowsDirCase{"DriveRoot", "C:\\", "C:\\Fonts"},
                    WindowsDirCase{"Longest", kLongestDir, kLongestDir + "\\Fonts"},
                    WindowsDirCase{"NoRoomForFonts", kLongestDir + "w", ""},
                    WindowsDirCase{"TooLongForTheQuery", "C:\\" + std::string(300, 'w'), ""},
                    WindowsDirCase{"NoBackslash", "WINNT", ""},
                    WindowsDirCase{"QueryGivesNothing", "", ""}),
    [](const testing::TestParamInfo<WindowsDirCase>& param) { return param.param.name; });

TEST_F(UtilityTest, TheCopyListIsEmptiedThenFilledInOrderUnderTheWaitCursor) {
  Toolkit().copyList.push_back(CopyListEntry{"old", "X:\\", "Y:\\"});
  Kernel().windowsDirectory = "C:\\WINNT";
  EXPECT_EQ(RunToExit([] { BuildUtilityFileList(); }), -1);
  EXPECT_EQ(CallTexts({"HShowWaitCursor", "ResetCopyList", "FAddSectionFilesToCopyList",
                       "GetWindowsDirectoryA", "FRestoreCursor"}),
            (std::vector<std::string>{
                "HShowWaitCursor(cursor1)",
                "ResetCopyList()",
                "FAddSectionFilesToCopyList(app,D:\\SETUP\\,C:\\Util\\)",
                "GetWindowsDirectoryA(260)",
                "FAddSectionFilesToCopyList(win,D:\\SETUP\\,C:\\WINNT)",
                "FAddSectionFilesToCopyList(fonts,D:\\SETUP\\,C:\\WINNT\\Fonts)",
                "FRestoreCursor(cursor1)",
            }));
}

// The calls of a sequence but those of the install record, the entry and the
// run note, which have their own tests.
std::vector<std::string> LogAndRunTexts(const std::vector<std::string>& texts) {
  std::vector<std::string> kept;
  for (const std::string& text : texts) {
    if (text.find("wemunins") == std::string::npos && text.find("Uninstall") == std::string::npos &&
        text.find(kRunNoteKeyPath) == std::string::npos)
      kept.push_back(text);
  }
  return kept;
}

TEST_F(UtilityTest, InstallsGroupItemsLogAndLogonValueInOrder) {
  EXPECT_EQ(Install(), -1);
  EXPECT_EQ(
      LogAndRunTexts(CallTexts({"GrcCopyFilesInCopyList", "HShowWaitCursor", "FRestoreCursor",
                                "FCreateProgManGroup", "FShowProgManGroup", "FCreateProgManItem",
                                "WritePrivateProfileStringA", "RegOpenKeyExA", "RegSetValueExA",
                                "RegCloseKey"})),
      (std::vector<std::string>{
          "HShowWaitCursor(cursor1)",
          "FRestoreCursor(cursor1)",
          "GrcCopyFilesInCopyList(instance)",
          "HShowWaitCursor(cursor2)",
          "FCreateProgManGroup(Display Utility,,1)",
          "FShowProgManGroup(Display Utility,1,1)",
          "FCreateProgManItem(Display Utility,Display Control Panel,C:\\Util\\dispcpl.exe,1024)",
          "FCreateProgManItem(Display Utility,Read Me,C:\\Util\\readme.txt,1024)",
          "WritePrivateProfileStringA(program group,name,Display Utility,wemsetup.log)",
          "WritePrivateProfileStringA(install directory,path,C:\\Util\\,wemsetup.log)",
          "RegOpenKeyExA(HKLM," + std::string(kRunKey) + ",0,0x2,ptr)",
          "RegSetValueExA(HKLM\\" + std::string(kRunKey) +
              ",Display Utility,0,1,C:\\Util\\disptray.exe\\0,21)",
          "RegCloseKey(HKLM\\" + std::string(kRunKey) + ")",
          "FRestoreCursor(cursor2)",
      }));
  EXPECT_EQ(FakeProfileFileText("C:\\WINNT\\wemsetup.log"),
            "[program group]\r\nname=Display Utility\r\n"
            "[install directory]\r\npath=C:\\Util\\\r\n");
  FakeRegistryValue value;
  ASSERT_TRUE(FakeRegistryReadValue(HKEY_LOCAL_MACHINE, kRunKey, "Display Utility", &value));
  EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(value.data, std::string("C:\\Util\\disptray.exe") + '\0');
  EXPECT_EQ(FakeRegistryOpenHandles(), 0);
}

TEST_F(UtilityTest, TheLogKeepsItsOtherValuesAndReplacesItsOwn) {
  FakeProfileSetFile("C:\\WINNT\\wemsetup.log",
                     "[program group]\r\nname=Old Group\r\n[other]\r\nkeep=1\r\n");
  EXPECT_EQ(Install(), -1);
  EXPECT_EQ(FakeProfileFileText("C:\\WINNT\\wemsetup.log"),
            "[program group]\r\nname=Display Utility\r\n[other]\r\nkeep=1\r\n"
            "[install directory]\r\npath=C:\\Util\\\r\n");
}

// The copy engine's result: 0 or less goes on, any positive result stops.
struct CopyCase {
  const char* name;
  int result;
  bool goesOn;
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class CopyResultTest : public UtilityTest, public testing::WithParamInterface<CopyCase> {};

TEST_P(CopyResultTest, OnlyACopyThatSucceededGoesOn) {
  Toolkit().copyResult = GetParam().result;
  // The copy's Cancel (48) is the user quitting; every other stop a failure.
  EXPECT_EQ(Install(), GetParam().goesOn         ? -1
                       : GetParam().result == 48 ? static_cast<int>(kExitUserQuit)
                                                 : static_cast<int>(kExitFailed));
  EXPECT_EQ(FailureScreenShown(), !GetParam().goesOn);
  if (GetParam().goesOn) {
    EXPECT_TRUE(Called("FCreateProgManGroup"));
  } else {
    ExpectNothingInstalled();
  }
}

INSTANTIATE_TEST_SUITE_P(Copy, CopyResultTest,
                         testing::Values(CopyCase{"Zero", 0, true}, CopyCase{"Negative", -1, true},
                                         CopyCase{"One", 1, false},
                                         CopyCase{"Cancelled48", 48, false}),
                         [](const testing::TestParamInfo<CopyCase>& param) {
                           return param.param.name;
                         });

TEST_F(UtilityTest, NoItemsStillMakeTheGroupTheLogAndTheLogonValue) {
  SetupState.ItemCount = 0;
  EXPECT_EQ(Install(), -1);
  EXPECT_TRUE(Called("FCreateProgManGroup"));
  EXPECT_TRUE(Called("FShowProgManGroup"));
  EXPECT_FALSE(Called("FCreateProgManItem"));
  EXPECT_EQ(LogWrites().size(), 2u);
  EXPECT_TRUE(RunKeyTouched());
}

TEST_F(UtilityTest, NoStartupFileTouchesNoRegistryKey) {
  SetupState.StartupFile[0] = '\0';
  EXPECT_EQ(Install(), -1);
  // The only key opened is the list of installed programs, to be read: the
  // entries of earlier installations under other group names.
  for (const RecordedCall& call : CallsOf("RegOpenKeyExA")) {
    EXPECT_EQ(call.args[1], "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
    EXPECT_EQ(call.args[3], "0x8");
  }
  EXPECT_FALSE(RunKeyTouched());
}

TEST_F(UtilityTest, AMissingRunKeyIsSkippedSilentlyAndNeverCreated) {
  ResetAllFakes();  // no "Run" key this time
  FakeFilesPut("D:\\SETUP\\wemunins.exe", "MZ uninstaller");
  SetupState.ItemCount = 0;
  EXPECT_EQ(Install(), -1);
  EXPECT_TRUE(Called("RegOpenKeyExA"));
  // Only the entry and setup's own key for the run note are made and written.
  for (const RecordedCall& call : CallsOf("RegCreateKeyExA"))
    EXPECT_TRUE(call.args[1] == kEntryKey || call.args[1] == kRunNoteKeyPath) << call.args[1];
  for (const RecordedCall& call : CallsOf("RegSetValueExA")) {
    EXPECT_TRUE(call.args[0] == "HKLM\\" + std::string(kEntryKey) ||
                call.args[0] == "HKLM\\" + std::string(kRunNoteKeyPath))
        << call.args[0];
  }
  EXPECT_FALSE(FakeRegistryKeyExists(HKEY_LOCAL_MACHINE, kRunKey));
  EXPECT_FALSE(FailureScreenShown());
}

// The value is named after the group and replaces one of that name; values
// of other names stay.
TEST_F(UtilityTest, TheLogonValueReplacesAnOldOneOfTheGroupsName) {
  HKEY run = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_SET_VALUE, &run), ERROR_SUCCESS);
  const char old[] = "C:\\Old\\tray.exe";
  const char other[] = "C:\\Other\\other.exe";
  RegSetValueExA(run, "Display Utility", 0, REG_SZ, reinterpret_cast<const BYTE*>(old), sizeof old);
  RegSetValueExA(run, "disptray.exe", 0, REG_SZ, reinterpret_cast<const BYTE*>(other),
                 sizeof other);
  RegCloseKey(run);

  EXPECT_EQ(Install(), -1);
  FakeRegistryValue value;
  ASSERT_TRUE(FakeRegistryReadValue(HKEY_LOCAL_MACHINE, kRunKey, "Display Utility", &value));
  EXPECT_EQ(value.data, std::string("C:\\Util\\disptray.exe") + '\0');
  ASSERT_TRUE(FakeRegistryReadValue(HKEY_LOCAL_MACHINE, kRunKey, "disptray.exe", &value));
  EXPECT_EQ(value.data, std::string(other, sizeof other));
}

TEST_F(UtilityTest, AFailureAtItemKLeavesTheItemsBeforeIt) {
  FailCall("FCreateProgManItem", 2);
  EXPECT_EQ(Install(), static_cast<int>(kExitFailed));
  EXPECT_EQ(CallsOf("FCreateProgManItem").size(), 2u);
  EXPECT_FALSE(Called("WritePrivateProfileStringA"));
  EXPECT_FALSE(Called("RegOpenKeyExA"));
}

// The logon value's data: quoted only when the path holds a space.
struct LogonCase {
  const char* name;
  std::string destDir;
  std::string startupFile;
  std::string data;  // empty: setup stops at the failure screen, nothing written
};

void PrintTo(const LogonCase& c, std::ostream* os) { *os << c.name; }

class LogonValueTest : public UtilityTest, public testing::WithParamInterface<LogonCase> {};

TEST_P(LogonValueTest, WritesTheStartupCommandWholeOrNotAtAll) {
  SetText(SetupState.DestDir, sizeof SetupState.DestDir, GetParam().destDir);
  SetText(SetupState.StartupFile, sizeof SetupState.StartupFile, GetParam().startupFile);
  SetupState.ItemCount = 0;
  EXPECT_EQ(Install(), GetParam().data.empty() ? static_cast<int>(kExitFailed) : -1);
  if (GetParam().data.empty()) {
    EXPECT_EQ(Toolkit().symbols["STF_FAILURE_REASON"],
              "The logon command of " + GetParam().startupFile + " is too long for its field.");
  }
  FakeRegistryValue value;
  bool written = FakeRegistryReadValue(HKEY_LOCAL_MACHINE, kRunKey, "Display Utility", &value);
  EXPECT_EQ(written, !GetParam().data.empty());
  if (written) {
    EXPECT_EQ(value.data, GetParam().data + '\0');
  }
  EXPECT_EQ(FakeRegistryOpenHandles(), 0);
}

const std::string kDir255 = "C:\\" + std::string(240, 'd') + "\\";  // 244 characters

INSTANTIATE_TEST_SUITE_P(
    Logon, LogonValueTest,
    testing::Values(
        LogonCase{"Plain", "C:\\Util\\", "tray.exe", "C:\\Util\\tray.exe"},
        LogonCase{"SpaceQuoted", "C:\\Program Files\\Util\\", "tray.exe",
                  "\"C:\\Program Files\\Util\\tray.exe\""},
        LogonCase{"SpaceInTheFile", "C:\\Util\\", "disp tray.exe", "\"C:\\Util\\disp tray.exe\""},
        LogonCase{"Fills255", kDir255, std::string(11, 't'), kDir255 + std::string(11, 't')},
        LogonCase{"TooLong", kDir255, std::string(12, 't'), ""},
        LogonCase{"TooLongOnceQuoted", "C:\\A B\\" + std::string(236, 'd') + "\\",
                  std::string(10, 't'), ""}),
    [](const testing::TestParamInfo<LogonCase>& param) { return param.param.name; });

TEST_F(UtilityTest, AnItemCommandThatDoesNotFitStopsBeforeThatItem) {
  SetItem(1, "Long", std::string(256 - 8, 'f'));  // C:\Util\ and 248 characters
  EXPECT_EQ(Install(), static_cast<int>(kExitFailed));
  EXPECT_EQ(Toolkit().symbols["STF_FAILURE_REASON"],
            "The command of the program item Long is too long for its field.");
  EXPECT_EQ(CallsOf("FCreateProgManItem").size(), 1u);
  EXPECT_TRUE(FailureScreenShown());
  EXPECT_FALSE(Called("WritePrivateProfileStringA"));
}

TEST_F(UtilityTest, AnItemCommandOf255CharactersIsMade) {
  SetItem(1, "Long", std::string(255 - 8, 'f'));
  EXPECT_EQ(Install(), -1);
  ASSERT_EQ(CallsOf("FCreateProgManItem").size(), 2u);
  EXPECT_EQ(CallsOf("FCreateProgManItem")[1].args[2].size(), 255u);
}

// A medium laid out without the uninstaller installs as a plain setup does:
// the files, the group, the log and the logon value, and no record and no
// installed-programs entry; the transcript says why, and setup goes on.
TEST_F(UtilityTest, WithoutTheUninstallerOnTheMediumThereIsNoRecordAndNoEntry) {
  ResetAllFakes();
  FakeRegistryAddKey(HKEY_LOCAL_MACHINE, kRunKey);
  EXPECT_EQ(Install(), -1);
  EXPECT_FALSE(FailureScreenShown());
  EXPECT_EQ(CallsOf("FCreateProgManItem").size(), 2u);
  EXPECT_EQ(LogWrites().size(), 2u);
  FakeRegistryValue logon;
  EXPECT_TRUE(FakeRegistryReadValue(HKEY_LOCAL_MACHINE, kRunKey, "Display Utility", &logon));
  EXPECT_FALSE(FakeProfileFileExists("C:\\Util\\wemunins.ini"));
  EXPECT_FALSE(FakeFilesExists("C:\\Util\\wemunins.exe"));
  EXPECT_FALSE(FakeRegistryKeyExists(HKEY_LOCAL_MACHINE, kEntryKey));
  EXPECT_EQ(Toolkit().transcript,
            std::vector<std::string>{"installed-programs entry not made: the medium has no "
                                     "wemunins.exe beside setup.exe"});
}

// Whether the utility fits a folder is judged when the folder is typed: the
// program items' commands, the logon command (quoted when it holds a space)
// and the uninstaller's and record's paths. A folder that fits never fails
// the installation after the copy for a length.
struct FolderFitCase {
  const char* name;
  std::string destDir;
  int itemCount;  // of the fixture's two items
  std::string startupFile;
  bool fits;
};
void PrintTo(const FolderFitCase& c, std::ostream* os) { *os << c.name; }

class FolderFitTest : public UtilityTest, public testing::WithParamInterface<FolderFitCase> {};

TEST_P(FolderFitTest, AFolderThatFitsNeverFailsAfterTheCopy) {
  const FolderFitCase& c = GetParam();
  SetText(SetupState.DestDir, sizeof SetupState.DestDir, c.destDir);
  SetupState.ItemCount = c.itemCount;
  SetText(SetupState.StartupFile, sizeof SetupState.StartupFile, c.startupFile);
  Toolkit().lists["STF_CREATED_FOLDERS"] = {c.destDir.substr(0, c.destDir.size() - 1)};
  EXPECT_EQ(UtilityFitsFolder(), c.fits);
  if (!c.fits) return;
  EXPECT_EQ(Install(), -1);
  EXPECT_FALSE(FailureScreenShown());
  EXPECT_TRUE(FakeFilesExists(c.destDir + "wemunins.exe"));
  EXPECT_TRUE(FakeRegistryKeyExists(HKEY_LOCAL_MACHINE, kEntryKey));
}

// C:\ and n characters and a backslash: a folder of n + 4 characters.
std::string FolderOf(size_t length) { return "C:\\" + std::string(length - 4, 'd') + "\\"; }

INSTANTIATE_TEST_SUITE_P(
    Folders, FolderFitTest,
    testing::Values(
        FolderFitCase{"Short", "C:\\Util\\", 2, "disptray.exe", true},
        // 243 + "disptray.exe" = 255; the items' "dispcpl.exe" and "readme.txt" are shorter.
        FolderFitCase{"LongestForTheLogonCommand", FolderOf(243), 2, "disptray.exe", true},
        FolderFitCase{"OneLongerForTheLogonCommand", FolderOf(244), 2, "disptray.exe", false},
        FolderFitCase{"LongestForTheItems", FolderOf(244), 2, "", true},
        FolderFitCase{"OneLongerForTheItems", FolderOf(245), 2, "", false},
        FolderFitCase{"QuotedLogonCommand", "C:\\A B" + FolderOf(239).substr(2), 0, "disptray.exe",
                      false},
        // 247 + "wemunins.exe" = 259, the longest path.
        FolderFitCase{"LongestForTheRecord", FolderOf(247), 0, "", true},
        FolderFitCase{"OneLongerForTheRecord", FolderOf(248), 0, "", false}),
    CaseName());

}  // namespace
