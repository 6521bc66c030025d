// The uninstaller's rules: its command line, reading the install record and
// the safety rule over recorded paths and names.
#include "uninstall/uninstall_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mssetup/core/code_page.h"
#include "tests/host/table_test.h"

namespace uninstall {
namespace {

Roots SampleRoots() {
  Roots roots;
  roots.install = "C:\\Program Files\\Display Utility\\";
  roots.windows = "C:\\windows";
  roots.fonts = "C:\\windows\\Fonts";
  roots.commonPrograms = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";
  roots.userPrograms = "C:\\users\\me\\Start Menu\\Programs";
  return roots;
}

struct PathCase {
  const char* name;
  Text path;
  Verdict verdict;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class SafetyRuleTest : public testing::TestWithParam<PathCase> {};

TEST_P(SafetyRuleTest, DeletesOnlyFilesDirectlyInTheFoldersSetupWroteTo) {
  EXPECT_EQ(CheckRecordedFile(GetParam().path, SampleRoots()), GetParam().verdict)
      << GetParam().path << ": " << VerdictText(CheckRecordedFile(GetParam().path, SampleRoots()));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SafetyRuleTest,
    testing::Values(
        // Inside: the three folders the copy writes to, in any letter case.
        PathCase{"InstallFolder", "C:\\Program Files\\Display Utility\\dispcpl.exe",
                 Verdict::kAllowed},
        PathCase{"InstallFolderOtherCase", "c:\\PROGRAM FILES\\display utility\\DISPCPL.EXE",
                 Verdict::kAllowed},
        PathCase{"WindowsDirectory", "C:\\windows\\disptray.ini", Verdict::kAllowed},
        PathCase{"FontsFolder", "C:\\windows\\Fonts\\dispfont.txt", Verdict::kAllowed},
        PathCase{"ProgramsFolder",
                 "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\x.lnk",
                 Verdict::kAllowed},
        // Outside.
        PathCase{"BelowTheInstallFolder", "C:\\Program Files\\Display Utility\\sub\\x.dll",
                 Verdict::kOutside},
        PathCase{"BesideTheInstallFolder", "C:\\Program Files\\Display Utility2\\x.dll",
                 Verdict::kOutside},
        PathCase{"AnotherFolder", "C:\\Program Files\\Other\\other.exe", Verdict::kOutside},
        PathCase{"AnotherDrive", "D:\\Program Files\\Display Utility\\dispcpl.exe",
                 Verdict::kOutside},
        PathCase{"UncShare", "\\\\server\\share\\dispcpl.exe", Verdict::kOutside},
        PathCase{"TheFontsFolderItself", "C:\\windows\\Fonts", Verdict::kOutside},
        PathCase{"TheInstallFolderItself", "C:\\Program Files\\Display Utility",
                 Verdict::kOutside},
        PathCase{"DriveRoot", "C:\\boot.ini", Verdict::kOutside},
        // The system folders, inside the Windows directory or not directly.
        PathCase{"System32", "C:\\windows\\System32\\kernel32.dll", Verdict::kSystemFolder},
        PathCase{"System32OtherCase", "C:\\WINDOWS\\system32\\drivers\\x.sys",
                 Verdict::kSystemFolder},
        PathCase{"SysWow64", "C:\\windows\\SysWOW64\\x.dll", Verdict::kSystemFolder},
        PathCase{"System32Itself", "C:\\windows\\System32", Verdict::kSystemFolder},
        // Parent steps, also those that would end up inside.
        PathCase{"DotDotOut", "C:\\Program Files\\Display Utility\\..\\..\\windows\\win.ini",
                 Verdict::kParentStep},
        PathCase{"DotDotBackIn",
                 "C:\\Program Files\\Display Utility\\..\\Display Utility\\dispcpl.exe",
                 Verdict::kParentStep},
        PathCase{"DotDotAlone", "..\\..", Verdict::kParentStep},
        PathCase{"Dot", "C:\\windows\\.\\win.ini", Verdict::kParentStep},
        // Devices.
        PathCase{"DeviceNul", "C:\\Program Files\\Display Utility\\NUL", Verdict::kDeviceName},
        PathCase{"DeviceWithExtension", "C:\\windows\\com1.txt", Verdict::kDeviceName},
        PathCase{"DeviceInTheFolder", "C:\\Program Files\\con\\x.exe", Verdict::kDeviceName},
        PathCase{"DeviceNamespace", "\\\\.\\PhysicalDrive0", Verdict::kDeviceName},
        PathCase{"LongPathPrefix", "\\\\?\\C:\\windows\\win.ini", Verdict::kDeviceName},
        PathCase{"NtPrefix", "\\??\\C:\\windows\\win.ini", Verdict::kDeviceName},
        // Not full paths, or not names a file of setup's can have.
        PathCase{"Empty", "", Verdict::kNotFullPath},
        PathCase{"Relative", "dispcpl.exe", Verdict::kNotFullPath},
        PathCase{"RootRelative", "\\windows\\win.ini", Verdict::kNotFullPath},
        PathCase{"DriveRelative", "C:windows\\win.ini", Verdict::kNotFullPath},
        PathCase{"Slashes", "C:/windows/win.ini", Verdict::kNotFullPath},
        PathCase{"Wildcard", "C:\\windows\\*.ini", Verdict::kBadName},
        PathCase{"Stream", "C:\\windows\\win.ini:stream", Verdict::kBadName},
        PathCase{"DoubledBackslash", "C:\\windows\\\\win.ini", Verdict::kBadName},
        PathCase{"TrailingBackslash", "C:\\windows\\", Verdict::kBadName}),
    [](const testing::TestParamInfo<PathCase>& param) { return param.param.name; });

TEST(SafetyRule, ARootTheSystemDidNotGiveMatchesNothing) {
  Roots roots;  // nothing found
  EXPECT_EQ(CheckRecordedFile("C:\\x.exe", roots), Verdict::kOutside);
  roots.install = "C:\\";
  EXPECT_EQ(CheckRecordedFile("C:\\x.exe", roots), Verdict::kAllowed);
}

// Setup may install into a folder inside System32 (the folder screen lets
// it): what it put there goes again, the rest of System32 never does.
TEST(SafetyRule, AnInstallFolderInsideSystem32IsSetupsOwn) {
  Roots roots = SampleRoots();
  roots.install = "C:\\windows\\System32\\Display Utility\\";
  EXPECT_EQ(CheckRecordedFile("C:\\windows\\System32\\Display Utility\\dispcpl.exe", roots),
            Verdict::kAllowed);
  EXPECT_EQ(CheckRecordedFile("C:\\windows\\System32\\kernel32.dll", roots),
            Verdict::kSystemFolder);
  EXPECT_EQ(CheckRecordedFile("C:\\windows\\System32\\Display Utility\\sub\\x.dll", roots),
            Verdict::kSystemFolder);
  // System32 itself is never the install folder's equal.
  roots.install = "C:\\windows\\System32\\";
  EXPECT_EQ(CheckRecordedFile("C:\\windows\\System32\\kernel32.dll", roots),
            Verdict::kSystemFolder);
}

// Under code page 932 a "/" may follow a lead byte as its second byte: such
// a folder, which the folder screen takes, is no "/" separator.
TEST(SafetyRule, ASlashAfterALeadByteIsPartOfTheCharacter) {
  mssetup::SetLeadByteTest([](unsigned char byte) { return byte >= 0x81 && byte <= 0x9F; });
  Roots roots;
  roots.install = "C:\\Util\x83/\\";
  EXPECT_EQ(CheckRecordedFile("C:\\Util\x83/\\x.exe", roots), Verdict::kAllowed);
  EXPECT_EQ(CheckRecordedFile("C:\\Util/x.exe", roots), Verdict::kNotFullPath);
  mssetup::SetLeadByteTest(nullptr);
}

// On a double-byte code page, 0x83 0x5C is one character, not a backslash:
// "C:\Util<0x83 0x5C>x.exe" is not a file in C:\Util.
TEST(SafetyRule, ASecondByteWithTheBackslashsCodeIsNoSeparator) {
  mssetup::SetLeadByteTest([](unsigned char byte) { return byte >= 0x81 && byte <= 0x9F; });
  Roots roots;
  roots.install = "C:\\Util\x83";
  EXPECT_EQ(CheckRecordedFile("C:\\Util\x83\\x.exe", roots), Verdict::kOutside);
  roots.install = "C:\\Util\x83\\";
  EXPECT_EQ(CheckRecordedFile("C:\\Util\x83\\\\x.exe", roots), Verdict::kAllowed);
  // Letters are folded, a second byte is not.
  EXPECT_FALSE(SameText("\x83\x61", "\x83\x41"));
  EXPECT_TRUE(SameText("a\x83\x61", "A\x83\x61"));
  mssetup::SetLeadByteTest(nullptr);
}

TEST(InstallFolder, GoesOnlyWhenItIsNoFolderOfTheSystems) {
  const Roots roots = SampleRoots();
  EXPECT_TRUE(IsRemovableInstallFolder("C:\\Program Files\\Display Utility\\", roots));
  EXPECT_TRUE(IsRemovableInstallFolder("C:\\Util", roots));
  EXPECT_TRUE(IsRemovableInstallFolder("\\\\server\\share\\Util\\", roots));
  for (const char* system : {"C:\\", "C:", "\\\\server\\share\\", "C:\\windows\\",
                             "c:\\WINDOWS", "C:\\windows\\Fonts", "C:\\windows\\System32\\",
                             "C:\\windows\\system32\\drivers",
                             "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\"})
    EXPECT_FALSE(IsRemovableInstallFolder(system, roots)) << system;
}

// The folders the copy made: the install folder and those above it only.
struct FolderCase {
  const char* name;
  Text folder;
  Verdict verdict;
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class MadeFolderTest : public testing::TestWithParam<FolderCase> {};

TEST_P(MadeFolderTest, RemovesOnlyTheInstallFolderAndItsParents) {
  Roots roots = SampleRoots();
  roots.install = "C:\\Tools\\Display\\Utility\\";
  EXPECT_EQ(CheckRecordedFolder(GetParam().folder, roots), GetParam().verdict);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, MadeFolderTest,
    testing::Values(FolderCase{"InstallFolder", "C:\\Tools\\Display\\Utility", Verdict::kAllowed},
                    FolderCase{"Parent", "c:\\tools\\display", Verdict::kAllowed},
                    FolderCase{"Grandparent", "C:\\Tools", Verdict::kAllowed},
                    FolderCase{"Sibling", "C:\\Tools\\Other", Verdict::kOutside},
                    FolderCase{"Below", "C:\\Tools\\Display\\Utility\\Sub", Verdict::kOutside},
                    FolderCase{"PrefixOfAName", "C:\\Tools\\Disp", Verdict::kOutside},
                    FolderCase{"DriveRoot", "C:\\", Verdict::kBadName},
                    FolderCase{"Drive", "C:", Verdict::kNotFullPath},
                    FolderCase{"DotDot", "C:\\Tools\\Display\\..", Verdict::kParentStep},
                    FolderCase{"Windows", "C:\\windows", Verdict::kSystemFolder},
                    FolderCase{"System32", "C:\\windows\\System32", Verdict::kSystemFolder},
                    FolderCase{"Device", "C:\\Tools\\LPT1", Verdict::kDeviceName}),
    [](const testing::TestParamInfo<FolderCase>& param) { return param.param.name; });

struct NameCase {
  const char* name;
  Text text;
  Verdict verdict;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class ShellNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(ShellNameTest, TakesOnlyOneNameInsideTheProgramsFolder) {
  EXPECT_EQ(CheckShellName(GetParam().text), GetParam().verdict);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ShellNameTest,
    testing::Values(NameCase{"Group", "Display Utility", Verdict::kAllowed},
                    NameCase{"Item", "Read Me", Verdict::kAllowed},
                    NameCase{"DotDot", "..", Verdict::kParentStep},
                    NameCase{"Dot", ".", Verdict::kParentStep},
                    NameCase{"Path", "..\\..\\Startup", Verdict::kBadName},
                    NameCase{"Device", "aux", Verdict::kDeviceName},
                    NameCase{"Empty", "", Verdict::kBadName},
                    NameCase{"Drive", "C:", Verdict::kBadName}),
    [](const testing::TestParamInfo<NameCase>& param) { return param.param.name; });

struct CommandCase {
  const char* name;
  Text line;
  bool ok;
  bool quiet;
  Text transcript;
  Text problem;
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class CommandLineTest : public testing::TestWithParam<CommandCase> {};

TEST_P(CommandLineTest, TakesQuietAndTranscriptOnly) {
  Options options;
  Text problem;
  EXPECT_EQ(ParseCommandLine(GetParam().line, &options, &problem), GetParam().ok);
  EXPECT_EQ(problem, GetParam().problem);
  if (GetParam().ok) {
    EXPECT_EQ(options.quiet, GetParam().quiet);
    EXPECT_EQ(options.transcript, GetParam().transcript);
  }
}

// Quiet in any case and anywhere on the line shows nothing, understood or not.
TEST(CommandLine, AMistypedQuietLineShowsNothing) {
  for (const char* line : {"/QUIET /bogus", "/bogus /Quiet", "/qUiEt", "/transcript /QUIET"}) {
    Options options;
    Text problem;
    (void)ParseCommandLine(line, &options, &problem);
    EXPECT_FALSE(IsAttended(line)) << line;
  }
  EXPECT_TRUE(IsAttended("/bogus"));
  EXPECT_TRUE(IsAttended(""));
}

INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineTest,
    testing::Values(
        CommandCase{"Empty", "", true, false, "", ""},
        CommandCase{"Blanks", "  \t ", true, false, "", ""},
        CommandCase{"Quiet", "/quiet", true, true, "", ""},
        CommandCase{"QuietAnyCase", "/QUIET", true, true, "", ""},
        CommandCase{"QuietMixedCase", "/Quiet", true, true, "", ""},
        CommandCase{"UnknownAfterQuiet", "/QUIET /bogus", false, false, "",
                    "unknown option /bogus"},
        CommandCase{"Transcript", "/transcript C:\\t.txt /quiet", true, true, "C:\\t.txt", ""},
        CommandCase{"TranscriptQuoted", "/quiet /Transcript \"C:\\My Logs\\t.txt\"", true, true,
                    "C:\\My Logs\\t.txt", ""},
        CommandCase{"QuietTwice", "/quiet /quiet", false, false, "", "/quiet given twice"},
        CommandCase{"TranscriptTwice", "/transcript a /transcript b", false, false, "",
                    "/transcript given twice"},
        CommandCase{"TranscriptWithoutFile", "/transcript", false, false, "",
                    "/transcript needs a file"},
        CommandCase{"TranscriptThenOption", "/transcript /quiet", false, false, "",
                    "/transcript needs a file"},
        CommandCase{"Unclosed", "/transcript \"C:\\a", false, false, "", "a quote is not closed"},
        CommandCase{"Unknown", "/silent", false, false, "", "unknown option /silent"},
        CommandCase{"QuotedOption", "\"/quiet\"", false, false, "", "unknown option /quiet"}),
    [](const testing::TestParamInfo<CommandCase>& param) { return param.param.name; });

TEST(RecordReader, ReadsWhatSetupWrites) {
  Record record;
  ParseRecord(
      "[place]\r\nuninstaller=C:\\Util\\wemunins.exe\r\nfolder=C:\\Old\r\n"
      "[files]\r\n1=C:\\Util\\dispcpl.exe\r\n2=C:\\windows\\disptray.ini\r\n"
      "[folders]\r\n1=C:\\Util\r\n"
      "[group]\r\nname=Display Utility\r\nitem1=Display Control Panel\r\nitem2=Read Me\r\n"
      "[logon]\r\nname=Display Utility\r\ncommand=\"C:\\Program Files\\U\\disptray.exe\"\r\n"
      "[entry]\r\nkey=Another Program\r\n",
      &record);
  EXPECT_EQ(record.uninstaller, "C:\\Util\\wemunins.exe");
  EXPECT_EQ(record.installFolders, std::vector<Text>{"C:\\Old"});
  EXPECT_EQ(record.files, (std::vector<Text>{"C:\\Util\\dispcpl.exe",
                                                    "C:\\windows\\disptray.ini"}));
  EXPECT_EQ(record.folders, std::vector<Text>{"C:\\Util"});
  EXPECT_EQ(record.group, "Display Utility");
  EXPECT_EQ(record.items, (std::vector<Text>{"Display Control Panel", "Read Me"}));
  EXPECT_EQ(record.logonName, "Display Utility");
  EXPECT_EQ(record.logonCommand, "\"C:\\Program Files\\U\\disptray.exe\"");
  // The entry is where the record was found, never what it says.
  EXPECT_EQ(record.entryKey, "");
  EXPECT_TRUE(record.unreadable.empty());
}

TEST(RecordReader, SetsAsideWhatItCannotRead) {
  Record record;
  ParseRecord(
      "stray=1\n; a comment\n\n[FILES]\n 1 = C:\\a.exe \nno equals here\n[other]\nx=1\n"
      "[Group]\nNAME=G\n",
      &record);
  EXPECT_EQ(record.files, std::vector<Text>{"C:\\a.exe"});
  EXPECT_EQ(record.group, "G");
  EXPECT_EQ(record.unreadable,
            (std::vector<Text>{"line 1: stray=1", "line 6: no equals here"}));
}

// The files from before setup: each path with its copy's identity; a line
// that does not fit is set aside, never cut.
TEST(RecordReader, ReadsTheFilesKeptAside) {
  Record record;
  ParseRecord("[saved]\r\n1= C:\\windows\\disptray.ini | 6 kept \r\n2=C:\\windows\\a.ini\r\n3=C:\\" +
                  std::string(300, 'x') + "|1 long\r\n",
              &record);
  ASSERT_EQ(record.saved.count, 2);
  EXPECT_STREQ(record.saved.destinations[0], "C:\\windows\\disptray.ini");
  EXPECT_STREQ(record.saved.identities[0], "6 kept");
  EXPECT_STREQ(record.saved.destinations[1], "C:\\windows\\a.ini");
  EXPECT_STREQ(record.saved.identities[1], "");
  ASSERT_EQ(record.unreadable.size(), 1u);
  EXPECT_EQ(record.unreadable[0].rfind("line 4: 3=C:\\xxx", 0), 0u) << record.unreadable[0];
}

TEST(RecordReader, AnEmptyRecordListsNothing) {
  Record record;
  ParseRecord("", &record);
  EXPECT_TRUE(record.files.empty());
  EXPECT_TRUE(record.group.empty());
  EXPECT_TRUE(record.entryKey.empty());
}


// The identity of a file opened now against the recorded one: everything but
// the file index must agree.
constexpr char kRecordedIdentity[] =
    "47104 43000000-0000000000688374 "
    "bf3e5e10b31f980d85aef7e412a08f22b1c682a7bc3e44e668bbd30bcdc67219";

struct IdentityCase {
  const char* name;
  const char* now;
  bool recorded;
};

void PrintTo(const IdentityCase& c, std::ostream* os) { *os << c.name; }

class RecordedIdentityTest : public testing::TestWithParam<IdentityCase> {};

TEST_P(RecordedIdentityTest, IsTheFileSetupInstalledWhateverItsIndex) {
  EXPECT_EQ(IsRecordedFile(kRecordedIdentity, GetParam().now), GetParam().recorded)
      << GetParam().now;
}

INSTANTIATE_TEST_SUITE_P(
    Identities, RecordedIdentityTest,
    testing::Values(
        IdentityCase{"Unchanged", kRecordedIdentity, true},
        // A reinstall's copy of the same bytes renamed over it.
        IdentityCase{"CopiedAgain",
                     "47104 43000000-00000000006883a1 "
                     "bf3e5e10b31f980d85aef7e412a08f22b1c682a7bc3e44e668bbd30bcdc67219",
                     true},
        IdentityCase{"OtherBytes",
                     "47104 43000000-0000000000688374 "
                     "0f3e5e10b31f980d85aef7e412a08f22b1c682a7bc3e44e668bbd30bcdc67219",
                     false},
        IdentityCase{"OtherSize",
                     "47105 43000000-0000000000688374 "
                     "bf3e5e10b31f980d85aef7e412a08f22b1c682a7bc3e44e668bbd30bcdc67219",
                     false},
        IdentityCase{"SizeAPrefixOfTheRecorded",
                     "4710 43000000-0000000000688374 "
                     "bf3e5e10b31f980d85aef7e412a08f22b1c682a7bc3e44e668bbd30bcdc67219",
                     false},
        // The same bytes on another volume: a copy elsewhere, not setup's file.
        IdentityCase{"OtherVolume",
                     "47104 52000000-0000000000688374 "
                     "bf3e5e10b31f980d85aef7e412a08f22b1c682a7bc3e44e668bbd30bcdc67219",
                     false},
        IdentityCase{"HashCut",
                     "47104 43000000-0000000000688374 "
                     "bf3e5e10b31f980d85aef7e412a08f22b1c682a7bc3e44e668bbd30bcdc6721",
                     false},
        IdentityCase{"NoHash", "47104 43000000-0000000000688374", false},
        IdentityCase{"Empty", "", false}),
    CaseName());

TEST(RecordedIdentity, ARecordedIdentityWithoutItsPartsMatchesNothing) {
  EXPECT_FALSE(IsRecordedFile("", kRecordedIdentity));
  EXPECT_FALSE(IsRecordedFile("47104-43000000 x", kRecordedIdentity));
  EXPECT_FALSE(IsRecordedFile("47104 43000000-0000000000688374 ", kRecordedIdentity));
}

}  // namespace
}  // namespace uninstall
