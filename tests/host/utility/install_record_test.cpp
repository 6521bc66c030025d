// RecordInstallation: the uninstaller copied into the install folder, the
// install record beside it and the installed-programs entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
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
#include "tests/host/table_test.h"
#include "tests/host/utility/utility_fixture.h"
#include "uninstall/file_identity.h"
#include "uninstall/record_format.h"
#include "utility/utility_install.h"

namespace {

class RecordTest : public UtilityTest {
 protected:
  void SetUp() override {
    UtilityTest::SetUp();
    // The base fixture puts wemunins.exe in D:\SETUP\, so a source folder elsewhere makes a copy
    // taken from SourceDir show up in the CopyFileA call.
    SetText(SetupState.SourceDir, sizeof SetupState.SourceDir, "E:\\OTHER\\");  // a /srcdir
    // The base fixture's two items are swapped: the program now comes second. The icon must
    // therefore be found by looking past the first item, and an ItemCount of 1 leaves just the
    // text file.
    SetItem(0, "Read Me", "readme.txt");
    SetItem(1, "Display Control Panel", "dispcpl.exe");
    Toolkit().symbols["APP_TITLE"] = "Display Adapter Setup";
    // 5000 bytes are 4.88 kilobytes, which the entry must round up to 5.
    Toolkit().symbols["STF_COPIED_BYTES"] = "5000";
    Toolkit().lists["STF_COPIED_FILES"] = {"C:\\Util\\dispcpl.exe", "C:\\WINNT\\disptray.ini",
                                           "C:\\WINNT\\Fonts\\dispfont.txt"};
    Toolkit().lists["STF_CREATED_FOLDERS"] = {"C:\\Util"};
  }

  static void SetDestDir(const std::string& dir) {
    SetText(SetupState.DestDir, sizeof SetupState.DestDir, dir);
  }

  static std::string EntryText(const char* name) {
    FakeRegistryValue value;
    if (!FakeRegistryReadValue(HKEY_LOCAL_MACHINE, kEntryKey, name, &value)) return "<none>";
    if (value.type == REG_DWORD && value.data.size() == 4) {
      // The bytes are stored lowest first. Going through unsigned char keeps a byte such as 0xFF
      // from being sign-extended, and the top byte is widened to unsigned because shifting it by
      // 24 as an int could overflow. Four 0xFF bytes give 4294967295.
      unsigned number = static_cast<unsigned char>(value.data[0]) |
                        static_cast<unsigned char>(value.data[1]) << 8 |
                        static_cast<unsigned char>(value.data[2]) << 16 |
                        static_cast<unsigned>(static_cast<unsigned char>(value.data[3])) << 24;
      return "dword:" + std::to_string(number);
    }
    // EXPECT rather than ASSERT, since a fatal GoogleTest assertion needs a function that returns
    // void.
    EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ)) << name;
    EXPECT_EQ(value.data.back(), '\0') << name;
    return value.data.substr(0, value.data.size() - 1);
  }

  // The record as the entry holds it; "<none>" when it is not there.
  static std::string RecordText(const char* entry = kEntryKey) {
    FakeRegistryValue value;
    if (!FakeRegistryReadValue(HKEY_LOCAL_MACHINE, entry, "WemuninsRecord", &value))
      return "<none>";
    EXPECT_EQ(value.type, static_cast<DWORD>(REG_BINARY));
    return value.data;
  }

  static void SetRecordText(const std::string& text) {
    FakeRegistryWriteValue(HKEY_LOCAL_MACHINE, kEntryKey, "WemuninsRecord", REG_BINARY, text);
  }

  // The run note as setup's key holds it; "<none>" when it is not there.
  static std::string NoteText() {
    FakeRegistryValue value;
    if (!FakeRegistryReadValue(HKEY_LOCAL_MACHINE, kRunNoteKeyPath, kRunNoteValue, &value))
      return "<none>";
    EXPECT_EQ(value.type, static_cast<DWORD>(REG_BINARY));
    return value.data;
  }

  static void SetNoteText(const std::string& text) {
    FakeRegistryWriteValue(HKEY_LOCAL_MACHINE, kRunNoteKeyPath, kRunNoteValue, REG_BINARY, text);
  }
};

// The note is part of what records the installation: its failure is the
// record's.
constexpr char kNoteFailure[] =
    "The install record cannot be written, so the installation could not be removed.";

// text with each {PATH} replaced by the identity of the file at PATH now.
std::string WithIdentities(std::string text) {
  for (size_t at = text.find('{'); at != std::string::npos; at = text.find('{')) {
    const size_t end = text.find('}', at);
    char identity[kFileIdentitySize];
    EXPECT_TRUE(FileIdentityOf(text.substr(at + 1, end - at - 1).c_str(), identity)) << text;
    text.replace(at, end - at + 1, identity);
  }
  return text;
}

TEST_F(RecordTest, ListsTheCopiedFilesTheGroupTheLogonValueAndTheEntry) {
  ASSERT_EQ(Install(), -1);
  EXPECT_EQ(RecordText(),
            "[place]\r\nuninstaller=C:\\Util\\wemunins.exe\r\n"
            "[files]\r\n"
            "1=C:\\Util\\dispcpl.exe\r\n"
            "2=C:\\WINNT\\disptray.ini\r\n"
            "3=C:\\WINNT\\Fonts\\dispfont.txt\r\n"
            "[folders]\r\n1=C:\\Util\r\n"
            "[group]\r\nname=Display Utility\r\nitem1=Read Me\r\nitem2=Display Control Panel\r\n"
            "[logon]\r\nname=Display Utility\r\ncommand=C:\\Util\\disptray.exe\r\n");
  // No record in the install folder, where a user may write.
  EXPECT_FALSE(FakeProfileFileExists("C:\\Util\\wemunins.ini"));
  // The uninstaller comes from beside setup.exe, not from the /srcdir folder,
  // under a temporary name that is then renamed over the working one.
  EXPECT_EQ(
      CallTexts({"CopyFileA", "MoveFileExA"}),
      (std::vector<std::string>{"CopyFileA(D:\\SETUP\\wemunins.exe,C:\\Util\\~wem00001092,1)",
                                "MoveFileExA(C:\\Util\\~wem00001092,C:\\Util\\wemunins.exe,0x9)"}));
  EXPECT_EQ(FakeFilesBytes("C:\\Util\\wemunins.exe"), "MZ uninstaller");
  EXPECT_FALSE(FakeFilesExists("C:\\Util\\~wem00001092"));
  // The record before the entry's other values, and on the disk at the end.
  const std::vector<std::string> entryCalls = CallNames({"RegSetValueExA", "RegFlushKey"});
  ASSERT_FALSE(entryCalls.empty());
  EXPECT_EQ(entryCalls.back(), "RegFlushKey");
  // The install log keeps exactly its two values.
  EXPECT_EQ(FakeProfileFileText("C:\\WINNT\\wemsetup.log"),
            "[program group]\r\nname=Display Utility\r\n"
            "[install directory]\r\npath=C:\\Util\\\r\n");
  EXPECT_EQ(FakeRegistryOpenHandles(), 0);
}

