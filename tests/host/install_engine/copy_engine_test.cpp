// The copy engine's decisions through its seam (fake_copy_system.h): what a
// failed file becomes by the person's answer, where temporary files go, what
// leftovers of killed runs are removed and which links are left alone, the
// free-space check on and off, the frame's windows kept from input for the
// copy, and the lists of what was copied, which never stop short in silence.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "mssetup/core/symbol_table.h"
#include "mssetup/install/copy_engine.h"
#include "mssetup/install/copy_system.h"
#include "tests/host/install_engine/fake_copy_system.h"
#include "tests/host/table_test.h"
#include "toolkit/toolkit_api.h"

namespace mssetup {
namespace {

using Failures = std::map<std::string, std::deque<SysError>>;
using Lines = std::vector<std::string>;

const SysAnswer kRetry = SysAnswer::kRetry;
const SysAnswer kIgnore = SysAnswer::kIgnore;
const SysAnswer kAbort = SysAnswer::kAbort;
const SysAnswer kCancel = SysAnswer::kCancel;

// The items of a toolkit list, in order.
Lines ListItems(const char* list) {
  Lines items;
  for (unsigned i = 1; i <= GetListLength(list); ++i) {
    char item[512];
    GetListItem(list, i, item, sizeof item);
    items.push_back(item);
  }
  return items;
}

class CopyEngineFixture : public testing::Test {
 protected:
  void SetUp() override { ResetCopySystem(); }
  void TearDown() override { ResetCopySystem(); }

