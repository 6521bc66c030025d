// RemoveInstallation against a double of the system: what it removes when
// everything is there, when each part is already gone, when a person changed
// or added something, and when the record names what it must not touch.
#include "uninstall/uninstall_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/host/uninstall/fake_system.h"
#include "uninstall/record_format.h"
#include "uninstall/uninstall_system.h"

namespace uninstall {
namespace {

const Text kInstall = kSampleInstall;
const Text kPrograms = kSamplePrograms;
const Text kUserPrograms = kSampleUserPrograms;
const Text kGroupFolder = kPrograms + "\\Display Utility";
const Text kLog = "C:\\windows\\wemsetup.log";
const Text kRun = kRunKeyPath;
const Text kEntry = Text(kUninstallKeyPath) + "\\Display Utility";
const Text kTray = "\"" + kInstall + "\\disptray.exe\"";

Text Upper(Text text) {
  for (char& c : text) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  return text;
}

// Each file's identity, as setup takes it from the file it copied.
void Identify(Record* record) {
  record->identities.clear();
  for (const Text& file : record->files) record->identities.push_back("id " + Upper(file));
}

Record SampleRecord() {
  Record record;
  record.files = {kInstall + "\\dispcpl.exe", kInstall + "\\readme.txt",
                  "C:\\windows\\disptray.ini", "C:\\windows\\Fonts\\dispfont.txt"};
  record.folders = {kInstall};
  record.group = "Display Utility";
  record.items = {"Display Control Panel", "Read Me"};
  record.logonName = "Display Utility";
  record.logonCommand = kTray;
  record.entryKey = "Display Utility";
  Identify(&record);
  return record;
}

// The system before setup ran, and what setup made on it.
void MakePristineSystem() {
  ResetSystem();
  // AddFile makes missing parents, so the installation would create this folder itself. It would
  // then be left over after the removal and break the comparison with the pristine snapshot.
  AddFolder("C:\\Program Files");
  AddFile("C:\\windows\\win.ini");
  AddFile("C:\\windows\\System32\\kernel32.dll");
  AddFolder("C:\\windows\\Fonts");
  AddFolder(kPrograms);
  AddFolder(kUserPrograms);
  // Somebody else's value under the same key, which the removal has to leave.
  SetMachineText(kRun, "Other", "C:\\other.exe");
  AddMachineKey(kUninstallKeyPath);
}

void MakeInstalledSystem() {
  MakePristineSystem();
  for (const Text& file : SampleRecord().files) AddFile(file);
  AddFile(kInstall + "\\wemunins.exe");
  SetMachineBytes(kEntry, kRecordValue, "[place]\r\nuninstaller=" + kInstall + "\\wemunins.exe\r\n");
  AddFile(kGroupFolder + "\\Display Control Panel.lnk");
  AddFile(kGroupFolder + "\\Read Me.lnk");
  SetMachineText(kRun, "Display Utility", kTray);
  SetMachineText(kEntry, "UninstallString", "\"" + kInstall + "\\wemunins.exe\"");
  AddFile(kLog);
  System().profiles["C:\\WINDOWS\\WEMSETUP.LOG"] = {
      {"program group", {{"name", "Display Utility"}}},
      {"install directory", {{"path", kInstall + "\\"}}}};
}

// Everything in the double, as comparable lines.
std::vector<Text> Snapshot() {
  std::vector<Text> lines;
  for (const Text& file : System().files) lines.push_back("file " + file);
  for (const Text& folder : System().folders) lines.push_back("folder " + folder);
  for (const auto& key : System().keys) {
    lines.push_back("key " + key.first);
    for (const auto& value : key.second) lines.push_back("value " + key.first + " " + value.first);
  }
  for (const auto& profile : System().profiles) {
    for (const auto& section : profile.second) {
      for (const auto& entry : section.second)
        lines.push_back("profile " + profile.first + " " + section.first + " " + entry.first);
    }
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

bool Said(const Text& line) {
  const auto& transcript = System().transcript;
  return std::find(transcript.begin(), transcript.end(), line) != transcript.end();
}

Text TranscriptText() {
  Text text;
  for (const Text& line : System().transcript) text += line + "\n";
  return text;
}

std::vector<Text> PristineSnapshot() {
  MakePristineSystem();
  return Snapshot();
}

TEST(RemoveInstallation, RemovesEverythingSetupMadeInOrderAndNothingElse) {
  const std::vector<Text> pristine = PristineSnapshot();
  MakeInstalledSystem();
  const Outcome outcome = RemoveInstallation(SampleRecord(), SamplePlace());
  EXPECT_EQ(Snapshot(), pristine);
  EXPECT_EQ(outcome.ExitStatus(), kExitDone);
  EXPECT_EQ(System().transcript,
            (std::vector<Text>{
                "file removed " + kInstall + "\\dispcpl.exe",
                "file removed " + kInstall + "\\readme.txt",
                "file removed C:\\windows\\disptray.ini",
                "file removed C:\\windows\\Fonts\\dispfont.txt",
                "link removed " + kGroupFolder + "\\Display Control Panel.lnk",
                "link removed " + kGroupFolder + "\\Read Me.lnk",
                "group removed " + kGroupFolder,
                "logon removed Display Utility",
                "log removed " + kLog,
                "entry removed Display Utility",
                "uninstaller removed " + kInstall + "\\wemunins.exe",
                "folder removed " + kInstall + "\\",
                "driver kept: the display driver stays installed; remove it in Device Manager",
                "uninstall result 0",
            }));
}

// Each part already gone: the rest is removed, and nothing is an error.
struct GoneCase {
  const char* name;
  void (*remove)();
  Text line;  // what the transcript says about the missing part
};

void PrintTo(const GoneCase& c, std::ostream* os) { *os << c.name; }

class PartGoneTest : public testing::TestWithParam<GoneCase> {};

TEST_P(PartGoneTest, RemovesWhatIsLeftWithoutAnError) {
  const std::vector<Text> pristine = PristineSnapshot();
  MakeInstalledSystem();
  GetParam().remove();
  const Outcome outcome = RemoveInstallation(SampleRecord(), SamplePlace());
  EXPECT_EQ(Snapshot(), pristine);
  EXPECT_EQ(outcome.ExitStatus(), kExitDone) << TranscriptText();
  EXPECT_EQ(outcome.failed, 0);
  EXPECT_TRUE(Said(GetParam().line)) << TranscriptText();
}

INSTANTIATE_TEST_SUITE_P(
    Gone, PartGoneTest,
    testing::Values(
        GoneCase{"AFile", [] { EraseFile("C:\\windows\\disptray.ini"); },
                 "file gone C:\\windows\\disptray.ini"},
        GoneCase{"ALink",
                 [] { EraseFile(kGroupFolder + "\\Read Me.lnk"); },
                 "link gone " + kGroupFolder + "\\Read Me.lnk"},
        GoneCase{"TheGroup",
                 [] {
                   EraseFile(kGroupFolder + "\\Display Control Panel.lnk");
                   EraseFile(kGroupFolder + "\\Read Me.lnk");
                   EraseFolder(kGroupFolder);
                 },
                 "group gone Display Utility"},
        GoneCase{"TheLogonValue", [] { EraseMachineValue(kRun, "Display Utility"); },
                 "logon gone Display Utility"},
        GoneCase{"TheLog",
                 [] {
                   EraseFile(kLog);
                   System().profiles.clear();
                 },
                 "log gone " + kLog},
        GoneCase{"TheEntry", [] { EraseMachineKey(kEntry); }, "entry gone Display Utility"},
        GoneCase{"TheUninstallersFile",
                 [] { EraseFile(kInstall + "\\wemunins.exe"); },
                 "uninstaller gone " + kInstall + "\\wemunins.exe"},
        GoneCase{"EverythingButTheUninstaller",
                 [] {
                   MakePristineSystem();
                   AddFile(kInstall + "\\wemunins.exe");
                 },
                 "group gone Display Utility"},
        GoneCase{"TheInstallFolder",
                 [] { MakePristineSystem(); },
                 "file gone " + kInstall + "\\dispcpl.exe"}),
    [](const testing::TestParamInfo<GoneCase>& param) { return param.param.name; });

TEST(RemoveInstallation, ASecondRunFindsEverythingGoneAndEndsCleanly) {
  MakeInstalledSystem();
  RemoveInstallation(SampleRecord(), SamplePlace());
  const std::vector<Text> after = Snapshot();
  System().transcript.clear();
  const Outcome again = RemoveInstallation(SampleRecord(), SamplePlace());
  EXPECT_EQ(again.ExitStatus(), kExitDone);
  EXPECT_EQ(again.removed, 0);
  EXPECT_EQ(Snapshot(), after);
  EXPECT_TRUE(Said("entry gone Display Utility"));
  EXPECT_TRUE(Said("uninstall result 0"));
}

// Stopped after the entry and its record went: a second run finds no record
// and, alone in its folder, removes itself and the folder. With anything
// else in the folder it does nothing.
TEST(RemoveInstallation, AnUninstallerLeftAloneFinishesTheJob) {
  const std::vector<Text> pristine = PristineSnapshot();
  MakeInstalledSystem();
  Record record;
  ASSERT_TRUE(FindRecord(kInstall + "\\wemunins.exe", &record));
  RemoveInstallation(SampleRecord(), SamplePlace());
  // As a removal stopped right after the entry leaves it.
  AddFile(kInstall + "\\wemunins.exe");
  System().transcript.clear();
  EXPECT_FALSE(FindRecord(kInstall + "\\wemunins.exe", &record));
  Outcome outcome;
  ASSERT_TRUE(FinishRemoval(SamplePlace(), &outcome));
  EXPECT_EQ(outcome.ExitStatus(), kExitDone);
  EXPECT_EQ(Snapshot(), pristine);
  EXPECT_TRUE(Said("uninstall result 0"));

  AddFile(kInstall + "\\wemunins.exe");
  AddFile(kInstall + "\\my notes.txt");
  const std::vector<Text> before = Snapshot();
  Outcome none;
  EXPECT_FALSE(FinishRemoval(SamplePlace(), &none));
  EXPECT_EQ(Snapshot(), before);
}

// A record that carried an earlier installation in another folder: its
// files, its uninstaller and the folder it made go with this uninstall.
TEST(RemoveInstallation, AnEarlierInstallationElsewhereGoesWithIt) {
  const std::vector<Text> pristine = PristineSnapshot();
  MakeInstalledSystem();
  const Text old = "C:\\Old Place";
  AddFile(old + "\\dispcpl.exe");
  AddFile(old + "\\wemunins.exe");
  Record record = SampleRecord();
  record.installFolders = {old};
  record.files.push_back(old + "\\dispcpl.exe");
  record.files.push_back(old + "\\wemunins.exe");
  record.folders = {old, kInstall};
  Identify(&record);
  Place place = SamplePlace();
  place.roots.earlier = record.installFolders;
  const Outcome outcome = RemoveInstallation(record, place);
  EXPECT_EQ(outcome.ExitStatus(), kExitDone) << TranscriptText();
  EXPECT_EQ(Snapshot(), pristine) << TranscriptText();
  EXPECT_TRUE(Said("folder removed " + old));
  // Without the record naming it, that folder is outside.
  EXPECT_EQ(CheckRecordedFile(old + "\\dispcpl.exe", SamplePlace().roots), Verdict::kOutside);
}

// An installation into a folder setup did not make: the uninstaller lives
// in its protected folder of the Windows directory, and the record names the
// install folder. Its files go by the same rules as from the install folder
// (also one inside System32), the uninstaller and its folder go last, and the
// install folder stays with the person's file in it, as it was before setup;
// stopped after the entry went, a second run finishes the same way.
struct ElsewhereCase {
  const char* name;
  const char* installFolder;  // there before setup, with a person's file in it
  bool stoppedAfterTheEntry;  // the removal was stopped right after the entry went
};
void PrintTo(const ElsewhereCase& c, std::ostream* os) { *os << c.name; }

class ElsewhereTest : public testing::TestWithParam<ElsewhereCase> {};

TEST_P(ElsewhereTest, RemovesTheInstallationAndTheProtectedFolderAndKeepsTheFolderFromBefore) {
  const Text install = GetParam().installFolder;
  const Text own = "C:\\windows\\wemunins-Display Utility";
  const Text uninstaller = own + "\\wemunins.exe";
  MakePristineSystem();
  AddFile(install + "\\notes.txt");
  const std::vector<Text> pristine = Snapshot();
  Record record = SampleRecord();
  record.uninstaller = uninstaller;
  record.installFolder = install;
  record.files = {install + "\\dispcpl.exe", install + "\\readme.txt", "C:\\windows\\disptray.ini"};
  record.folders.clear();  // setup made none
  Identify(&record);
  for (const Text& file : record.files) AddFile(file);
  AddFile(uninstaller);
  SetMachineBytes(kEntry, kRecordValue,
                  "[place]\r\nuninstaller=" + uninstaller + "\r\ninstall=" + install + "\r\n");
  AddFile(kGroupFolder + "\\Display Control Panel.lnk");
  AddFile(kGroupFolder + "\\Read Me.lnk");
  SetMachineText(kRun, "Display Utility", kTray);
  AddFile(kLog);
  System().profiles[Upper(kLog)] = {{"program group", {{"name", "Display Utility"}}},
                                    {"install directory", {{"path", install + "\\"}}}};
  // Where the uninstaller finds itself, then what the record adds.
  Place place = SamplePlace();
  place.uninstaller = uninstaller;
  place.roots.install = FolderOf(uninstaller);
  Record found;
  ASSERT_TRUE(FindRecord(uninstaller, &found));
  EXPECT_EQ(found.installFolder, install);
  TakeRecordedFolders(found, &place);
  EXPECT_EQ(place.roots.install, install);

  Outcome outcome;
  if (GetParam().stoppedAfterTheEntry) {
    RemoveInstallation(record, place);
    AddFile(uninstaller);
    AddFile(install + "\\notes.txt");
    System().transcript.clear();
    ASSERT_FALSE(FindRecord(uninstaller, &found));
    Place alone = SamplePlace();
    alone.uninstaller = uninstaller;
    alone.roots.install = FolderOf(uninstaller);
    ASSERT_TRUE(FinishRemoval(alone, &outcome)) << TranscriptText();
  } else {
    outcome = RemoveInstallation(record, place);
    EXPECT_TRUE(Said("file removed " + install + "\\dispcpl.exe")) << TranscriptText();
    EXPECT_TRUE(Said("folder kept " + install + ": it was there before setup"));
    EXPECT_EQ(outcome.refused, 0);
  }
  EXPECT_EQ(outcome.ExitStatus(), kExitDone) << TranscriptText();
  EXPECT_TRUE(Said("uninstaller removed " + uninstaller)) << TranscriptText();
  EXPECT_TRUE(Said("folder removed " + own + "\\")) << TranscriptText();
  EXPECT_EQ(Snapshot(), pristine) << TranscriptText();
}

INSTANTIATE_TEST_SUITE_P(
    Elsewhere, ElsewhereTest,
    testing::Values(ElsewhereCase{"AFolderThatWasThere", "C:\\Shared Tools", false},
                    ElsewhereCase{"AFolderInsideSystem32", "C:\\windows\\System32\\Display", false},
                    ElsewhereCase{"StoppedAfterTheEntryWent", "C:\\Shared Tools", true}),
    [](const testing::TestParamInfo<ElsewhereCase>& param) { return param.param.name; });

// What a person changed or added stays, and the transcript says so.
TEST(RemoveInstallation, AChangedLogonValueStays) {
  MakeInstalledSystem();
  // The value's name still fits the record, but its text no longer equals logonCommand, so it
  // counts as the person's own. Keeping it is no failure, and the run ends as done.
  SetMachineText(kRun, "Display Utility", "C:\\Tools\\mytray.exe");
  const Outcome outcome = RemoveInstallation(SampleRecord(), SamplePlace());
  EXPECT_EQ(MachineText(kRun, "Display Utility"), "C:\\Tools\\mytray.exe");
  EXPECT_TRUE(Said("logon kept Display Utility: changed since setup"));
  EXPECT_EQ(outcome.ExitStatus(), kExitDone);
}

TEST(RemoveInstallation, APersonsFileKeepsItsFolder) {
  MakeInstalledSystem();
  AddFile(kInstall + "\\my notes.txt");
  AddFile(kGroupFolder + "\\My Link.lnk");
  const Outcome outcome = RemoveInstallation(SampleRecord(), SamplePlace());
  EXPECT_TRUE(HasFile(kInstall + "\\my notes.txt"));
  EXPECT_TRUE(HasFile(kGroupFolder + "\\My Link.lnk"));
  EXPECT_FALSE(HasFile(kInstall + "\\dispcpl.exe"));
  EXPECT_FALSE(HasFile(kInstall + "\\wemunins.exe"));
  EXPECT_FALSE(HasMachineKey(kEntry));
  EXPECT_EQ(outcome.kept, (std::vector<Text>{kGroupFolder + "\\My Link.lnk",
                                                    kInstall + "\\my notes.txt"}));
  EXPECT_TRUE(Said("kept " + kInstall + "\\my notes.txt: not installed by setup"));
  EXPECT_TRUE(Said("folder kept " + kInstall + "\\: it holds what setup did not install"));
  EXPECT_TRUE(Said("group kept " + kGroupFolder + ": it holds what setup did not install"));
  EXPECT_EQ(outcome.ExitStatus(), kExitDone);
}

// Installed into the Windows directory: its own files go, the directory and
// everything else in it stay, unnamed.
TEST(RemoveInstallation, AnInstallFolderOfTheSystemsStaysUnlisted) {
  MakeInstalledSystem();
  Place place = SamplePlace();
  place.roots.install = "C:\\windows\\";
  place.uninstaller = "C:\\windows\\wemunins.exe";
  AddFile(place.uninstaller);
  Record record = SampleRecord();
  record.files = {"C:\\windows\\dispcpl.exe", "C:\\windows\\disptray.ini"};
  Identify(&record);
  record.folders.clear();  // the Windows directory was there before
  AddFile("C:\\windows\\dispcpl.exe");
  const Outcome outcome = RemoveInstallation(record, place);
  EXPECT_FALSE(HasFile("C:\\windows\\dispcpl.exe"));
  EXPECT_FALSE(HasFile(place.uninstaller));
  EXPECT_TRUE(HasFile("C:\\windows\\win.ini"));
  EXPECT_TRUE(HasFolder("C:\\windows"));
  EXPECT_TRUE(outcome.kept.empty());
  EXPECT_TRUE(Said("folder kept C:\\windows\\: a folder of the system's"));
  EXPECT_EQ(outcome.ExitStatus(), kExitDone);
}

// A folder the copy made above the install folder goes too, once empty;
// one a person put something in stays, and so does a folder the record
// names elsewhere.
TEST(RemoveInstallation, RemovesTheEmptyFoldersTheCopyMadeAboveTheInstallFolder) {
  MakeInstalledSystem();
  Place place = SamplePlace();
  const Text top = "C:\\Tools";
  const Text middle = top + "\\Display";
  const Text install = middle + "\\Utility";
  place.roots.install = install + "\\";
  place.uninstaller = install + "\\wemunins.exe";
  AddFile(place.uninstaller);
  AddFile(top + "\\a person's.txt");
  Record record = SampleRecord();
  record.files = {install + "\\dispcpl.exe"};
  Identify(&record);
  AddFile(record.files[0]);
  record.folders = {top, middle, install, "C:\\Program Files"};
  const Outcome outcome = RemoveInstallation(record, place);
  EXPECT_FALSE(HasFolder(install));
  EXPECT_FALSE(HasFolder(middle));
  EXPECT_TRUE(HasFolder(top));
  EXPECT_TRUE(HasFolder("C:\\Program Files"));
  EXPECT_TRUE(HasFile(top + "\\a person's.txt"));
  EXPECT_TRUE(Said("folder removed " + middle));
  EXPECT_TRUE(Said("folder kept " + top + ": it holds what setup did not install"));
  EXPECT_TRUE(Said("folder refused C:\\Program Files: outside the folders setup wrote to"));
  EXPECT_EQ(outcome.refused, 1);
}

TEST(RemoveInstallation, ALogThatNamesAnotherInstallationKeepsThoseValues) {
  MakeInstalledSystem();
  // The group name differs from the record's and stays, while the path equals the install folder
  // and goes. The third section is nothing of setup's, so two of the three are left and the file
  // stays with them.
  System().profiles["C:\\WINDOWS\\WEMSETUP.LOG"] = {
      {"program group", {{"name", "Other Group"}}},
      {"install directory", {{"path", kInstall + "\\"}}},
      {"other", {{"keep", "1"}}}};
  RemoveInstallation(SampleRecord(), SamplePlace());
  EXPECT_TRUE(HasFile(kLog));
  const auto& sections = System().profiles["C:\\WINDOWS\\WEMSETUP.LOG"];
  // Stops the test here if the count is wrong, because the indexes below could otherwise reach
  // past the end.
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0].first, "program group");
  EXPECT_EQ(sections[1].first, "other");
  EXPECT_TRUE(Said("log kept " + kLog + ": it holds other values"));
}

// A removal the system refuses keeps the entry, the record and the
// uninstaller, so that it can run again.
TEST(RemoveInstallation, AFileThatCannotBeRemovedKeepsTheWayToTryAgain) {
  MakeInstalledSystem();
  System().undeletable.insert("C:\\PROGRAM FILES\\DISPLAY UTILITY\\DISPCPL.EXE");
  const Outcome outcome = RemoveInstallation(SampleRecord(), SamplePlace());
  EXPECT_EQ(outcome.ExitStatus(), kExitFailed);
  EXPECT_TRUE(Said("file failed " + kInstall + "\\dispcpl.exe: Access is denied."));
  EXPECT_TRUE(HasFile(kInstall + "\\wemunins.exe"));
  Text bytes;
  EXPECT_TRUE(SysReadMachineBytes(kEntry, kRecordValue, &bytes));
  EXPECT_FALSE(HasFile(kInstall + "\\readme.txt"));
  EXPECT_TRUE(Said("uninstall result 1603"));
}

TEST(RemoveInstallation, AnOwnFileThatGoesAtTheNextStartTakesItsFolderAlong) {
  MakeInstalledSystem();
  System().ownFileAtRestart = true;
  const Outcome outcome = RemoveInstallation(SampleRecord(), SamplePlace());
  EXPECT_EQ(outcome.ExitStatus(), kExitRestartNeeded);
  EXPECT_EQ(System().atRestart,
            (std::vector<Text>{kInstall + "\\wemunins.exe", kInstall + "\\"}));
  EXPECT_TRUE(Said("folder removed at the next start " + kInstall + "\\"));
}

// A record edited to name what setup never made: those lines are refused,
// the rest is removed, and the run reports the refusal.
TEST(RemoveInstallation, RefusesRecordLinesOutsideTheFoldersSetupWroteTo) {
  MakeInstalledSystem();
  // The target of the second added line once its .. is resolved. It has to exist, or the check
  // that it is still there would fail.
  AddFile("C:\\Program Files\\Other\\other.exe");
  Record record = SampleRecord();
  record.files.push_back("C:\\windows\\System32\\kernel32.dll");
  record.files.push_back(kInstall + "\\..\\Other\\other.exe");
  // Resolved, this would be C:\boot.ini: the two .. steps undo win.ini and windows.
  record.files.push_back("C:\\windows\\win.ini\\..\\..\\boot.ini");
  record.group = "..";
  record.entryKey = "..\\..\\Run";
  record.unreadable.push_back("line 9: garbage");
  const Outcome outcome = RemoveInstallation(record, SamplePlace());
  EXPECT_TRUE(HasFile("C:\\windows\\System32\\kernel32.dll"));
  EXPECT_TRUE(HasFile("C:\\Program Files\\Other\\other.exe"));
  // With the group refused, its links are left alone too, although the item names themselves are
  // unchanged.
  EXPECT_TRUE(HasFile(kGroupFolder + "\\Read Me.lnk"));
  EXPECT_TRUE(HasMachineKey(kRun));
  EXPECT_EQ(MachineText(kRun, "Other"), "C:\\other.exe");
  EXPECT_TRUE(HasMachineKey(kEntry));
  EXPECT_FALSE(HasFile(kInstall + "\\dispcpl.exe"));
  // Three files, the group, the entry key and the unreadable line make six. The exit status is a
  // failure although no deletion was set to fail.
  EXPECT_EQ(outcome.refused, 6);
  EXPECT_EQ(outcome.ExitStatus(), kExitFailed);
  EXPECT_TRUE(Said("file refused C:\\windows\\System32\\kernel32.dll: in a system folder"));
  EXPECT_TRUE(Said("file refused " + kInstall + "\\..\\Other\\other.exe: holds . or .."));
  EXPECT_TRUE(Said("group refused ..: holds . or .."));
  EXPECT_TRUE(Said("entry refused ..\\..\\Run: not a valid file name"));
  EXPECT_TRUE(Said("record refused line 9: garbage"));
}

// A recorded file goes only while it is still the one setup installed: its
// identity as recorded, and no link in its place. Otherwise it stays and is
// named; that is no failure.
struct IdentityCase {
  const char* name;
  std::function<void(const Text& path)> change;
  bool recorded;       // the record holds the file's identity
  bool removed;
  Text line;    // the transcript's line, PATH for the path
  bool kept;           // named among what stays
};

void PrintTo(const IdentityCase& c, std::ostream* os) { *os << c.name; }

class IdentityTest : public testing::TestWithParam<IdentityCase> {};

TEST_P(IdentityTest, RemovesAFileOnlyWhileItIsTheOneSetupInstalled) {
  MakeInstalledSystem();
  Record record = SampleRecord();
  if (!GetParam().recorded) record.identities.assign(record.files.size(), Text());
  const Text path = record.files[0];
  GetParam().change(path);
  const Outcome outcome = RemoveInstallation(record, SamplePlace());
  EXPECT_EQ(HasFile(path), !GetParam().removed);
  Text line = GetParam().line;
  line.replace(line.find("PATH"), 4, path);
  EXPECT_TRUE(Said(line)) << TranscriptText();
  EXPECT_EQ(std::count(outcome.kept.begin(), outcome.kept.end(), path), GetParam().kept ? 1 : 0);
  EXPECT_EQ(outcome.ExitStatus(), kExitDone);
  // The other files go whenever their identity is recorded.
  EXPECT_EQ(HasFile(record.files[1]), !GetParam().recorded);
}

INSTANTIATE_TEST_SUITE_P(
    Identity, IdentityTest,
    testing::Values(
        IdentityCase{"Unchanged", [](const Text&) {}, true, true, "file removed PATH",
                     false},
        IdentityCase{"Changed",
                     [](const Text& path) { SetIdentity(path, "12 changed"); }, true,
                     false, "file kept PATH: changed since setup", true},
        IdentityCase{"ReplacedByALink", [](const Text& path) { MakeLink(path); }, true,
                     false, "file kept PATH: a link, not what setup made", true},
        IdentityCase{"ALinkWithoutARecordedIdentity",
                     [](const Text& path) { MakeLink(path); }, false, false,
                     "file kept PATH: no identity recorded", true},
        IdentityCase{"Gone", [](const Text& path) { EraseFile(path); }, true, true,
                     "file gone PATH", false},
        IdentityCase{"NoIdentityRecorded", [](const Text&) {}, false, false,
                     "file kept PATH: no identity recorded", true}),
    [](const testing::TestParamInfo<IdentityCase>& param) { return param.param.name; });

TEST(RecordReader, TakesEachFilesIdentityAfterItsPath) {
  Record record;
  ParseRecord("[files]\r\n1=C:\\Util\\a.exe|12 0000-01 ab\r\n2=C:\\Util\\b.exe\r\n", &record);
  EXPECT_EQ(record.files, (std::vector<Text>{"C:\\Util\\a.exe", "C:\\Util\\b.exe"}));
  EXPECT_EQ(record.identities, (std::vector<Text>{"12 0000-01 ab", ""}));
}

// The record is found only in an installed-programs entry, by the path of
// the uninstaller it names; the entry is the key it was found in, never one
// the record names. A file in the install folder is never read.
struct FindCase {
  const char* name;
  std::function<void()> plant;  // over the installed system
  bool found;
  Text entryKey;
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class FindRecordTest : public testing::TestWithParam<FindCase> {};

TEST_P(FindRecordTest, FindsTheRecordOfThisUninstallerOnly) {
  MakeInstalledSystem();
  GetParam().plant();
  Record record;
  EXPECT_EQ(FindRecord(kInstall + "\\wemunins.exe", &record), GetParam().found);
  EXPECT_EQ(record.entryKey, GetParam().entryKey);
  if (GetParam().found) {
    EXPECT_TRUE(SameText(record.uninstaller, kInstall + "\\wemunins.exe"));
  }
}

const Text kOtherEntry = Text(kUninstallKeyPath) + "\\Other Program";

INSTANTIATE_TEST_SUITE_P(
    Record, FindRecordTest,
    testing::Values(
        FindCase{"InItsOwnEntry", [] {}, true, "Display Utility"},
        FindCase{"AnyCaseOfThePath",
                 [] {
                   SetMachineBytes(kEntry, kRecordValue,
                                   "[PLACE]\r\nUninstaller=c:\\program files\\display "
                                   "utility\\WEMUNINS.EXE\r\n");
                 },
                 true, "Display Utility"},
        FindCase{"AnotherEntryNamingAnotherUninstaller",
                 [] {
                   EraseMachineKey(kEntry);
                   SetMachineBytes(kOtherEntry, kRecordValue,
                                   "[place]\r\nuninstaller=C:\\Other\\wemunins.exe\r\n");
                 },
                 false, ""},
        FindCase{"ARecordThatNamesAnotherEntryIsFoundInItsOwn",
                 [] {
                   SetMachineBytes(kEntry, kRecordValue,
                                   "[place]\r\nuninstaller=" + kInstall +
                                       "\\wemunins.exe\r\n[entry]\r\nkey=Other Program\r\n");
                 },
                 true, "Display Utility"},
        FindCase{"AFileInTheInstallFolderIsNeverRead",
                 [] {
                   EraseMachineKey(kEntry);
                   AddFile(kInstall + "\\wemunins.ini");
                 },
                 false, ""},
        FindCase{"ATextValueIsNoRecord",
                 [] {
                   EraseMachineKey(kEntry);
                   SetMachineText(kEntry, kRecordValue,
                                  "[place]\r\nuninstaller=" + kInstall + "\\wemunins.exe\r\n");
                 },
                 false, ""},
        FindCase{"NoUninstallerLine",
                 [] { SetMachineBytes(kEntry, kRecordValue, "[files]\r\n1=C:\\x.exe\r\n"); },
                 false, ""}),
    [](const testing::TestParamInfo<FindCase>& param) { return param.param.name; });

// What was there before setup comes back: after setup's own file is gone,
// the copy kept aside, while it is still that copy, is renamed back into
// its place; the folder of the copies goes once empty. A copy that changed,
// a link, a place that holds another file: the copy stays and is named.
const Text kKeptIni = "C:\\windows\\disptray.ini";
const Text kSavedFolder = "C:\\windows\\wemsaved";
const Text kKeptCopy = kSavedFolder + "\\windows.disptray.ini";

struct RestoreCase {
  const char* name;
  Text destination;  // the [saved] line's path
  void (*change)();         // after setup, before the uninstaller
  Text line;         // what the transcript says
  int status;
  bool restored;            // the file from before is back in its place
};

void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.name; }

class RestoreTest : public testing::TestWithParam<RestoreCase> {};

TEST_P(RestoreTest, PutsBackWhatWasThereBefore) {
  MakePristineSystem();
  AddFile(kKeptIni);
  SetIdentity(kKeptIni, "theirs");
  const std::vector<Text> pristine = Snapshot();
  MakeInstalledSystem();  // setup's disptray.ini over theirs, theirs kept aside
  AddFile(kKeptCopy);
  SetIdentity(kKeptCopy, "theirs");
  Record record = SampleRecord();
  ASSERT_TRUE(AddSavedLine(&record.saved, (GetParam().destination + "|theirs").c_str(),
                           GetParam().destination.size() + 7));
  GetParam().change();
  const Outcome outcome = RemoveInstallation(record, SamplePlace());
  EXPECT_TRUE(Said(GetParam().line)) << TranscriptText();
  EXPECT_EQ(outcome.ExitStatus(), GetParam().status) << TranscriptText();
  EXPECT_EQ(HasFile(kKeptIni) && IdentityOf(kKeptIni) == "theirs", GetParam().restored);
  if (GetParam().restored) {
    EXPECT_EQ(Snapshot(), pristine);
    EXPECT_TRUE(Said("saved folder removed " + kSavedFolder)) << TranscriptText();
  } else {
    EXPECT_TRUE(HasFile(kKeptCopy) || !HasFolder(kSavedFolder)) << TranscriptText();
  }
  // Nothing of the system's is touched.
  EXPECT_TRUE(HasFile("C:\\windows\\System32\\kernel32.dll"));
  EXPECT_TRUE(HasFile("C:\\windows\\win.ini"));
}

INSTANTIATE_TEST_SUITE_P(
    Restore, RestoreTest,
    testing::Values(
        RestoreCase{"TheFileFromBeforeComesBack", kKeptIni, [] {}, "file restored " + kKeptIni,
                    kExitDone, true},
        RestoreCase{"ACopyChangedSinceSetupStays", kKeptIni,
                    [] { SetIdentity(kKeptCopy, "someone else's"); },
                    "saved kept " + kKeptCopy + ": changed since setup", kExitDone, false},
        RestoreCase{"ACopyThatIsALinkStays", kKeptIni, [] { MakeLink(kKeptCopy); },
                    "saved kept " + kKeptCopy + ": a link, not what setup made", kExitDone,
                    false},
        RestoreCase{"APlaceThatHoldsAChangedFileKeepsBoth", kKeptIni,
                    [] { SetIdentity(kKeptIni, "changed by a person"); },
                    "saved kept " + kKeptCopy + ": its place holds another file", kExitDone,
                    false},
        RestoreCase{"ACopyGoneIsNoError", kKeptIni, [] { EraseFile(kKeptCopy); },
                    "saved gone " + kKeptCopy, kExitDone, false},
        RestoreCase{"ARenameTheSystemRefusesFails", kKeptIni,
                    [] { System().undeletable.insert(Upper(kKeptCopy)); },
                    "saved failed " + kKeptCopy + ": Access is denied.", kExitFailed, false},
        RestoreCase{"ASystemFolderIsRefused", "C:\\windows\\System32\\kernel32.dll", [] {},
                    "saved refused C:\\windows\\System32\\kernel32.dll: in a system folder",
                    kExitFailed, false},
        RestoreCase{"TheInstallFolderIsRefused", kInstall + "\\dispcpl.exe", [] {},
                    "saved refused " + kInstall +
                        "\\dispcpl.exe: not in the Windows folder or its fonts folder",
                    kExitFailed, false}),
    [](const testing::TestParamInfo<RestoreCase>& param) { return param.param.name; });

// An installation under another group name that setup took over: its group
// and logon value go with this uninstall, by the same rules as the record's
// own (a Run value changed since setup stays, a name with .. is refused).
struct EarlierCase {
  const char* name;
  const char* lines;      // the [earlier] section's lines
  void (*change)();       // after setup, before the uninstaller
  Text line;       // what the transcript says
  int status;
  bool pristine;
};

void PrintTo(const EarlierCase& c, std::ostream* os) { *os << c.name; }

class EarlierGroupTest : public testing::TestWithParam<EarlierCase> {};

const Text kOldGroupFolder = kPrograms + "\\Old Group";

TEST_P(EarlierGroupTest, RemovesTheGroupAndLogonValueTakenOver) {
  const std::vector<Text> pristine = PristineSnapshot();
  MakeInstalledSystem();
  AddFile(kOldGroupFolder + "\\Old Panel.lnk");
  SetMachineText(kRun, "Old Group", kTray);
  GetParam().change();
  Record record;
  ParseRecord("[place]\r\nuninstaller=" + kInstall + "\\wemunins.exe\r\n[files]\r\n" +
                  "1=" + kInstall + "\\dispcpl.exe|id " + Upper(kInstall) + "\\DISPCPL.EXE\r\n" +
                  "2=" + kInstall + "\\readme.txt|id " + Upper(kInstall) + "\\README.TXT\r\n" +
                  "3=C:\\windows\\disptray.ini|id C:\\WINDOWS\\DISPTRAY.INI\r\n" +
                  "4=C:\\windows\\Fonts\\dispfont.txt|id C:\\WINDOWS\\FONTS\\DISPFONT.TXT\r\n" +
                  "[folders]\r\n1=" + kInstall + "\r\n" +
                  "[group]\r\nname=Display Utility\r\nitem1=Display Control Panel\r\nitem2=Read Me\r\n" +
                  "[logon]\r\nname=Display Utility\r\ncommand=" + kTray + "\r\n[earlier]\r\n" +
                  GetParam().lines,
              &record);
  record.entryKey = "Display Utility";
  const Outcome outcome = RemoveInstallation(record, SamplePlace());
  EXPECT_TRUE(Said(GetParam().line)) << TranscriptText();
  EXPECT_EQ(outcome.ExitStatus(), GetParam().status) << TranscriptText();
  if (GetParam().pristine) {
    EXPECT_EQ(Snapshot(), pristine) << TranscriptText();
  }
  EXPECT_EQ(MachineText(kRun, "Other"), "C:\\other.exe");
}

INSTANTIATE_TEST_SUITE_P(
    Earlier, EarlierGroupTest,
    testing::Values(
        EarlierCase{"TheGroupAndTheLogonValueGo",
                    "group=Old Group\r\nitem=Old Panel\r\nlogon=Old Group\r\ncommand=\"C:\\Program "
                    "Files\\Display Utility\\disptray.exe\"\r\n",
                    [] {}, "group removed " + kOldGroupFolder, kExitDone, true},
        EarlierCase{"ALogonValueChangedSinceSetupStays",
                    "group=Old Group\r\nitem=Old Panel\r\nlogon=Old Group\r\ncommand=x\r\n",
                    [] {}, "logon kept Old Group: changed since setup", kExitDone, false},
        EarlierCase{"AGroupAlreadyGoneIsNoError", "group=Old Group\r\nitem=Old Panel\r\n",
                    [] {
                      EraseFile(kOldGroupFolder + "\\Old Panel.lnk");
                      EraseFolder(kOldGroupFolder);
                      EraseMachineValue(kRun, "Old Group");
                    },
                    "group gone Old Group", kExitDone, true},
        EarlierCase{"AGroupNameWithDotsIsRefused", "group=..\r\nitem=Old Panel\r\n", [] {},
                    "group refused ..: holds . or ..", kExitFailed, false},
        EarlierCase{"AnItemBeforeAnyGroupIsUnreadable", "item=Old Panel\r\n", [] {},
                    "record refused line 18: item=Old Panel", kExitFailed, false}),
    [](const testing::TestParamInfo<EarlierCase>& param) { return param.param.name; });

}  // namespace
}  // namespace uninstall