// While another setup or the uninstaller holds the product's guard, setup
// ends at once with 1618: the reason in the transcript, a box only for a
// person, nothing else done.
TEST_F(RecordTest, AnotherInstallationInProgressEndsWith1618AndChangesNothing) {
  for (const bool answered : {false, true}) {
    SetUp();
    Kernel().mutexes = {kInstallationGuard};
    Toolkit().runAnswers.answered = answered;
    EXPECT_EQ(RunToExit([] { TakeInstallationGuard(); }), 1618) << answered;
    EXPECT_EQ(Toolkit().transcript.front(),
              "setup stopped: another installation or removal of the display utility is in "
              "progress");
    EXPECT_EQ(Toolkit().transcript.back(), "setup ended with exit status 1618");
    EXPECT_EQ(CallsOf("DoMsgBox").size(), answered ? 0u : 1u) << answered;
    for (const char* change : {"GrcCopyFilesInCopyList", "CopyFileA", "RegCreateKeyExA",
                               "RegSetValueExA", "WritePrivateProfileStringA"})
      EXPECT_TRUE(CallsOf(change).empty()) << change;
  }
  // Free: taken and held, and the run goes on.
  SetUp();
  EXPECT_EQ(RunToExit([] { TakeInstallationGuard(); }), -1);
  EXPECT_EQ(Kernel().mutexes, std::vector<std::string>{kInstallationGuard});
}

// The folders the copy made are protected before the uninstaller goes into
// them; one that cannot be fails the run before anything is recorded.
TEST_F(RecordTest, ProtectsTheFoldersTheCopyMadeFirst) {
  Toolkit().lists["STF_CREATED_FOLDERS"] = {"C:\\Tools", "C:\\Tools\\Util"};
  SetDestDir("C:\\Tools\\Util\\");
  ASSERT_EQ(Install(), -1);
  EXPECT_EQ(CallTexts({"ProtectFolder", "CopyFileA"}),
            (std::vector<std::string>{
                "ProtectFolder(C:\\Tools)", "ProtectFolder(C:\\Tools\\Util)",
                "CopyFileA(D:\\SETUP\\wemunins.exe,C:\\Tools\\Util\\~wem00001092,1)"}));

  SetUp();
  FakeFilesFailProtection(true);
  EXPECT_EQ(Install(), static_cast<int>(kExitFailed));
  EXPECT_EQ(Toolkit().symbols["STF_FAILURE_REASON"],
            "The folder C:\\Util cannot be made safe from changes by other users.");
  EXPECT_FALSE(FakeFilesExists("C:\\Util\\wemunins.exe"));
  EXPECT_FALSE(FakeRegistryKeyExists(HKEY_LOCAL_MACHINE, kEntryKey));
}

// Each copied file that is there is recorded with what identifies it.
TEST_F(RecordTest, RecordsEachCopiedFilesIdentityAfterItsPath) {
  FakeFilesPut("C:\\Util\\dispcpl.exe", "MZ utility");
  ASSERT_EQ(Install(), -1);
  char identity[kFileIdentitySize];
  ASSERT_TRUE(FileIdentityOf("C:\\Util\\dispcpl.exe", identity));
  EXPECT_NE(RecordText().find("\r\n1=C:\\Util\\dispcpl.exe|" + std::string(identity) +
                              "\r\n2=C:\\WINNT\\disptray.ini\r\n"),
            std::string::npos)
      << RecordText();
  FakeFilesPut("C:\\Util\\dispcpl.exe", "MZ changed");
  char changed[kFileIdentitySize];
  ASSERT_TRUE(FileIdentityOf("C:\\Util\\dispcpl.exe", changed));
  EXPECT_STRNE(identity, changed);
}

// Many files go into the record in one write, numbered in the copy's order,
// each path whole (the longest a path can be included).
TEST_F(RecordTest, ManyCopiedFilesAreRecordedInOrderInOneWrite) {
  std::vector<std::string> copied;
  for (int index = 0; index < 1000; ++index) {
    char path[32];
    (void)std::snprintf(path, sizeof path, "C:\\Util\\h%04d.dat", index);
    copied.emplace_back(path);
  }
  copied.push_back("C:\\Util\\" + std::string(MAX_PATH - 9, 'x'));  // MAX_PATH - 1 bytes
  Toolkit().lists["STF_COPIED_FILES"] = copied;
  ASSERT_EQ(Install(), -1);
  size_t records = 0;
  for (const RecordedCall& call : CallsOf("RegSetValueExA"))
    if (call.args[1] == "WemuninsRecord") ++records;
  EXPECT_EQ(records, 1u);
  std::string expected = "[files]\r\n";
  for (size_t index = 0; index < copied.size(); ++index)
    expected += std::to_string(index + 1) + "=" + copied[index] + "\r\n";
  EXPECT_NE(RecordText().find(expected + "[folders]"), std::string::npos);
}

// A later run under the same entry replaces the record, and carries over
// what the earlier installation made that this run did not copy again (a
// file skipped because it was in use, say), its uninstaller and its folder
// when it was elsewhere: one uninstall removes both.
TEST_F(RecordTest, ARecordOfAnEarlierInstallationIsCarriedIntoTheNewOne) {
  FakeFilesPut("C:\\Old\\wemunins.exe", "MZ old uninstaller");
  char oldIdentity[kFileIdentitySize];
  ASSERT_TRUE(FileIdentityOf("C:\\Old\\wemunins.exe", oldIdentity));
  SetRecordText(
      "[place]\r\nuninstaller=C:\\Old\\wemunins.exe\r\nfolder=C:\\Older\r\n"
      "[files]\r\n1=C:\\Old\\old.exe|1 old\r\n4=C:\\Old\\in use.dll|2 in use\r\n"
      "5=C:\\Util\\dispcpl.exe|3 replaced\r\n"
      "[folders]\r\n1=C:\\Old\r\n"
      "[group]\r\nname=Old Group\r\n[logon]\r\nname=Old\r\ncommand=C:\\Old\\tray.exe\r\n");
  SetupState.StartupFile[0] = '\0';
  ASSERT_EQ(Install(), -1);
  EXPECT_EQ(
      RecordText(),
      "[place]\r\nuninstaller=C:\\Util\\wemunins.exe\r\nfolder=C:\\Old\r\n"
      "folder=C:\\Older\r\n"
      "[files]\r\n"
      "1=C:\\Util\\dispcpl.exe\r\n"
      "2=C:\\WINNT\\disptray.ini\r\n"
      "3=C:\\WINNT\\Fonts\\dispfont.txt\r\n"
      "4=C:\\Old\\old.exe|1 old\r\n"
      "5=C:\\Old\\in use.dll|2 in use\r\n"
      "6=C:\\Old\\wemunins.exe|" +
          std::string(oldIdentity) +
          "\r\n"
          "[folders]\r\n1=C:\\Old\r\n2=C:\\Util\r\n"
          "[group]\r\nname=Display Utility\r\nitem1=Read Me\r\nitem2=Display Control Panel\r\n");
}

// A run over an earlier installation makes no folder: the folders the first
// one made stay recorded, and the record comes out the same.
TEST_F(RecordTest, ARunOverAnInstallationKeepsTheFoldersTheFirstOneMade) {
  Toolkit().lists["STF_CREATED_FOLDERS"] = {"C:\\Tools", "C:\\Tools\\Util"};
  SetDestDir("C:\\Tools\\Util\\");
  ASSERT_EQ(Install(), -1);
  const std::string first = RecordText();
  Toolkit().lists["STF_CREATED_FOLDERS"] = {};
  ASSERT_EQ(Install(), -1);
  EXPECT_EQ(RecordText(), first);
  EXPECT_NE(first.find("[folders]\r\n1=C:\\Tools\r\n2=C:\\Tools\\Util\r\n"), std::string::npos)
      << first;
  // A later copy that made one again adds nothing twice.
  Toolkit().lists["STF_CREATED_FOLDERS"] = {"C:\\Tools\\Util"};
  ASSERT_EQ(Install(), -1);
  EXPECT_EQ(RecordText(), first);
}

