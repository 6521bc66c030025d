// The install engine's system-free rules: path pieces, temporary names and
// staging folders, group and item names, command-line splitting, the gauge's
// texts and position.
#include "mssetup/install/install_rules.h"
#include "mssetup/core/code_page.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/host/table_test.h"

namespace mssetup {
namespace {

// Lead bytes of code page 932; its trail bytes include 0x5C '\' and 0x7C '|'.
bool Japanese(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

void UseCodePage(bool japanese) { SetLeadByteTest(japanese ? Japanese : nullptr); }

// The rules step in the toolkit's code page: each test starts and ends in a
// single-byte one.
class CodePageTest : public testing::Test {
 protected:
  void SetUp() override { UseCodePage(false); }
  void TearDown() override { UseCodePage(false); }
};
using InstallPaths = CodePageTest;
using InstallTempNames = CodePageTest;
using InstallNames = CodePageTest;
using InstallCommandLines = CodePageTest;

// "表" in code page 932 is 0x95 0x5C: its second byte is a backslash.
const std::string kHyo = "\x95\x5C";
// "ポ" is 0x83 0x7C: its second byte is a bar.
const std::string kPo = "\x83\x7C";

TEST_F(InstallPaths, FolderAndNameAndWorkingFolder) {
  struct Case {
    std::string path;
    bool japanese;
    std::string folder, name, working;
  } cases[] = {
      {"C:\\Util\\util.exe", false, "C:\\Util\\", "util.exe", "C:\\Util"},
      {"C:\\util.exe", false, "C:\\", "util.exe", "C:\\"},
      {"util.exe", false, "", "util.exe", ""},
      {"\\\\srv\\share\\a.exe", false, "\\\\srv\\share\\", "a.exe", "\\\\srv\\share\\"},
      {"C:/Util/util.exe", false, "C:/Util/", "util.exe", "C:/Util"},
      // The trail byte 0x5C of a double-byte character is no separator...
      {"C:\\" + kHyo + "\\a" + kHyo, true, "C:\\" + kHyo + "\\", "a" + kHyo, "C:\\" + kHyo},
      // ...but a single-byte code page reads it as one.
      {"C:\\x" + kHyo + "y", false, "C:\\x\x95\\", "y", "C:\\x\x95"},
  };
  for (const Case& c : cases) {
    UseCodePage(c.japanese);
    EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
    EXPECT_EQ(NameOf(c.path), c.name) << c.path;
    EXPECT_EQ(WorkingFolderOf(c.path), c.working) << c.path;
  }
}

TEST_F(InstallPaths, FolderChainListsEveryFolderBelowTheRoot) {
  struct Case {
    std::string folder;
    std::vector<std::string> chain;
  } cases[] = {
      {"C:\\a\\b\\", {"C:\\a", "C:\\a\\b"}},
      {"C:\\a\\b", {"C:\\a", "C:\\a\\b"}},
      {"C:\\", {}},
      {"C:", {}},
      {"C:\\a\\\\b\\", {"C:\\a", "C:\\a\\\\b"}},
      {"\\\\srv\\share\\x\\y\\", {"\\\\srv\\share\\x", "\\\\srv\\share\\x\\y"}},
      {"\\\\srv\\share", {}},
      {"C:\\" + kHyo + "\\", {"C:\\" + kHyo}},
  };
  UseCodePage(true);
  for (const Case& c : cases) EXPECT_EQ(FolderChain(c.folder), c.chain) << c.folder;
}

TEST_F(InstallPaths, RootIsTheDriveOrTheShare) {
  struct Case {
    const char* path;
    const char* root;
  } cases[] = {
      {"C:\\a\\b.txt", "C:\\"},
      {"C:b.txt", "C:"},
      {"\\\\srv\\share\\a\\b.txt", "\\\\srv\\share\\"},
      {"\\\\srv\\share", "\\\\srv\\share"},
      {"\\a\\b.txt", "\\"},
      {"a\\b.txt", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(RootOf(c.path), c.root) << c.path;
}

struct TempPathCase {
  const char* name;
  std::string destination;
  std::string staging;  // the destination folder's staging folder, "" for none
  unsigned long pid;
  bool japanese;
  std::string temp;
};

void PrintTo(const TempPathCase& c, std::ostream* os) { *os << c.name; }

class TempPathTest : public CodePageTest, public testing::WithParamInterface<TempPathCase> {};

TEST_P(TempPathTest, TempFileStaysOnTheDestinationsDriveWithinMaxPath) {
  const TempPathCase& c = GetParam();
  UseCodePage(c.japanese);
  EXPECT_EQ(TempPathFor(c.destination, c.staging, c.pid, 259), c.temp);
}

const std::string kLongName = "C:\\d\\" + std::string(240, 'n');  // 245 characters
// Fits beside (257 characters), not staged (263).
const std::string kLongerName = "C:\\d\\" + std::string(245, 'n');

INSTANTIATE_TEST_SUITE_P(
    InstallTempNames, TempPathTest,
    testing::Values(TempPathCase{"BesideTheDestination", "C:\\Util\\util.exe", "", 1234, false,
                                 "C:\\Util\\~util.exe.tmp1234"},
                    TempPathCase{"BesideAfterADoubleByteFolder", "C:\\" + kHyo + "\\a.txt", "", 7,
                                 true, "C:\\" + kHyo + "\\~a.txt.tmp7"},
                    TempPathCase{"InTheStagingFolderUnderItsOwnName", "C:\\Util\\util.exe",
                                 "C:\\Util\\~setup1234.tmp\\", 1234, false,
                                 "C:\\Util\\~setup1234.tmp\\util.exe"},
                    TempPathCase{"StagedNameOfADoubleByteFile", "C:\\d\\a" + kHyo,
                                 "C:\\d\\~setup7.tmp\\", 7, true, "C:\\d\\~setup7.tmp\\a" + kHyo},
                    TempPathCase{"LongNameBeside", kLongName, "", 42, false,
                                 "C:\\d\\~" + std::string(240, 'n') + ".tmp42"},
                    // A staged path beyond MAX_PATH falls back to the place beside, and so on.
                    TempPathCase{"LongNameStagedFallsBackBeside", kLongerName,
                                 "C:\\d\\~setup42.tmp\\", 42, false,
                                 "C:\\d\\~" + std::string(245, 'n') + ".tmp42"},
                    TempPathCase{"LongerNameFallsBackToAShortName", kLongName,
                                 "C:\\d\\~setup4294967295.tmp\\", 4294967295u, false,
                                 "C:\\d\\~.tmp4294967295"},
                    TempPathCase{"NothingFitsInALongFolder", "C:\\" + std::string(250, 'd') + "\\x",
                                 "", 1, false, ""}),
    CaseName());

TEST_F(InstallTempNames, StagingFolderSitsInTheDestinationFolderUnderThePid) {
  EXPECT_EQ(StagingFolderFor("C:\\Util\\", 1234), "C:\\Util\\~setup1234.tmp\\");
  UseCodePage(true);
  EXPECT_EQ(StagingFolderFor("C:\\" + kHyo + "\\", 7), "C:\\" + kHyo + "\\~setup7.tmp\\");
}

// What a later run takes for a leftover of a killed one in a destination
// folder: a temporary file beside "util.exe", or a staging folder.
struct LeftoverCase {
  const char* name;
  const char* entry;
  bool staleTemp;
  bool staging;
};

void PrintTo(const LeftoverCase& c, std::ostream* os) { *os << c.name; }

class LeftoverTest : public CodePageTest, public testing::WithParamInterface<LeftoverCase> {};

TEST_P(LeftoverTest, LeftoversAreRecognisedAndNothingElse) {
  const LeftoverCase& c = GetParam();
  EXPECT_EQ(IsStaleTempName(c.entry, "util.exe"), c.staleTemp);
  EXPECT_EQ(IsStagingFolderName(c.entry), c.staging);
}

INSTANTIATE_TEST_SUITE_P(
    InstallTempNames, LeftoverTest,
    testing::Values(LeftoverCase{"TempOfTheFile", "~util.exe.tmp1234", true, false},
                    LeftoverCase{"TempInAnotherCase", "~UTIL.EXE.TMP9", true, false},
                    LeftoverCase{"ShortTemp", "~.tmp77", true, false},
                    LeftoverCase{"TempWithoutPid", "~util.exe.tmp", false, false},
                    LeftoverCase{"TempWithLetters", "~util.exe.tmp12a", false, false},
                    LeftoverCase{"TheFileItself", "util.exe", false, false},
                    LeftoverCase{"TildeName", "~util.exe", false, false},
                    LeftoverCase{"TempOfAnotherFile", "~other.exe.tmp12", false, false},
                    LeftoverCase{"TempWithASign", "~util.exe.tmp-1", false, false},
                    LeftoverCase{"StagingFolder", "~setup1234.tmp", false, true},
                    LeftoverCase{"StagingFolderInAnotherCase", "~SETUP9.TMP", false, true},
                    LeftoverCase{"StagingWithoutPid", "~setup.tmp", false, false},
                    LeftoverCase{"StagingWithLetters", "~setup12a.tmp", false, false},
                    LeftoverCase{"StagingWithoutSuffix", "~setup12", false, false},
                    LeftoverCase{"StagingWithMore", "~setup12.tmp1", false, false}),
    CaseName());

TEST_F(InstallNames, GroupAndItemNamesStayInsideTheProgramsFolder) {
  struct Case {
    std::string name;
    bool japanese;
    bool valid;
  } cases[] = {
      {"Display Utility", false, true},
      {"Display Control Panel (v2.1)", false, true},
      {"a..b", false, true},
      {"", false, false},
      {".", false, false},
      {"..", false, false},
      {"..\\..\\Startup", false, false},
      {"a/b", false, false},
      {"a\\b", false, false},
      {"C:evil", false, false},
      {"what?", false, false},
      {"a*", false, false},
      {"say \"hi\"", false, false},
      {"a<b", false, false},
      {"a>b", false, false},
      {"a|b", false, false},
      {"tab\there", false, false},
      {" lead", false, false},
      {"trail ", false, false},
      {"trail.", false, false},
      {"CON", false, false},
      {"nul.txt", false, false},
      {"Com1", false, false},
      {"LPT9.lnk", false, false},
      {"nul .txt", false, false},  // blanks before the extension hide no device
      {"COM1 .lnk", false, false},
      {"LPT1  .lnk", false, false},
      {"COM0", false, true},
      {"CONSOLE", false, true},
      {"LPT10", false, true},
      {std::string(100, 'x'), false, true},
      {std::string(101, 'x'), false, false},
      // Trail bytes 0x5C and 0x7C belong to their characters in code page 932...
      {kHyo + kPo, true, true},
      // ...but are separators and bars in a single-byte code page.
      {kHyo, false, false},
      {kPo, false, false},
      // A lead byte at the end is a cut character.
      {"abc\x95", true, false},
  };
  for (const Case& c : cases) {
    UseCodePage(c.japanese);
    EXPECT_EQ(IsValidShellName(c.name, 100), c.valid) << c.name;
  }
}

TEST_F(InstallCommandLines, SplitsTargetAndArgumentsTheWayAUserMeansThem) {
  const std::set<std::string> files = {
      "C:\\Program Files\\Util\\util.exe",
      "C:\\Program",  // an extensionless file that must not capture the line
      "C:\\Util\\readme file.txt",
      "C:\\x\\a.exe",
      "C:\\x\\a.exe b.txt",
  };
  auto exists = [&](const std::string& path) { return files.count(path) != 0; };
  struct Case {
    const char* line;
    const char* target;
    const char* arguments;
  } cases[] = {
      {"C:\\Util\\util.exe", "C:\\Util\\util.exe", ""},
      {"C:\\Program Files\\Util\\util.exe", "C:\\Program Files\\Util\\util.exe", ""},
      {"C:\\Program Files\\Util\\util.exe /x /y", "C:\\Program Files\\Util\\util.exe", "/x /y"},
      {"  C:\\Program Files\\Util\\util.exe   /x  ", "C:\\Program Files\\Util\\util.exe", "/x"},
      {"\"C:\\Program Files\\Util\\util.exe\" /x", "C:\\Program Files\\Util\\util.exe", "/x"},
      {"\"C:\\No Such\\tool.exe\"", "C:\\No Such\\tool.exe", ""},
      // An existing executable is preferred to a longer existing document name.
      {"C:\\x\\a.exe b.txt", "C:\\x\\a.exe", "b.txt"},
      // A document with blanks in its path.
      {"C:\\Util\\readme file.txt", "C:\\Util\\readme file.txt", ""},
      // Nothing exists yet: the longest executable name, then the whole line.
      {"C:\\New Dir\\tool.exe -q", "C:\\New Dir\\tool.exe", "-q"},
      {"C:\\New Dir\\tool.BAT", "C:\\New Dir\\tool.BAT", ""},
      {"C:\\New Dir\\notes.txt", "C:\\New Dir\\notes.txt", ""},
  };
  for (const Case& c : cases) {
    SplitCommand split;
    ASSERT_TRUE(SplitCommandLine(c.line, exists, &split)) << c.line;
    EXPECT_EQ(split.target, c.target) << c.line;
    EXPECT_EQ(split.arguments, c.arguments) << c.line;
  }
}

TEST_F(InstallCommandLines, RefusesLinesWithoutATarget) {
  auto none = [](const std::string&) { return false; };
  for (const char* line : {"", "   ", "\"C:\\Util\\util.exe /x", "\"\" /x"}) {
    SplitCommand split;
    EXPECT_FALSE(SplitCommandLine(line, none, &split)) << line;
  }
}

TEST(InstallGauge, ByteAndProgressTexts) {
  struct Case {
    uint64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 bytes"},         {1, "1 byte"},          {1023, "1023 bytes"},
      {1024, "1.0 KB"},       {1536, "1.5 KB"},       {200ull << 20, "200.0 MB"},
      {3ull << 30, "3.0 GB"}, {5ull << 40, "5.0 TB"}, {4096ull << 40, "4096.0 TB"},
      // Rounded to the nearest tenth, a tie to the even tenth, and a unit
      // chosen before rounding: 1023.999 KB stays in KB.
      {1126, "1.1 KB"},       {1075, "1.0 KB"},       {2304, "2.2 KB"},
      {2406, "2.3 KB"},       {2355, "2.3 KB"},       {1048575, "1024.0 KB"},
      {1048576, "1.0 MB"},    {UINT64_MAX, "16777216.0 TB"},
  };
  for (const Case& c : cases) EXPECT_EQ(ByteText(c.bytes), c.text) << c.bytes;
  EXPECT_EQ(ProgressText(512, 2048), "512 bytes of 2.0 KB");
}

TEST(InstallGauge, ProgressPositionIsBoundedForAnyTotal) {
  struct Case {
    uint64_t done, total;
    int position;
  } cases[] = {
      {0, 100, 0},  {50, 100, 500},          {100, 100, 1000}, {150, 100, 1000},
      {0, 0, 1000}, {~0ull - 1, ~0ull, 999}, {1, ~0ull, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressPosition(c.done, c.total, 1000), c.position) << c.done << "/" << c.total;
  }
}

TEST(InstallGauge, OriginIsCentredOrOffsetAndAlwaysOnScreen) {
  const Rect work = {0, 0, 1024, 768};
  const Rect frame = {100, 50, 900, 650};
  struct Case {
    int x, y;
    Rect anchor;
    Point origin;
  } cases[] = {
      {-1, -1, frame, {300, 300}},    // centred on the frame
      {-1, -1, work, {312, 334}},     // centred on the screen
      {10, 20, frame, {110, 70}},     // offset from the frame's corner
      {900, 700, frame, {624, 668}},  // pushed back onto the screen
      {-500, -500, frame, {0, 0}},
  };
  for (const Case& c : cases) {
    const Point p = GaugeOrigin(c.x, c.y, 400, 100, c.anchor, work);
    EXPECT_EQ(p.x, c.origin.x) << c.x << "," << c.y;
    EXPECT_EQ(p.y, c.origin.y) << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace mssetup