  // Source folder\name with content, to destination folder\name, on the list.
  static void List(const std::string& name, const std::string& content,
                   const std::string& sourceFolder = "D:\\M\\",
                   const std::string& destinationFolder = "C:\\U\\") {
    AddFile(sourceFolder + name, content);
    CopySystem().copyList.emplace_back(sourceFolder + name, destinationFolder + name);
  }
};

// --- a failed file: Retry, Ignore, Abort ----------------------------------
struct FileFailureCase {
  const char* name;
  bool unattended;
  Failures failures;
  std::deque<SysAnswer> answers;
  int result;
  Lines transcript;  // the whole of it
  Lines copied;      // STF_COPIED_FILES
  int boxes;
  const char* reason;
};
void PrintTo(const FileFailureCase& c, std::ostream* os) { *os << c.name; }

class FileFailureTest : public CopyEngineFixture,
                        public testing::WithParamInterface<FileFailureCase> {};

TEST_P(FileFailureTest, TheAnswerDecidesWhatTheFileBecomes) {
  const FileFailureCase& c = GetParam();
  List("a.dat", "aaa");
  List("b.dat", "bbbb");
  List("c.dat", "cc");
  CopySystem().unattended = c.unattended;
  CopySystem().failures = c.failures;
  CopySystem().answers = c.answers;

  EXPECT_EQ(CopyFilesInCopyList(), c.result);
  EXPECT_EQ(CopySystem().transcript, c.transcript);
  EXPECT_EQ(ListItems(kCopiedFilesList), c.copied);
  EXPECT_EQ(static_cast<int>(CopySystem().boxes.size()), c.boxes);
  EXPECT_EQ(CopySystem().failureReason, c.reason);
  for (const std::string& copied : c.copied) {
    EXPECT_EQ(Content(copied), Content("D:\\M\\" + copied.substr(5))) << copied;
  }
  Lines names;
  for (const std::string& copied : c.copied) names.push_back(copied.substr(5));
  EXPECT_EQ(NamesIn("C:\\U"), names) << "no temporary file is left";
  EXPECT_TRUE(CopySystem().openFiles.empty()) << "every file is closed";
}

const char kFailedB[] = "file failed D:\\M\\b.dat -> C:\\U\\b.dat: error 2";
const char kCopiedA[] = "file copied D:\\M\\a.dat -> C:\\U\\a.dat";
const char kCopiedB[] = "file copied D:\\M\\b.dat -> C:\\U\\b.dat";
const char kCopiedC[] = "file copied D:\\M\\c.dat -> C:\\U\\c.dat";
const char kMadeU[] = "folder created C:\\U";
const char kReasonB[] = "The file D:\\M\\b.dat cannot be copied to C:\\U\\b.dat: error 2.";

INSTANTIATE_TEST_SUITE_P(
    Answers, FileFailureTest,
    testing::Values(
        FileFailureCase{"NoFailure", false, {}, {}, 0, {kMadeU, kCopiedA, kCopiedB, kCopiedC},
                        {"C:\\U\\a.dat", "C:\\U\\b.dat", "C:\\U\\c.dat"}, 0, ""},
        FileFailureCase{"RetryCopiesOnceTheSourceIsBack",
                        false,
                        {{"OpenSource D:\\M\\b.dat", {2, 2}}},
                        {kRetry, kRetry},
                        0,
                        {kMadeU, kCopiedA, kFailedB, kFailedB, kCopiedB, kCopiedC},
                        {"C:\\U\\a.dat", "C:\\U\\b.dat", "C:\\U\\c.dat"},
                        2,
                        ""},
        FileFailureCase{"IgnoreSkipsTheFileAndGoesOn",
                        false,
                        {{"OpenSource D:\\M\\b.dat", {2}}},
                        {kIgnore},
                        0,
                        {kMadeU, kCopiedA, kFailedB,
                         "file skipped D:\\M\\b.dat -> C:\\U\\b.dat", kCopiedC},
                        {"C:\\U\\a.dat", "C:\\U\\c.dat"},
                        1,
                        ""},
        FileFailureCase{"AbortStopsAtTheFile",
                        false,
                        {{"OpenSource D:\\M\\b.dat", {2}}},
                        {kAbort},
                        1,
                        {kMadeU, kCopiedA, kFailedB},
                        {"C:\\U\\a.dat"},
                        1,
                        kReasonB},
        FileFailureCase{"ClosingTheBoxAborts",
                        false,
                        {{"OpenSource D:\\M\\b.dat", {2}}},
                        {kCancel},
                        1,
                        {kMadeU, kCopiedA, kFailedB},
                        {"C:\\U\\a.dat"},
                        1,
                        kReasonB},
        FileFailureCase{"UnattendedAbortsWithoutAsking",
                        true,
                        {{"OpenSource D:\\M\\b.dat", {2}}},
                        {kRetry},
                        1,
                        {kMadeU, kCopiedA, kFailedB},
                        {"C:\\U\\a.dat"},
                        0,
                        kReasonB},
        // A write that fails leaves no temporary file behind.
        FileFailureCase{"WriteFailsAndIsSkipped",
                        false,
                        {{"Write C:\\U\\~b.dat.tmp77", {112}}},
                        {kIgnore},
                        0,
                        {kMadeU, kCopiedA, "file failed D:\\M\\b.dat -> C:\\U\\b.dat: error 112",
                         "file skipped D:\\M\\b.dat -> C:\\U\\b.dat", kCopiedC},
                        {"C:\\U\\a.dat", "C:\\U\\c.dat"},
                        1,
                        ""},
        FileFailureCase{"RenameFailsAndIsRetried",
                        false,
                        {{"Rename C:\\U\\b.dat", {32}}},
                        {kRetry},
                        0,
                        {kMadeU, kCopiedA, "file failed D:\\M\\b.dat -> C:\\U\\b.dat: error 32",
                         kCopiedB, kCopiedC},
                        {"C:\\U\\a.dat", "C:\\U\\b.dat", "C:\\U\\c.dat"},
                        1,
                        ""},
        FileFailureCase{"FolderCannotBeMade",
                        true,
                        {{"CreateFolder C:\\U", {5}}},
                        {},
                        1,
                        {"file failed D:\\M\\a.dat -> C:\\U\\a.dat: error 5"},
                        {},
                        0,
                        "The file D:\\M\\a.dat cannot be copied to C:\\U\\a.dat: error 5."}),
    CaseName());

TEST_F(CopyEngineFixture, AnEntryTooLongToReadFailsAsANameTooLong) {
  List("a.dat", "a");
  CopySystem().copyList.emplace_back("D:\\M\\long", "C:\\U\\long");
  CopySystem().unreadableEntries = {1};
  CopySystem().answers = {kIgnore};
  EXPECT_EQ(CopyFilesInCopyList(), kGrcCopied);
  EXPECT_EQ(CopySystem().transcript.back(), "file skipped  -> ");
  EXPECT_EQ(CopySystem().transcript[2], "file failed  -> : error 206");
}

TEST_F(CopyEngineFixture, CancelInTheMiddleOfAFileEndsWith48AndNoTemporaryFile) {
  List("a.dat", "a");
  List("b.dat", "b");
  List("c.dat", "c");
  CopySystem().cancelAtAdvance = 2;  // during b.dat
  EXPECT_EQ(CopyFilesInCopyList(), kGrcUserQuit);
  EXPECT_EQ(CopySystem().failureReason, "The copy of the files was cancelled.");
  EXPECT_EQ(NamesIn("C:\\U"), Lines{"a.dat"});
  EXPECT_EQ(CopySystem().boxes.size(), 0u) << "a cancel asks nothing more";
  EXPECT_EQ(CallsOf("DeleteFile"), Lines{"DeleteFile C:\\U\\~b.dat.tmp77"});
}

TEST_F(CopyEngineFixture, NoMemoryForTheBufferCopiesNothing) {
  List("a.dat", "a");
  CopySystem().noMemory = true;
  EXPECT_EQ(CopyFilesInCopyList(), kGrcNoMemory);
  EXPECT_EQ(CopySystem().failureReason, "There is not enough memory to copy the files.");
  EXPECT_FALSE(Exists("C:\\U"));
  EXPECT_TRUE(CallsOf("GaugeOpen").empty());
}

// --- a read-only destination ------------------------------------------------
struct ReadOnlyCase {
  const char* name;
  bool renamesOpenFiles;
  Failures failures;
  int result;
  Lines calls;  // SetAttributes, Rename and MoveFile, in order
  const char* content;
  unsigned long attributes;
};
void PrintTo(const ReadOnlyCase& c, std::ostream* os) { *os << c.name; }

class ReadOnlyTest : public CopyEngineFixture, public testing::WithParamInterface<ReadOnlyCase> {};

TEST_P(ReadOnlyTest, LosesTheAttributeOnlyToBeReplaced) {
  const ReadOnlyCase& c = GetParam();
  List("a.dat", "new");
  AddFile("C:\\U\\a.dat", "old", kSysReadOnly);
  CopySystem().renamesOpenFiles = c.renamesOpenFiles;
  CopySystem().failures = c.failures;
  CopySystem().unattended = true;
  EXPECT_EQ(CopyFilesInCopyList(), c.result);
  Lines calls;
  for (const std::string& call : CopySystem().calls) {
    if (call.rfind("SetAttributes", 0) == 0 || call.rfind("Rename", 0) == 0 ||
        call.rfind("MoveFile", 0) == 0) {
      calls.push_back(call);
    }
  }
  EXPECT_EQ(calls, c.calls);
  EXPECT_EQ(Content("C:\\U\\a.dat"), c.content);
  EXPECT_EQ(SysAttributes("C:\\U\\a.dat") & kSysReadOnly, c.attributes);
  EXPECT_EQ(NamesIn("C:\\U"), Lines{"a.dat"});
}

const char kRename[] = "Rename C:\\U\\~a.dat.tmp77 -> C:\\U\\a.dat";
INSTANTIATE_TEST_SUITE_P(
    Destinations, ReadOnlyTest,
    testing::Values(
        ReadOnlyCase{"ReplacedByHandle",
                     true,
                     {},
                     0,
                     {kRename, "SetAttributes C:\\U\\a.dat 0", kRename},
                     "new",
                     0},
        ReadOnlyCase{"ReplacedByPathWhereTheHandleCannot",
                     false,
                     {},
                     0,
                     {"MoveFile C:\\U\\~a.dat.tmp77 -> C:\\U\\a.dat", "SetAttributes C:\\U\\a.dat 0",
                      "MoveFile C:\\U\\~a.dat.tmp77 -> C:\\U\\a.dat"},
                     "new",
                     0},
        // Still refused: the attribute comes back, the old file stays.
        ReadOnlyCase{"StillRefusedGetsTheAttributeBack",
                     true,
                     {{"Rename C:\\U\\a.dat", {5, 5}}},
                     1,
                     {kRename, "SetAttributes C:\\U\\a.dat 0", kRename,
                      "SetAttributes C:\\U\\a.dat 1"},
                     "old",
                     kSysReadOnly}),
    CaseName());

// --- where the temporary files go -------------------------------------------
struct StagingCase {
  const char* name;
  int files;               // f0.dat ... to the destination folder
  std::string folder;      // the destination folder, with its separator
  Failures failures;
  bool vanishes;           // the staging folder is removed by someone else at once
  int result;
  Lines calls;             // CreateFolder, CreateTemp and RemoveFolder, in order
};
void PrintTo(const StagingCase& c, std::ostream* os) { *os << c.name; }

class StagingTest : public CopyEngineFixture, public testing::WithParamInterface<StagingCase> {};

TEST_P(StagingTest, TemporaryFilesGoWhereTheyFit) {
  const StagingCase& c = GetParam();
  AddFolder(c.folder);
  for (int i = 0; i < c.files; ++i) {
    List("f" + std::to_string(i) + ".dat", std::string(static_cast<size_t>(i) + 1, 'x'), "D:\\M\\",
         c.folder);
  }
  CopySystem().failures = c.failures;
  CopySystem().unattended = true;
  if (c.vanishes) CopySystem().vanishOnFirstTemp = c.folder + "~setup77.tmp";
  EXPECT_EQ(CopyFilesInCopyList(), c.result);
  Lines calls;
  for (const std::string& call : CopySystem().calls) {
    if (call.rfind("CreateFolder", 0) == 0 || call.rfind("CreateTemp", 0) == 0 ||
        call.rfind("RemoveFolder", 0) == 0) {
      calls.push_back(call.substr(0, call.find(' ') + 1) +
                      (call.find(c.folder) != std::string::npos
                           ? "F\\" + call.substr(call.find(c.folder) + c.folder.size())
                           : call.substr(call.find(' ') + 1)));
    }
  }
  EXPECT_EQ(calls, c.calls);
  for (int i = 0; i < c.files && c.result == 0; ++i) {
    const std::string name = "f" + std::to_string(i) + ".dat";
    EXPECT_EQ(Content(c.folder + name), Content("D:\\M\\" + name));
  }
  if (c.result == 0) {
    EXPECT_EQ(NamesIn(c.folder).size(), static_cast<size_t>(c.files));
  }
}

// A folder whose path leaves this many characters of MAX_PATH for a name.
std::string FolderLeaving(size_t chars) {
  const std::string root = "C:\\";
  return root + std::string(kSysMaxPath - 1 - chars - root.size() - 1, 'd') + "\\";
}

INSTANTIATE_TEST_SUITE_P(
    Staging, StagingTest,
    testing::Values(
        StagingCase{"ThreeFilesSitBeside",
                    3,
                    "C:\\U\\",
                    {},
                    false,
                    0,
                    {"CreateTemp F\\~f0.dat.tmp77", "CreateTemp F\\~f1.dat.tmp77",
                     "CreateTemp F\\~f2.dat.tmp77"}},
        StagingCase{"FourFilesGetAStagingFolderUntilTheLast",
                    4,
                    "C:\\U\\",
                    {},
                    false,
                    0,
                    {"CreateFolder F\\~setup77.tmp", "CreateTemp F\\~setup77.tmp\\f0.dat",
                     "CreateTemp F\\~setup77.tmp\\f1.dat", "CreateTemp F\\~setup77.tmp\\f2.dat",
                     "CreateTemp F\\~setup77.tmp\\f3.dat", "RemoveFolder F\\~setup77.tmp"}},
        StagingCase{"AStagingFolderThatCannotBeMade",
                    4,
                    "C:\\U\\",
                    {{"CreateFolder C:\\U\\~setup77.tmp", {5}}},
                    false,
                    0,
                    {"CreateFolder F\\~setup77.tmp", "CreateTemp F\\~f0.dat.tmp77",
                     "CreateTemp F\\~f1.dat.tmp77", "CreateTemp F\\~f2.dat.tmp77",
                     "CreateTemp F\\~f3.dat.tmp77"}},
        StagingCase{"AStagingFolderThatGoesMeanwhile",
                    4,
                    "C:\\U\\",
                    {},
                    true,
                    0,
                    {"CreateFolder F\\~setup77.tmp", "CreateTemp F\\~setup77.tmp\\f0.dat",
                     "CreateTemp F\\~f0.dat.tmp77", "CreateTemp F\\~f1.dat.tmp77",
                     "CreateTemp F\\~f2.dat.tmp77", "CreateTemp F\\~f3.dat.tmp77"}},
        // "f0.dat" fits MAX_PATH beside, not in the staging folder.
        StagingCase{"ANameTooLongForTheStagingFolder",
                    4,
                    FolderLeaving(6 + 7),
                    {},
                    false,
                    0,
                    {"CreateFolder F\\~setup77.tmp", "CreateTemp F\\~f0.dat.tmp77",
                     "CreateTemp F\\~f1.dat.tmp77", "CreateTemp F\\~f2.dat.tmp77",
                     "CreateTemp F\\~f3.dat.tmp77", "RemoveFolder F\\~setup77.tmp"}},
        StagingCase{"ANameTooLongToSitBesideUnderItsOwnName",
                    1,
                    FolderLeaving(6 + 6),
                    {},
                    false,
                    0,
                    {"CreateTemp F\\~.tmp77"}},
        StagingCase{"NoRoomForAnyTemporaryName",
                    1,
                    FolderLeaving(6),
                    {},
                    false,
                    1,
                    {}}),
    CaseName());

TEST_F(CopyEngineFixture, OneFolderInTwoCasesHasOneStagingFolderThatIsNotTakenForStale) {
  List("a.dat", "a", "D:\\M\\", "C:\\U\\");
  List("b.dat", "b", "D:\\M\\", "C:\\U\\");
  List("c.dat", "c", "D:\\M\\", "c:\\u\\");
  List("d.dat", "d", "D:\\M\\", "c:\\u\\");
  AddFolder("C:\\U");
  EXPECT_EQ(CopyFilesInCopyList(), kGrcCopied);
  EXPECT_EQ(CallsOf("CreateTemp"),
            (Lines{"CreateTemp C:\\U\\~setup77.tmp\\a.dat", "CreateTemp C:\\U\\~setup77.tmp\\b.dat",
                   "CreateTemp C:\\U\\~setup77.tmp\\c.dat",
                   "CreateTemp C:\\U\\~setup77.tmp\\d.dat"}));
  EXPECT_TRUE(CallsOf("DeleteLeftover").empty());
  EXPECT_EQ(NamesIn("C:\\U"), (Lines{"a.dat", "b.dat", "c.dat", "d.dat"}));
}

// --- leftovers of killed runs, and links under their names ----------------
struct CopyLeftoverCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // in C:\U\, name and content
  std::vector<std::pair<std::string, std::string>> links;  // in C:\U\, name and target
  Lines left;       // what C:\U\ holds afterwards besides the copied a.dat ... d.dat
  Lines deletes;    // the leftover deletions asked, in order
  Lines untouched;  // files outside that must keep their content "keep"
};
void PrintTo(const CopyLeftoverCase& c, std::ostream* os) { *os << c.name; }

class CopyLeftoverTest : public CopyEngineFixture, public testing::WithParamInterface<CopyLeftoverCase> {
};

TEST_P(CopyLeftoverTest, OnlyPlainLeftoversOfThisFolderGo) {
  const CopyLeftoverCase& c = GetParam();
  AddFile("C:\\Windows\\system.dll", "keep");
  AddFile("C:\\Elsewhere\\a.dat", "keep");
  for (const auto& [name, content] : c.files) AddFile("C:\\U\\" + name, content);
  for (const auto& [name, target] : c.links) AddLink("C:\\U\\" + name, target);
  for (const char* name : {"a.dat", "b.dat", "c.dat", "d.dat"}) List(name, name);

  EXPECT_EQ(CopyFilesInCopyList(), kGrcCopied);
  Lines left;
  for (const std::string& name : NamesIn("C:\\U")) {
    if (name.size() != 5 || name[1] != '.') left.push_back(name);
  }
  EXPECT_EQ(left, c.left);
  EXPECT_EQ(CallsOf("DeleteLeftover"), c.deletes);
  EXPECT_TRUE(CallsOf("DeleteFile").empty()) << "a leftover never goes by a plain delete";
  for (const std::string& file : c.untouched) EXPECT_EQ(Content(file), "keep") << file;
  for (const char* name : {"a.dat", "b.dat", "c.dat", "d.dat"}) {
    EXPECT_EQ(Content(std::string("C:\\U\\") + name), name);
  }
}

const char kSystemDll[] = "C:\\Windows\\system.dll";
const char kElsewhereA[] = "C:\\Elsewhere\\a.dat";

INSTANTIATE_TEST_SUITE_P(
    Leftovers, CopyLeftoverTest,
    testing::Values(
        CopyLeftoverCase{"StaleTemporaryFilesOfTheFilesCopied",
                     {{"~a.dat.tmp123", "old"}, {"~.tmp9", "old"}, {"~B.DAT.tmp4", "old"}},
                     {},
                     {},
                     {"DeleteLeftover C:\\U\\~.tmp9", "DeleteLeftover C:\\U\\~a.dat.tmp123",
                      "DeleteLeftover C:\\U\\~B.DAT.tmp4"},
                     {}},
        CopyLeftoverCase{"NamesThatAreNoLeftovers",
                     {{"~a.dat.tmpX", "mine"}, {"~e.dat.tmp5", "mine"}, {"~a.dat", "mine"},
                      {"~setup.tmp", "mine"}},
                     {},
                     {"~a.dat", "~a.dat.tmpX", "~e.dat.tmp5", "~setup.tmp"},
                     {},
                     {}},
        CopyLeftoverCase{"AStaleStagingFolderIsEmptiedAndRemoved",
                     {{"~setup99.tmp\\a.dat", "old"}, {"~setup99.tmp\\x.dll", "old"}},
                     {},
                     {},
                     {"DeleteLeftover C:\\U\\~setup99.tmp\\a.dat",
                      "DeleteLeftover C:\\U\\~setup99.tmp\\x.dll",
                      "DeleteLeftover C:\\U\\~setup99.tmp"},
                     {}},
        // A killed run of the same process id: its folder is no own one yet.
        CopyLeftoverCase{"AStaleStagingFolderOfThisProcessId",
                     {{"~setup77.tmp\\b.dat", "old"}},
                     {},
                     {},
                     {"DeleteLeftover C:\\U\\~setup77.tmp\\b.dat",
                      "DeleteLeftover C:\\U\\~setup77.tmp"},
                     {}},
        CopyLeftoverCase{"AStaleStagingFolderWithSomethingElseInItStays",
                     {{"~setup99.tmp\\a.dat", "old"}, {"~setup99.tmp\\sub\\y.txt", "mine"}},
                     {},
                     {"~setup99.tmp"},
                     {"DeleteLeftover C:\\U\\~setup99.tmp\\a.dat",
                      "DeleteLeftover C:\\U\\~setup99.tmp kept, not empty"},
                     {}},
        CopyLeftoverCase{"AFileLinkUnderATemporaryName",
                     {},
                     {{"~a.dat.tmp77", kSystemDll}},
                     {"~a.dat.tmp77"},
                     {"DeleteLeftover C:\\U\\~a.dat.tmp77 kept, a link"},
                     {kSystemDll}},
        CopyLeftoverCase{"AFileLinkInAStaleStagingFolder",
                     {{"~setup99.tmp\\b.dat", "old"}},
                     {{"~setup99.tmp\\x.dll", kSystemDll}},
                     {"~setup99.tmp"},
                     {"DeleteLeftover C:\\U\\~setup99.tmp\\b.dat",
                      "DeleteLeftover C:\\U\\~setup99.tmp\\x.dll kept, a link",
                      "DeleteLeftover C:\\U\\~setup99.tmp kept, not empty"},
                     {kSystemDll}},
        CopyLeftoverCase{"AFolderLinkNamedLikeAStagingFolderIsNotLookedInto",
                     {},
                     {{"~setup98.tmp", "C:\\Elsewhere"}},
                     {"~setup98.tmp"},
                     {},
                     {kElsewhereA}}),
    CaseName());

// A link under the very name this run's temporary file takes: it stays, and
// is never opened to be written, so what it points at keeps its bytes.
TEST_F(CopyEngineFixture, ALinkUnderThisRunsTemporaryNameIsNeverWrittenThrough) {
  AddFile("C:\\Windows\\system.dll", "keep");
  AddLink("C:\\U\\~a.dat.tmp77", "C:\\Windows\\system.dll");
  List("a.dat", "new");
  CopySystem().unattended = true;
  EXPECT_EQ(CopyFilesInCopyList(), kGrcFileFailed);
  EXPECT_EQ(Content("C:\\Windows\\system.dll"), "keep");
  EXPECT_EQ(CallsOf("DeleteLeftover"), Lines{"DeleteLeftover C:\\U\\~a.dat.tmp77 kept, a link"});
  EXPECT_EQ(CopySystem().failureReason,
            "The file D:\\M\\a.dat cannot be copied to C:\\U\\a.dat: error 80.");
  EXPECT_TRUE(CallsOf("DeleteFile").empty()) << "a temporary file never made is never deleted";
}

// --- the free-space check -----------------------------------------------------
struct FreeSpaceRunCase {
  const char* name;
  bool check;
  bool unattended;
  std::string replaced;           // content of a file a.dat replaces; "" for none
  std::deque<uint64_t> freeOnC;   // what each look at C:\ finds; none: it cannot tell
  std::deque<SysAnswer> answers;
  int result;
  int looks;                      // at C:\ .
  Lines boxes;                    // the box texts
  const char* reason;
};
void PrintTo(const FreeSpaceRunCase& c, std::ostream* os) { *os << c.name; }

class FreeSpaceRunTest : public CopyEngineFixture,
                         public testing::WithParamInterface<FreeSpaceRunCase> {};

// a.dat 1000 bytes and b.dat 200 to C:\U\: 1200 more, and the temporary copy
// of the largest beside its old one: 2200 bytes when nothing is replaced.
TEST_P(FreeSpaceRunTest, EveryDriveIsCheckedBeforeAnythingIsCopied) {
  const FreeSpaceRunCase& c = GetParam();
  List("a.dat", std::string(1000, 'a'));
  List("b.dat", std::string(200, 'b'));
  if (!c.replaced.empty()) AddFile("C:\\U\\a.dat", c.replaced);
  CopySystem().sizeCheck = c.check;
  CopySystem().unattended = c.unattended;
  CopySystem().answers = c.answers;
  if (!c.freeOnC.empty()) CopySystem().freeBytes["C:\\"] = c.freeOnC;
  EXPECT_EQ(CopyFilesInCopyList(), c.result);
  EXPECT_EQ(static_cast<int>(CallsOf("FreeSpace C:\\").size()), c.looks);
  EXPECT_EQ(CopySystem().boxes, c.boxes);
  EXPECT_EQ(CopySystem().failureReason, c.reason);
  EXPECT_EQ(Content("C:\\U\\b.dat").size(), c.result == kGrcCopied ? 200u : 0u);
}

const char kShort2200[] =
    "There is too little free space on C:\\ for the files: 2.1 KB are needed, 2.1 KB are free.";
const char kBox2199[] =
    "There is not enough free space on C:\\ to copy the files.\n\nNeeded: 2.1 KB\nAvailable: "
    "2.1 KB\n\nFree some space and choose Retry, or choose Cancel to stop.";

INSTANTIATE_TEST_SUITE_P(
    FreeSpace, FreeSpaceRunTest,
    testing::Values(
        FreeSpaceRunCase{"OffLooksAtNothing", false, true, "", {0}, {}, 0, 0, {}, ""},
        FreeSpaceRunCase{"OnAndExactlyEnough", true, true, "", {2200}, {}, 0, 1, {}, ""},
        FreeSpaceRunCase{"OnAndShortUnattended", true, true, "", {2199}, {}, 2, 1, {}, kShort2200},
        FreeSpaceRunCase{"OnAndShortRetryAfterSpaceWasFreed",
                         true, false, "", {2199, 5000}, {kRetry}, 0, 2, {kBox2199}, ""},
        FreeSpaceRunCase{"OnAndShortRetryStillShortThenCancel",
                         true, false, "", {2199}, {kRetry, kCancel}, 2, 2, {kBox2199, kBox2199},
                         kShort2200},
        // 900 of a.dat's bytes come back: 300 more and the 1000 of its temporary copy.
        FreeSpaceRunCase{"OnAndAReplacedFileGivesItsRoomBack",
                         true, true, std::string(900, 'o'), {1300}, {}, 0, 1, {}, ""},
        FreeSpaceRunCase{"OnAndAReplacedFileStillOneByteShort",
                         true, true, std::string(900, 'o'), {1299}, {}, 2, 1, {},
                         "There is too little free space on C:\\ for the files: 1.3 KB are "
                         "needed, 1.3 KB are free."},
        FreeSpaceRunCase{"OnAndADriveThatCannotTell", true, true, "", {}, {}, 0, 1, {}, ""}),
    CaseName());

TEST_F(CopyEngineFixture, ShortSpaceIsWrittenToTheTranscriptBeforeAnythingIsMade) {
  List("a.dat", std::string(1000, 'a'));
  CopySystem().sizeCheck = true;
  CopySystem().unattended = true;
  CopySystem().freeBytes["C:\\"] = {10};
  EXPECT_EQ(CopyFilesInCopyList(), kGrcNoSpace);
  EXPECT_EQ(CopySystem().transcript, Lines{"space short C:\\ needs 2000 has 10"});
  EXPECT_TRUE(CallsOf("CreateFolder").empty());
}

// --- the frame's windows during the copy -----------------------------------
SysWindow Window(uintptr_t id) { return reinterpret_cast<SysWindow>(id); }

struct FrameWindowsCase {
  const char* name;
  bool failA;      // a.dat's source is missing (the run is unattended: it aborts)
  int cancelAt;    // the person cancels at this Advance; 0 never
  bool noSpace;
  bool closeW2;    // window 2 is closed during the copy
  int result;
  Lines calls;     // EnableWindow and the gauge's, in order
};
void PrintTo(const FrameWindowsCase& c, std::ostream* os) { *os << c.name; }

class FrameWindowsTest : public CopyEngineFixture,
                         public testing::WithParamInterface<FrameWindowsCase> {};

TEST_P(FrameWindowsTest, WindowsDisabledForTheCopyAreEnabledAgain) {
  const FrameWindowsCase& c = GetParam();
  List("a.dat", "a");
  CopySystem().unattended = true;
  CopySystem().windows = {{Window(1), true}, {Window(2), true}, {Window(3), false}};
  if (c.failA) CopySystem().failures["OpenSource D:\\M\\a.dat"] = {2};
  CopySystem().cancelAtAdvance = c.cancelAt;
  if (c.noSpace) {
    CopySystem().sizeCheck = true;
    CopySystem().freeBytes["C:\\"] = {0};
  }
  if (c.closeW2) CopySystem().closeOnFirstFile = Window(2);
  EXPECT_EQ(CopyFilesInCopyList(), c.result);
  Lines calls;
  for (const std::string& call : CopySystem().calls) {
    if (call.rfind("EnableWindow", 0) == 0 || call.rfind("Gauge", 0) == 0) calls.push_back(call);
  }
  EXPECT_EQ(calls, c.calls);
  EXPECT_FALSE(CopySystem().windows.at(Window(3))) << "a window disabled before stays so";
  if (!c.closeW2) {
    EXPECT_TRUE(CopySystem().windows.at(Window(2)));
  }
  EXPECT_TRUE(CopySystem().windows.at(Window(1)));
}

const Lines kLockAndRelease = {"GaugeOpen 1", "EnableWindow w1 off", "EnableWindow w2 off",
                               "EnableWindow w1 on", "EnableWindow w2 on", "GaugeClose"};
INSTANTIATE_TEST_SUITE_P(
    Frame, FrameWindowsTest,
    testing::Values(
        FrameWindowsCase{"Copied", false, 0, false, false, kGrcCopied, kLockAndRelease},
        FrameWindowsCase{"Aborted", true, 0, false, false, kGrcFileFailed, kLockAndRelease},
        FrameWindowsCase{"Cancelled", false, 1, false, false, kGrcUserQuit, kLockAndRelease},
        FrameWindowsCase{"NoSpace", false, 0, true, false, kGrcNoSpace, kLockAndRelease},
        FrameWindowsCase{"AWindowClosedMeanwhileIsLeftAlone",
                         false, 0, false, true, kGrcCopied,
                         {"GaugeOpen 1", "EnableWindow w1 off", "EnableWindow w2 off",
                          "EnableWindow w1 on", "GaugeClose"}}),
    CaseName());

// --- the lists of what was copied ---------------------------------------------
TEST_F(CopyEngineFixture, WhatWasCopiedIsNotedInOrderWithItsBytes) {
  List("a.dat", "aaa");
  List("b.dat", "bbbbb", "D:\\M\\", "C:\\U\\x\\y\\");
  EXPECT_EQ(CopyFilesInCopyList(), kGrcCopied);
  EXPECT_EQ(ListItems(kCopiedFilesList), (Lines{"C:\\U\\a.dat", "C:\\U\\x\\y\\b.dat"}));
  EXPECT_EQ(ListItems(kCreatedFoldersList), (Lines{"C:\\U", "C:\\U\\x", "C:\\U\\x\\y"}));
  EXPECT_EQ(SymbolValue(kCopiedBytesSymbol), "8");
}

// Past the list's cap, the copy stops with its reason rather than go on
// with a record of the installation that misses files.
TEST_F(CopyEngineFixture, MoreFilesThanTheListTakesStopTheCopyWithTheReason) {
  const unsigned files = kMaxListItems + 65;
  AddFolder("D:\\M");
  AddFolder("C:\\U");
  for (unsigned i = 0; i < files; ++i) {
    const std::string name = "f" + std::to_string(i);
    CopySystem().disk["D:\\M\\" + std::string("F") + std::to_string(i)] = {"D:\\M\\" + name, false,
                                                                           "x", 0, ""};
    CopySystem().copyList.emplace_back("D:\\M\\" + name, "C:\\U\\" + name);
  }
  CopySystem().unattended = true;
  EXPECT_EQ(CopyFilesInCopyList(), kGrcFileFailed);
  EXPECT_EQ(GetListLength(kCopiedFilesList), kMaxListItems);
  const std::string last = "C:\\U\\f" + std::to_string(kMaxListItems);
  EXPECT_EQ(CopySystem().transcript.back(), "list full STF_COPIED_FILES: " + last);
  EXPECT_EQ(CopySystem().failureReason,
            "The list STF_COPIED_FILES cannot take " + last +
                ", so the record of the installation would be incomplete.");
  EXPECT_FALSE(Exists("C:\\U\\f" + std::to_string(kMaxListItems + 1))) << "the copy stopped";
  EXPECT_EQ(SymbolValue(kCopiedBytesSymbol), std::to_string(kMaxListItems));
}

TEST_F(CopyEngineFixture, AFolderMadeThatCannotBeNotedStopsTheCopy) {
  for (unsigned i = 0; i < kMaxListItems; ++i) {
    ASSERT_TRUE(AddListItem(kCreatedFoldersList, ("C:\\Earlier" + std::to_string(i)).c_str()));
  }
  List("a.dat", "a", "D:\\M\\", "C:\\U\\new\\");
  AddFolder("C:\\U");
  CopySystem().unattended = true;
  EXPECT_EQ(CopyFilesInCopyList(), kGrcFileFailed);
  EXPECT_EQ(CopySystem().transcript,
            (Lines{"folder created C:\\U\\new", "list full STF_CREATED_FOLDERS: C:\\U\\new"}));
  EXPECT_EQ(CopySystem().failureReason,
            "The list STF_CREATED_FOLDERS cannot take C:\\U\\new, so the record of the "
            "installation would be incomplete.");
  EXPECT_FALSE(Exists("C:\\U\\new\\a.dat"));
}

}  // namespace
}  // namespace mssetup