// The logon value is in the record only when setup set it.
struct LogonRecordCase {
  const char* name;
  bool startupFile;
  bool runKey;
  // What the registry double returns for setting a value; 0 lets it succeed.
  LONG setError;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const LogonRecordCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second testing::Test
// beside the one from the fixture.
class LogonRecordTest : public RecordTest, public testing::WithParamInterface<LogonRecordCase> {};

TEST_P(LogonRecordTest, RecordsTheLogonValueOnlyWhenItWasSet) {
  if (!GetParam().startupFile) SetupState.StartupFile[0] = '\0';
  if (!GetParam().runKey) {
    ResetAllFakes();
    FakeFilesPut("D:\\SETUP\\wemunins.exe", "MZ");
  }
  // The logon value is the run's first registry write after the run note.
  FakeRegistryFailSetValueAt(GetParam().setError != 0 ? 2 : 0, GetParam().setError);
  ASSERT_EQ(Install(), -1);
  const bool set = GetParam().startupFile && GetParam().runKey && GetParam().setError == 0;
  EXPECT_EQ(RecordText().find("[logon]") != std::string::npos, set) << RecordText();
  EXPECT_FALSE(FailureScreenShown());
}

INSTANTIATE_TEST_SUITE_P(
    Logon, LogonRecordTest,
    testing::Values(LogonRecordCase{"Set", true, true, 0},
                    LogonRecordCase{"NoStartupFile", false, true, 0},
                    LogonRecordCase{"NoRunKey", true, false, 0},
                    LogonRecordCase{"SetRefused", true, true, ERROR_ACCESS_DENIED}),
    [](const testing::TestParamInfo<LogonRecordCase>& param) { return param.param.name; });

// The entry's values from the install folder, the items and the symbols.
struct EntryCase {
  const char* name;
  std::string destDir;
  std::map<std::string, std::string> symbols;  // over the fixture's
  bool exeItem;                                // an item that is a program
  // A case lists just the values it is about; others are not checked.
  std::map<std::string, std::string> values;   // "<none>": the value is left out
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class EntryTest : public RecordTest, public testing::WithParamInterface<EntryCase> {};

TEST_P(EntryTest, MakesTheInstalledProgramsEntry) {
  SetDestDir(GetParam().destDir);
  Toolkit().lists["STF_CREATED_FOLDERS"] = {
      GetParam().destDir.substr(0, GetParam().destDir.size() - 1)};
  for (const auto& symbol : GetParam().symbols) Toolkit().symbols[symbol.first] = symbol.second;
  if (!GetParam().exeItem) SetupState.ItemCount = 1;
  ASSERT_EQ(Install(), -1);
  for (const auto& value : GetParam().values)
    EXPECT_EQ(EntryText(value.first.c_str()), value.second) << value.first;
  EXPECT_EQ(EntryText("NoModify"), "dword:1");
  EXPECT_EQ(EntryText("NoRepair"), "dword:1");
  EXPECT_EQ(FakeRegistryOpenHandles(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Entry, EntryTest,
    testing::Values(EntryCase{"PlainFolderTitleForName",
                              "C:\\Util\\",
                              {},
                              true,
                              {{"DisplayName", "Display Adapter Setup"},
                               {"DisplayVersion", "<none>"},
                               {"Publisher", "<none>"},
                               {"InstallLocation", "C:\\Util\\"},
                               {"DisplayIcon", "C:\\Util\\dispcpl.exe"},
                               {"EstimatedSize", "dword:5"},
                               {"UninstallString", "C:\\Util\\wemunins.exe"},
                               {"QuietUninstallString", "C:\\Util\\wemunins.exe /quiet"}}},
                    EntryCase{"SpaceQuotedAndOptionalSymbols",
                              "C:\\Program Files\\Display Utility\\",
                              {{"APP_DISPLAY_NAME", "Example Display Utility"},
                               {"APP_VERSION", "2.1"},
                               {"APP_PUBLISHER", "Example Corp."}},
                              true,
                              {{"DisplayName", "Example Display Utility"},
                               {"DisplayVersion", "2.1"},
                               {"Publisher", "Example Corp."},
                               {"InstallLocation", "C:\\Program Files\\Display Utility\\"},
                               {"UninstallString",
                                "\"C:\\Program Files\\Display Utility\\wemunins.exe\""},
                               {"QuietUninstallString",
                                "\"C:\\Program Files\\Display Utility\\wemunins.exe\" /quiet"}}},
                    EntryCase{"NoProgramItemGivesTheUninstallersIcon",
                              "C:\\Util\\",
                              {},
                              false,
                              {{"DisplayIcon", "C:\\Util\\wemunins.exe"}}},
                    EntryCase{"NothingCopied",
                              "C:\\Util\\",
                              {{"STF_COPIED_BYTES", ""}},
                              true,
                              {{"EstimatedSize", "dword:0"}}},
                    EntryCase{"OneByteIsOneKilobyte",
                              "C:\\Util\\",
                              {{"STF_COPIED_BYTES", "1"}},
                              true,
                              {{"EstimatedSize", "dword:1"}}},
                    EntryCase{"ExactKilobytes",
                              "C:\\Util\\",
                              {{"STF_COPIED_BYTES", "2048"}},
                              true,
                              {{"EstimatedSize", "dword:2"}}},
                    EntryCase{"BeyondFourTerabytesIsCapped",
                              "C:\\Util\\",
                              {{"STF_COPIED_BYTES", "99999999999999999"}},
                              true,
                              {{"EstimatedSize", "dword:4294967295"}}}),
    [](const testing::TestParamInfo<EntryCase>& param) { return param.param.name; });

// Where the uninstaller goes: into the install folder when setup made it
// (this run, a stopped run whose note this one takes over, or an earlier run
// whose record this one carries, under this entry or another group's), which has the protected list; else, the folder
// there before setup being perhaps writable by users, into its protected
// folder of the Windows directory, copied the same way, where the entry's
// commands, its icon and the record point, the record naming the install
// folder. An earlier uninstaller elsewhere is carried as before; one in its
// protected folder brings that folder along as one setup made.
struct PlaceCase {
  const char* name;
  std::vector<std::string> created;  // STF_CREATED_FOLDERS of this run
  std::string earlierRecord;         // this entry's record from an earlier run
  std::string otherRecord;           // the record of an entry under another group name
  std::string uninstaller;           // where it goes
  std::string place;                 // the record's [place] section
  std::string folders;               // its [folders] section ("" when none)
  std::string note = "";             // the note a stopped earlier run left
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class UninstallerPlaceTest : public RecordTest, public testing::WithParamInterface<PlaceCase> {};

constexpr char kProtected[] = "C:\\WINNT\\wemunins-Display Utility";
constexpr char kOtherEntryKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Old Group";

TEST_P(UninstallerPlaceTest, PutsTheUninstallerWhereOnlyAdministratorsCanChangeIt) {
  const PlaceCase& c = GetParam();
  SetupState.ItemCount = 1;  // readme.txt: the icon is the uninstaller's
  Toolkit().lists["STF_CREATED_FOLDERS"] = c.created;
  if (!c.earlierRecord.empty()) SetRecordText(c.earlierRecord);
  if (!c.note.empty()) {  // the stopped run made the folder
    SetNoteText(c.note);
    FakeFilesPutFolder("C:\\Util");
  }
  if (!c.otherRecord.empty()) {
    FakeRegistryWriteValue(HKEY_LOCAL_MACHINE, kOtherEntryKey, "WemuninsRecord", REG_BINARY,
                           c.otherRecord);
  }
  FakeFilesPut("C:\\WINNT\\wemunins-Old Group\\wemunins.exe", "MZ old");
  FakeFilesPut("C:\\Old\\wemunins.exe", "MZ old");
  ASSERT_EQ(Install(), -1);
  EXPECT_EQ(FakeFilesBytes(c.uninstaller), "MZ uninstaller");
  const bool elsewhere = c.uninstaller.rfind(kProtected, 0) == 0;
  EXPECT_EQ(FakeFilesExists("C:\\Util\\wemunins.exe"), !elsewhere);
  // Its folder made and protected before the uninstaller goes into it,
  // copied under a temporary name beside it and then renamed.
  std::vector<std::string> calls = {"ProtectFolder(" + std::string(kProtected) + ")",
                                    "CopyFileA(D:\\SETUP\\wemunins.exe," +
                                        c.uninstaller.substr(0, c.uninstaller.rfind('\\')) +
                                        "\\~wem00001092,1)"};
  if (!elsewhere) calls.erase(calls.begin());
  std::vector<std::string> seen = CallTexts({"ProtectFolder", "CopyFileA"});
  seen.erase(std::remove_if(seen.begin(), seen.end(),
                            [](const std::string& call) {
                              return call.rfind("ProtectFolder(C:\\Util)", 0) == 0;
                            }),
             seen.end());
  EXPECT_EQ(seen, calls);
  EXPECT_EQ(FakeFilesFolderExists(kProtected), elsewhere);
  const std::string quoted = elsewhere ? "\"" + c.uninstaller + "\"" : c.uninstaller;
  EXPECT_EQ(EntryText("UninstallString"), quoted);
  EXPECT_EQ(EntryText("QuietUninstallString"), quoted + " /quiet");
  EXPECT_EQ(EntryText("DisplayIcon"), c.uninstaller);
  EXPECT_EQ(EntryText("InstallLocation"), "C:\\Util\\");
  const std::string record = RecordText();
  EXPECT_EQ(record.substr(0, record.find("[files]")), c.place);
  const size_t folders = record.find("[folders]\r\n");
  EXPECT_EQ(folders == std::string::npos
                ? std::string()
                : record.substr(folders, record.find("[group]") - folders),
            c.folders);
}

const std::string kOldInProtected =
    "[place]\r\nuninstaller=C:\\WINNT\\wemunins-Old Group\\wemunins.exe\r\ninstall=C:\\Tools\r\n"
    "[group]\r\nname=Old Group\r\n";

INSTANTIATE_TEST_SUITE_P(
    Place, UninstallerPlaceTest,
    testing::Values(
        PlaceCase{"MadeByThisRun", {"C:\\Util"}, "", "", "C:\\Util\\wemunins.exe",
                  "[place]\r\nuninstaller=C:\\Util\\wemunins.exe\r\n",
                  "[folders]\r\n1=C:\\Util\r\n"},
        PlaceCase{"MadeByTheEarlierRun", {}, "[place]\r\nuninstaller=C:\\Util\\wemunins.exe\r\n"
                  "[folders]\r\n1=C:\\Util\r\n", "", "C:\\Util\\wemunins.exe",
                  "[place]\r\nuninstaller=C:\\Util\\wemunins.exe\r\n",
                  "[folders]\r\n1=C:\\Util\r\n"},
        PlaceCase{"MadeByAStoppedRunThisOneTakesOver", {}, "", "", "C:\\Util\\wemunins.exe",
                  "[place]\r\nuninstaller=C:\\Util\\wemunins.exe\r\n",
                  "[folders]\r\n1=C:\\Util\r\n",
                  "[place]\r\ninstall=C:\\Util\r\n[folders]\r\n1=C:\\Util\r\n"},
        PlaceCase{"MadeByAnEarlierRunUnderAnotherGroup", {}, "",
                  "[place]\r\nuninstaller=C:\\Util\\wemunins.exe\r\n[folders]\r\n1=C:\\util\r\n",
                  "C:\\Util\\wemunins.exe", "[place]\r\nuninstaller=C:\\Util\\wemunins.exe\r\n",
                  "[folders]\r\n1=C:\\util\r\n"},
        PlaceCase{"ThereBeforeSetup", {}, "", "",
                  std::string(kProtected) + "\\wemunins.exe",
                  "[place]\r\nuninstaller=" + std::string(kProtected) +
                      "\\wemunins.exe\r\ninstall=C:\\Util\r\n",
                  ""},
        PlaceCase{"ThereBeforeSetupWithAnEarlierRunElsewhere", {},
                  "[place]\r\nuninstaller=C:\\Old\\wemunins.exe\r\n[folders]\r\n1=C:\\Old\r\n", "",
                  std::string(kProtected) + "\\wemunins.exe",
                  "[place]\r\nuninstaller=" + std::string(kProtected) +
                      "\\wemunins.exe\r\ninstall=C:\\Util\r\nfolder=C:\\Old\r\n",
                  "[folders]\r\n1=C:\\Old\r\n"},
        PlaceCase{"MadeByThisRunOverOneInItsProtectedFolder", {"C:\\Util"}, "", kOldInProtected,
                  "C:\\Util\\wemunins.exe",
                  "[place]\r\nuninstaller=C:\\Util\\wemunins.exe\r\n"
                  "folder=C:\\WINNT\\wemunins-Old Group\r\nfolder=C:\\Tools\r\n",
                  "[folders]\r\n1=C:\\WINNT\\wemunins-Old Group\r\n2=C:\\Util\r\n"}),
    CaseName());

// Without the right to make the entry there is nowhere to keep the record:
// an installation nobody could remove is not reported as done.
TEST_F(RecordTest, WithoutTheRightToMakeTheEntrySetupStops) {
  FakeRegistryDenyAccess(HKEY_LOCAL_MACHINE,
                         "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
                         KEY_CREATE_SUB_KEY);
  EXPECT_EQ(Install(), static_cast<int>(kExitFailed));
  EXPECT_TRUE(FailureScreenShown());
  EXPECT_EQ(Toolkit().symbols["STF_FAILURE_REASON"],
            "The installed-programs entry Display Utility cannot be made, so the installation "
            "could not be removed.");
  EXPECT_FALSE(FakeRegistryKeyExists(HKEY_LOCAL_MACHINE, kEntryKey));
  EXPECT_FALSE(FakeProfileFileExists("C:\\Util\\wemunins.ini"));
}

// Setup stops at the failure screen rather than leave an installation that
// cannot be removed when the uninstaller's copy fails (a full disk): the copy
// or the rename fails. Never a cut file under its name; a working one from an earlier run stays
// whole; the temporary file is gone; no entry is made.
struct CopyCase {
  const char* name;
  const char* failing;  // the path whose writes fail
  bool earlier;         // a working uninstaller from an earlier installation
  const char* reason;
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class UninstallerCopyTest : public RecordTest, public testing::WithParamInterface<CopyCase> {};

TEST_P(UninstallerCopyTest, LeavesNoCutUninstaller) {
  if (GetParam().earlier) FakeFilesPut("C:\\Util\\wemunins.exe", "MZ working");
  FakeFilesFailWritesTo(GetParam().failing);
  EXPECT_EQ(Install(), static_cast<int>(kExitFailed));
  EXPECT_EQ(Toolkit().symbols["STF_FAILURE_REASON"], GetParam().reason);
  EXPECT_FALSE(FakeFilesExists("C:\\Util\\~wem00001092"));
  if (GetParam().earlier) {
    EXPECT_EQ(FakeFilesBytes("C:\\Util\\wemunins.exe"), "MZ working");
  } else {
    EXPECT_FALSE(FakeFilesExists("C:\\Util\\wemunins.exe"));
  }
  EXPECT_FALSE(FakeRegistryKeyExists(HKEY_LOCAL_MACHINE, kEntryKey));
}

INSTANTIATE_TEST_SUITE_P(
    Copy, UninstallerCopyTest,
    testing::Values(
        CopyCase{"CopyFails", "C:\\Util\\~wem00001092", false,
                 "The uninstaller D:\\SETUP\\wemunins.exe cannot be copied to the install folder."},
        CopyCase{"CopyFailsOverAWorkingOne", "C:\\Util\\~wem00001092", true,
                 "The uninstaller D:\\SETUP\\wemunins.exe cannot be copied to the install folder."},
        CopyCase{"RenameFailsOverAWorkingOne", "C:\\Util\\wemunins.exe", true,
                 "The uninstaller C:\\Util\\wemunins.exe cannot be put in place."}),
    [](const testing::TestParamInfo<CopyCase>& param) { return param.param.name; });

// A file already under the copy's temporary name (a link a user planted in
// the folder, say) is neither written through nor deleted: setup stops.
TEST_F(RecordTest, AFileUnderTheCopysTemporaryNameIsLeftAsItIs) {
  FakeFilesPut("C:\\Util\\~wem00001092", "planted");
  EXPECT_EQ(Install(), static_cast<int>(kExitFailed));
  EXPECT_EQ(Toolkit().symbols["STF_FAILURE_REASON"],
            "The uninstaller D:\\SETUP\\wemunins.exe cannot be copied to the install folder.");
  EXPECT_EQ(FakeFilesBytes("C:\\Util\\~wem00001092"), "planted");
  EXPECT_FALSE(FakeFilesExists("C:\\Util\\wemunins.exe"));
  EXPECT_FALSE(FakeRegistryKeyExists(HKEY_LOCAL_MACHINE, kEntryKey));
}

// A failure at each registry write of a run: the run fails with the reason
// (never 0) unless it is the logon value, which setup may go without, and
// the record is either the earlier one or the new one whole.
TEST_F(RecordTest, AFailureAtEachWriteLeavesTheEarlierRecordOrTheNewOneWhole) {
  const std::string earlier =
      "[place]\r\nuninstaller=C:\\Util\\wemunins.exe\r\n[files]\r\n"
      "1=C:\\Util\\old.exe\r\n";
  ASSERT_EQ(Install(), -1);
  const std::string whole = RecordText();
  const int writes = FakeRegistrySetValueCount();
  SetUp();
  SetRecordText(earlier);
  ASSERT_EQ(Install(), -1);
  const std::string wholeOverEarlier = RecordText();
  ASSERT_GE(writes, 10);  // the logon value, the record and the entry's eight values
  for (int failing = 1; failing <= writes; ++failing) {
    for (const bool reinstall : {false, true}) {
      SetUp();
      if (reinstall) SetRecordText(earlier);
      FakeRegistryFailSetValueAt(failing, ERROR_DISK_FULL);
      const int status = Install();
      const std::string failed = CallsOf("RegSetValueExA").at(failing - 1).args[1];
      const std::string record = RecordText();
      SCOPED_TRACE(std::to_string(failing) + " " + failed + (reinstall ? " reinstall" : ""));
      if (failed == "Display Utility") {  // the logon value
        EXPECT_EQ(status, -1);
        continue;
      }
      EXPECT_EQ(status, static_cast<int>(kExitFailed));
      EXPECT_TRUE(FailureScreenShown());
      if (failed == kRunNoteValue) {  // before anything is made
        EXPECT_EQ(Toolkit().symbols["STF_FAILURE_REASON"], kNoteFailure);
        EXPECT_FALSE(Called("GrcCopyFilesInCopyList"));
        EXPECT_EQ(record, reinstall ? earlier : "<none>");
      } else if (failed == "WemuninsRecord") {
        EXPECT_EQ(Toolkit().symbols["STF_FAILURE_REASON"],
                  "The install record cannot be written, so the installation could not be "
                  "removed.");
        EXPECT_EQ(record, reinstall ? earlier : "<none>");
        // A key made in this run does not stay without its record.
        EXPECT_EQ(FakeRegistryKeyExists(HKEY_LOCAL_MACHINE, kEntryKey), reinstall);
      } else {
        EXPECT_EQ(Toolkit().symbols["STF_FAILURE_REASON"],
                  "The installed-programs entry cannot be written.");
        EXPECT_EQ(record, reinstall ? wholeOverEarlier : whole);
      }
      EXPECT_EQ(FakeRegistryOpenHandles(), 0);
    }
  }
}

// A line break inside a recorded value would add a line of its own: such a
// value is not recorded, and the run fails.
TEST_F(RecordTest, AValueWithALineBreakIsNeverRecorded) {
  SetItem(0, "Read Me\r\n[files]\r\n9=C:\\WINNT\\win.ini", "readme.txt");
  EXPECT_EQ(Install(), static_cast<int>(kExitFailed));
  EXPECT_EQ(RecordText(), "<none>");
  EXPECT_FALSE(FakeRegistryKeyExists(HKEY_LOCAL_MACHINE, kEntryKey));
}

}  // namespace

// What was there before setup: before the copy, a file the copy list would
// replace directly in the Windows directory or its fonts folder, that is
// there and that no earlier installation under this entry installed, is
// copied aside into a folder only administrators can change, and recorded
// with the copy's identity for the uninstaller to put back.
struct KeepCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> before;  // files there before setup
  const char* earlierRecord;                                // "" when none
  std::vector<std::pair<std::string, std::string>> kept;    // the copies afterwards
  const char* savedSection;  // the record's [saved] lines, copies' identities as {PATH}
  const char* copiedNow;     // the file this run copies aside, "" when none
};

void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.name; }

class KeepReplacedTest : public RecordTest, public testing::WithParamInterface<KeepCase> {};

TEST_P(KeepReplacedTest, KeepsAsideWhatWasThereBefore) {
  Toolkit().copyListFiles = {{"D:\\SETUP\\dispcpl.exe", "C:\\Util\\dispcpl.exe"},
                             {"D:\\SETUP\\disptray.ini", "C:\\WINNT\\disptray.ini"},
                             {"D:\\SETUP\\dispfont.txt", "C:\\WINNT\\Fonts\\dispfont.txt"}};
  for (const auto& file : GetParam().before) FakeFilesPut(file.first, file.second);
  if (GetParam().earlierRecord[0] != '\0') SetRecordText(GetParam().earlierRecord);
  // The copy replaces every file of the list.
  Toolkit().onCopy = [] {
    for (const auto& file : Toolkit().copyListFiles) FakeFilesPut(file.second, "new " + file.first);
  };
  ASSERT_EQ(Install(), -1);

  for (const auto& copy : GetParam().kept)
    EXPECT_EQ(FakeFilesBytes(copy.first), copy.second) << copy.first;
  const bool keeps = !GetParam().kept.empty();
  EXPECT_EQ(FakeFilesFolderExists("C:\\WINNT\\wemsaved"), keeps && GetParam().earlierRecord[0] == '\0');
  // The folder is protected before anything is kept in it, and a copy is
  // made under a name of this run, then renamed: never cut.
  std::vector<std::string> expectedCalls;
  if (FakeFilesFolderExists("C:\\WINNT\\wemsaved"))
    expectedCalls.push_back("ProtectFolder(C:\\WINNT\\wemsaved)");
  if (GetParam().copiedNow[0] != '\0') {
    expectedCalls.push_back(std::string("CopyFileA(") + GetParam().copiedNow +
                            ",C:\\WINNT\\wemsaved\\~wem00001092,1)");
  }
  std::vector<std::string> calls = CallTexts({"ProtectFolder", "CopyFileA"});
  calls.resize(std::min(calls.size(), expectedCalls.size()));
  EXPECT_EQ(calls, expectedCalls);
  EXPECT_FALSE(FakeFilesExists("C:\\WINNT\\wemsaved\\~wem00001092"));
  // The record's [saved] lines, each copy's identity as it is now.
  const std::string expected = WithIdentities(GetParam().savedSection);
  const std::string record = RecordText();
  const size_t saved = record.find("[saved]\r\n");
  EXPECT_EQ(saved == std::string::npos ? std::string() : record.substr(saved), expected) << record;
}

INSTANTIATE_TEST_SUITE_P(
    Keep, KeepReplacedTest,
    testing::Values(
        KeepCase{"NothingThereKeepsNothing", {}, "", {}, "", ""},
        KeepCase{"AWindowsFileThereIsKept",
                 {{"C:\\WINNT\\disptray.ini", "theirs"}},
                 "",
                 {{"C:\\WINNT\\wemsaved\\windows.disptray.ini", "theirs"}},
                 "[saved]\r\n1=C:\\WINNT\\disptray.ini|{C:\\WINNT\\wemsaved\\windows.disptray.ini}\r\n",
                 "C:\\WINNT\\disptray.ini"},
        KeepCase{"AFontsFileThereIsKeptUnderItsOwnName",
                 {{"C:\\WINNT\\Fonts\\dispfont.txt", "font"}, {"C:\\WINNT\\disptray.ini", "ini"}},
                 "",
                 {{"C:\\WINNT\\wemsaved\\fonts.dispfont.txt", "font"},
                  {"C:\\WINNT\\wemsaved\\windows.disptray.ini", "ini"}},
                 "[saved]\r\n1=C:\\WINNT\\disptray.ini|{C:\\WINNT\\wemsaved\\windows.disptray.ini}\r\n"
                 "2=C:\\WINNT\\Fonts\\dispfont.txt|{C:\\WINNT\\wemsaved\\fonts.dispfont.txt}\r\n",
                 "C:\\WINNT\\disptray.ini"},
        // The install folder is the utility's own: nothing of it is kept.
        KeepCase{"AnInstallFolderFileIsNotKept", {{"C:\\Util\\dispcpl.exe", "old"}}, "", {}, "", ""},
        // Setup's own file from before is no file from before setup; what
        // the earlier run kept stays recorded.
        KeepCase{"AFileAnEarlierRunInstalledIsNotKeptAgain",
                 {{"C:\\WINNT\\disptray.ini", "setup's"},
                  {"C:\\WINNT\\wemsaved\\windows.disptray.ini", "theirs"}},
                 "[place]\r\nuninstaller=C:\\Util\\wemunins.exe\r\n"
                 "[files]\r\n1=C:\\winnt\\DISPTRAY.INI|7 setup's\r\n"
                 "[saved]\r\n1=C:\\WINNT\\disptray.ini|6 theirs\r\n",
                 {{"C:\\WINNT\\wemsaved\\windows.disptray.ini", "theirs"}},
                 "[saved]\r\n1=C:\\WINNT\\disptray.ini|6 theirs\r\n",
                 ""},
        // A run stopped after keeping the file and before its record: the
        // copy it kept is the file from before, not what that run copied.
        KeepCase{"ACopyAKilledRunKeptIsTakenOver",
                 {{"C:\\WINNT\\disptray.ini", "new D:\\SETUP\\disptray.ini"},
                  {"C:\\WINNT\\wemsaved\\windows.disptray.ini", "theirs"}},
                 "",
                 {{"C:\\WINNT\\wemsaved\\windows.disptray.ini", "theirs"}},
                 "[saved]\r\n1=C:\\WINNT\\disptray.ini|{C:\\WINNT\\wemsaved\\windows.disptray.ini}\r\n",
                 ""}),
    [](const testing::TestParamInfo<KeepCase>& param) { return param.param.name; });

// A copy that cannot be kept aside (a full disk) stops setup before the copy
// replaces the file: the file from before is still in its place, no cut copy.
TEST_F(RecordTest, AFileThatCannotBeKeptAsideStopsSetupBeforeTheCopy) {
  Toolkit().copyListFiles = {{"D:\\SETUP\\disptray.ini", "C:\\WINNT\\disptray.ini"}};
  FakeFilesPut("C:\\WINNT\\disptray.ini", "theirs");
  FakeFilesFailWritesTo("C:\\WINNT\\wemsaved\\~wem00001092");
  EXPECT_EQ(Install(), static_cast<int>(kExitFailed));
  EXPECT_EQ(Toolkit().symbols["STF_FAILURE_REASON"],
            "The file C:\\WINNT\\disptray.ini that setup replaces cannot be kept aside.");
  EXPECT_FALSE(Called("GrcCopyFilesInCopyList"));
  EXPECT_EQ(FakeFilesBytes("C:\\WINNT\\disptray.ini"), "theirs");
  EXPECT_FALSE(FakeFilesExists("C:\\WINNT\\wemsaved\\~wem00001092"));
  EXPECT_FALSE(FakeFilesExists("C:\\WINNT\\wemsaved\\windows.disptray.ini"));
}

// A folder for the copies that cannot be protected stops setup too.
TEST_F(RecordTest, AKeptFilesFolderThatCannotBeProtectedStopsSetup) {
  Toolkit().copyListFiles = {{"D:\\SETUP\\disptray.ini", "C:\\WINNT\\disptray.ini"}};
  FakeFilesPut("C:\\WINNT\\disptray.ini", "theirs");
  FakeFilesFailProtection(true);
  EXPECT_EQ(Install(), static_cast<int>(kExitFailed));
  EXPECT_EQ(Toolkit().symbols["STF_FAILURE_REASON"],
            "The folder C:\\WINNT\\wemsaved cannot be made safe from changes by other users.");
  EXPECT_FALSE(Called("GrcCopyFilesInCopyList"));
  EXPECT_FALSE(FakeFilesExists("C:\\WINNT\\wemsaved\\windows.disptray.ini"));
}

// One product, one installation: the entries of earlier installations under
// other group names (known by their record) are taken over into this run's
// record, their groups and logon values as [earlier] lines, and go once the
// record is on the disk. Another program's entry is never touched.
constexpr char kUninstallList[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

struct OtherGroupCase {
  const char* name;
  std::map<std::string, std::string> records;  // entry name -> its record
  std::vector<std::string> inRecord;  // parts of the new record, in order, identities as {PATH}
  std::vector<std::string> entriesGone;
  std::vector<std::string> entriesKept;
  const char* note = "";                 // the run note a stopped run left, "" when none
  std::vector<std::string> files = {};   // files there now (a "->" before the name: a link)
  std::vector<std::string> folders = {}; // folders there now (the same)
  std::vector<std::string> notInRecord = {};
};

void PrintTo(const OtherGroupCase& c, std::ostream* os) { *os << c.name; }

class OtherGroupTest : public RecordTest, public testing::WithParamInterface<OtherGroupCase> {};

TEST_P(OtherGroupTest, TakesOverTheEarlierInstallation) {
  if (GetParam().note[0] != '\0') SetNoteText(GetParam().note);
  for (const std::string& file : GetParam().files) {
    if (file.rfind("->", 0) == 0) {
      FakeFilesPutLink(file.substr(2), "a system file");
    } else {
      FakeFilesPut(file, "made by a killed run");
    }
  }
  for (const std::string& folder : GetParam().folders) {
    if (folder.rfind("->", 0) == 0) {
      FakeFilesPutLink(folder.substr(2), "", true);
    } else {
      FakeFilesPutFolder(folder);
    }
  }
  FakeRegistryWriteValue(HKEY_LOCAL_MACHINE, std::string(kUninstallList) + "\\Other Program",
                         "DisplayName", REG_SZ, std::string("Other") + '\0');
  for (const auto& entry : GetParam().records) {
    const std::string key = std::string(kUninstallList) + "\\" + entry.first;
    if (entry.first == "Display Utility") {
      SetRecordText(entry.second);
    } else {
      FakeRegistryWriteValue(HKEY_LOCAL_MACHINE, key, "WemuninsRecord", REG_BINARY, entry.second);
    }
  }
  ASSERT_EQ(Install(), -1);
  const std::string record = RecordText();
  size_t at = 0;
  for (const std::string& expected : GetParam().inRecord) {
    const std::string part = WithIdentities(expected);
    const size_t found = record.find(part, at);
    EXPECT_NE(found, std::string::npos) << part << " in\n" << record;
    if (found != std::string::npos) at = found + part.size();
  }
  for (const std::string& gone : GetParam().entriesGone) {
    EXPECT_FALSE(FakeRegistryKeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallList) + "\\" + gone))
        << gone;
  }
  for (const std::string& kept : GetParam().entriesKept) {
    EXPECT_TRUE(FakeRegistryKeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallList) + "\\" + kept))
        << kept;
  }
  for (const std::string& absent : GetParam().notInRecord)
    EXPECT_EQ(record.find(absent), std::string::npos) << absent << " in\n" << record;
  EXPECT_TRUE(FakeRegistryKeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallList) + "\\Other Program"));
  // Once the record is written, no note is left.
  EXPECT_FALSE(FakeRegistryKeyExists(HKEY_LOCAL_MACHINE, kRunNoteKeyPath));
  EXPECT_EQ(FakeRegistryOpenHandles(), 0);
}

const char kOldGroupRecord[] =
    "[place]\r\nuninstaller=C:\\Util\\wemunins.exe\r\n"
    "[files]\r\n1=C:\\Util\\dispcpl.exe|1 old\r\n2=C:\\Util\\in use.dll|2 in use\r\n"
    "[folders]\r\n1=C:\\Util\r\n"
    "[group]\r\nname=Old Group\r\nitem1=Old Panel\r\nitem2=Old Read Me\r\n"
    "[logon]\r\nname=Old Group\r\ncommand=C:\\Util\\disptray.exe\r\n";

INSTANTIATE_TEST_SUITE_P(
    OtherGroup, OtherGroupTest,
    testing::Values(
        OtherGroupCase{"NoneLeavesOtherProgramsAlone", {}, {"[group]\r\nname=Display Utility\r\n"},
                       {}, {}},
        // The same folder under another group: its files not copied again
        // stay recorded, its group and logon value become this record's.
        OtherGroupCase{"AnotherGroupInTheSameFolder",
                       {{"Old Group", kOldGroupRecord}},
                       {"[files]\r\n1=C:\\Util\\dispcpl.exe\r\n", "4=C:\\Util\\in use.dll|2 in use\r\n",
                        "[folders]\r\n1=C:\\Util\r\n",
                        "[earlier]\r\ngroup=Old Group\r\nitem=Old Panel\r\nitem=Old Read Me\r\n"
                        "logon=Old Group\r\ncommand=C:\\Util\\disptray.exe\r\n"},
                       {"Old Group"},
                       {}},
        // Another folder as well: that uninstaller and folder are carried.
        OtherGroupCase{"AnotherGroupInAnotherFolder",
                       {{"Old Group",
                         "[place]\r\nuninstaller=C:\\Old\\wemunins.exe\r\n"
                         "[files]\r\n1=C:\\Old\\dispcpl.exe|1 old\r\n"
                         "[folders]\r\n1=C:\\Old\r\n[group]\r\nname=Old Group\r\n"}},
                       {"folder=C:\\Old\r\n", "4=C:\\Old\\dispcpl.exe|1 old\r\n",
                        "[folders]\r\n1=C:\\Old\r\n2=C:\\Util\r\n",
                        "[earlier]\r\ngroup=Old Group\r\n"},
                       {"Old Group"},
                       {}},
        // What this entry's record took over before is carried again, so
        // a chain of group names stays one installation.
        OtherGroupCase{"WhatTheOwnRecordTookOverStays",
                       {{"Display Utility",
                         "[place]\r\nuninstaller=C:\\Util\\wemunins.exe\r\n"
                         "[group]\r\nname=Display Utility\r\n"
                         "[earlier]\r\ngroup=First Group\r\nitem=Panel\r\n"},
                        {"Old Group", kOldGroupRecord}},
                       {"[earlier]\r\ngroup=First Group\r\nitem=Panel\r\ngroup=Old Group\r\n"},
                       {"Old Group"},
                       {"Display Utility"}},
        // A first run into another folder killed during its copy: what its
        // note names that is still there, plain, is taken over with its
        // identity now, its folder like an earlier installation's; a file
        // gone since, a file this run copied again and links are not.
        OtherGroupCase{"AnEarlierKilledRun",
                       {},
                       {"[place]\r\nuninstaller=C:\\Util\\wemunins.exe\r\nfolder=C:\\Killed\\Util\r\n",
                        "[files]\r\n1=C:\\Util\\dispcpl.exe|{C:\\Util\\dispcpl.exe}\r\n",
                        "4=C:\\Killed\\Util\\dispcpl.exe|{C:\\Killed\\Util\\dispcpl.exe}\r\n"
                        "5=C:\\Killed\\Util\\wemunins.exe|{C:\\Killed\\Util\\wemunins.exe}\r\n"
                        "[folders]\r\n1=C:\\Killed\r\n2=C:\\Killed\\Util\r\n3=C:\\Util\r\n"},
                       {},
                       {},
                       "[place]\r\nfolder=C:\\Killed\\Util\r\n"
                       "[files]\r\n1=C:\\Killed\\Util\\dispcpl.exe\r\n1=C:\\Killed\\Util\\gone.dll\r\n"
                       "1=C:\\Killed\\Util\\linked.dll\r\n1=C:\\Util\\dispcpl.exe\r\n"
                       "1=C:\\Killed\\Util\\wemunins.exe\r\n"
                       "[folders]\r\n1=C:\\Killed\r\n1=C:\\Killed\\Util\r\n1=C:\\Killed\\Gone\r\n"
                       "1=C:\\Killed\\Linked\r\n",
                       {"C:\\Killed\\Util\\dispcpl.exe", "C:\\Killed\\Util\\wemunins.exe",
                        "->C:\\Killed\\Util\\linked.dll", "C:\\Util\\dispcpl.exe"},
                       {"->C:\\Killed\\Linked"},
                       {"gone.dll", "linked.dll", "Killed\\Gone", "Killed\\Linked",
                        "6=C:\\Util\\dispcpl.exe"}}),
    [](const testing::TestParamInfo<OtherGroupCase>& param) { return param.param.name; });

// Before anything is made, the run notes in setup's own key what it is about
// to make (the folders and destinations not there yet), after what earlier
// stopped runs noted; the note goes once the record is written and flushed.
TEST_F(RecordTest, NotesWhatItMakesBeforeTheCopyAndDropsTheNoteAfterTheRecord) {
  SetDestDir("C:\\Tools\\Util\\");
  Toolkit().copyListFiles = {{"D:\\SETUP\\dispcpl.exe", "C:\\Tools\\Util\\dispcpl.exe"},
                             {"D:\\SETUP\\disptray.ini", "C:\\WINNT\\disptray.ini"},
                             {"D:\\SETUP\\dispfont.txt", "C:\\WINNT\\Fonts\\dispfont.txt"}};
  FakeFilesPutFolder("C:\\WINNT\\Fonts");
  FakeFilesPut("C:\\WINNT\\disptray.ini", "there before");  // kept aside, not noted
  std::string noteAtCopy;
  Toolkit().onCopy = [&noteAtCopy] { noteAtCopy = NoteText(); };
  ASSERT_EQ(Install(), -1);
  EXPECT_EQ(noteAtCopy,
            "[place]\r\nfolder=C:\\Tools\\Util\r\n"
            "[files]\r\n1=C:\\Tools\\Util\\dispcpl.exe\r\n1=C:\\WINNT\\Fonts\\dispfont.txt\r\n"
            "1=C:\\Tools\\Util\\wemunins.exe\r\n"
            "[folders]\r\n1=C:\\Tools\r\n1=C:\\Tools\\Util\r\n");
  // In one write, flushed, before the file from before is kept aside and
  // before the copy; the key goes after the record is on the disk.
  std::vector<std::string> order;
  for (const std::string& text :
       CallTexts({"RegSetValueExA", "RegFlushKey", "CopyFileA", "GrcCopyFilesInCopyList",
                  "RegDeleteKeyA"})) {
    const std::string kind = text.substr(0, text.find('('));
    const bool note = text.find(kRunNoteKeyPath) != std::string::npos;
    const bool record = text.find(",WemuninsRecord,") != std::string::npos;
    if (note || record || kind == "GrcCopyFilesInCopyList" || kind == "CopyFileA")
      order.push_back(kind + (note ? " note" : record ? " record" : ""));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"RegSetValueExA note", "RegFlushKey note",
                                             "CopyFileA", "GrcCopyFilesInCopyList", "CopyFileA",
                                             "RegSetValueExA record", "RegDeleteKeyA note"}));
  EXPECT_FALSE(FakeRegistryKeyExists(HKEY_LOCAL_MACHINE, kRunNoteKeyPath));
  EXPECT_EQ(FakeRegistryOpenHandles(), 0);
}

// The folders a stopped run made never got the list that keeps users out: the
// run that takes them over protects them, with its own, before the
// uninstaller goes in; a link in place of one is not touched.
TEST_F(RecordTest, ProtectsTheFoldersItTakesOverFromAStoppedRun) {
  SetNoteText(
      "[place]\r\nfolder=C:\\Killed\\Util\r\n[folders]\r\n1=C:\\Killed\r\n"
      "1=C:\\Killed\\Util\r\n1=C:\\Killed\\Gone\r\n1=C:\\Killed\\Linked\r\n");
  FakeFilesPutFolder("C:\\Killed\\Util");
  FakeFilesPutLink("C:\\Killed\\Linked", "", true);
  ASSERT_EQ(Install(), -1);
  EXPECT_EQ(CallTexts({"ProtectFolder", "CopyFileA"}),
            (std::vector<std::string>{
                "ProtectFolder(C:\\Util)", "ProtectFolder(C:\\Killed)",
                "ProtectFolder(C:\\Killed\\Util)",
                "CopyFileA(D:\\SETUP\\wemunins.exe,C:\\Util\\~wem00001092,1)"}));
}

// A copy that fails leaves no installed-programs entry (a failed run is no
// installation) but the note, which keeps what earlier stopped runs noted
// first and adds only what they did not name.
TEST_F(RecordTest, AFailedCopyLeavesNoEntryButTheNote) {
  const std::string earlier =
      "[place]\r\nfolder=C:\\First\r\n[files]\r\n1=C:\\First\\dispcpl.exe\r\n"
      "1=C:\\Util\\wemunins.exe\r\n[folders]\r\n1=C:\\First\r\n";
  SetNoteText(earlier);
  Toolkit().copyResult = 1;
  EXPECT_EQ(Install(), static_cast<int>(kExitFailed));
  EXPECT_FALSE(FakeRegistryKeyExists(HKEY_LOCAL_MACHINE, kEntryKey));
  EXPECT_EQ(NoteText(), earlier + "[place]\r\nfolder=C:\\Util\r\n[files]\r\n[folders]\r\n1=C:\\Util\r\n");
  EXPECT_EQ(FakeRegistryOpenHandles(), 0);
}

// A note that cannot be written (the key refused, the value's write failing)
// stops setup with 1603 before anything is made: nothing kept aside, nothing
// copied, no entry.
TEST_F(RecordTest, ANoteThatCannotBeWrittenStopsSetupBeforeAnythingIsMade) {
  for (const bool refused : {true, false}) {
    SetUp();
    Toolkit().copyListFiles = {{"D:\\SETUP\\disptray.ini", "C:\\WINNT\\disptray.ini"}};
    FakeFilesPut("C:\\WINNT\\disptray.ini", "theirs");
    if (refused) {
      FakeRegistryDenyAccess(HKEY_LOCAL_MACHINE, kRunNoteKeyPath, KEY_SET_VALUE);
    } else {
      FakeRegistryFailSetValueAt(1, ERROR_DISK_FULL);
    }
    EXPECT_EQ(Install(), static_cast<int>(kExitFailed)) << refused;
    EXPECT_EQ(Toolkit().symbols["STF_FAILURE_REASON"], kNoteFailure) << refused;
    EXPECT_FALSE(Called("GrcCopyFilesInCopyList")) << refused;
    EXPECT_FALSE(Called("CopyFileA")) << refused;
    EXPECT_FALSE(FakeFilesFolderExists("C:\\WINNT\\wemsaved")) << refused;
    EXPECT_FALSE(FakeRegistryKeyExists(HKEY_LOCAL_MACHINE, kEntryKey)) << refused;
    EXPECT_EQ(NoteText(), "<none>") << refused;
    EXPECT_EQ(FakeRegistryOpenHandles(), 0) << refused;
  }
}
