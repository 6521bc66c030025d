// The rule of the link-safe deletes: what was opened as folder\name is that
// very entry of the folder only when it is no reparse point, of the kind
// asked, on the folder's volume and, where the system tells final paths, at
// the folder's final path followed by the name.
#include <gtest/gtest.h>

#include "mssetup/install/entry_identity.h"
#include "tests/host/table_test.h"

namespace mssetup {
namespace {

const unsigned long kFile = 0x20;
const unsigned long kFolder = 0x10;
const unsigned long kReparse = 0x400;

struct EntryIdentityCase {
  const char* name;
  EntryFacts folder;
  EntryFacts entry;
  const char* entryName;
  bool isFolder;
  bool plain;
};
void PrintTo(const EntryIdentityCase& c, std::ostream* os) { *os << c.name; }

class EntryIdentityTest : public testing::Test,
                          public testing::WithParamInterface<EntryIdentityCase> {};

TEST_P(EntryIdentityTest, OnlyTheFoldersOwnEntryIsPlain) {
  const EntryIdentityCase& c = GetParam();
  EXPECT_EQ(IsPlainEntryOf(c.folder, c.entry, c.entryName, c.isFolder), c.plain);
}

const EntryFacts kU = {kFolder, 7, "\\\\?\\C:\\U"};

INSTANTIATE_TEST_SUITE_P(
    Entries, EntryIdentityTest,
    testing::Values(
        EntryIdentityCase{"APlainFile", kU, {kFile, 7, "\\\\?\\C:\\U\\~a.tmp1"}, "~a.tmp1", false,
                          true},
        EntryIdentityCase{"ThePathInAnotherCase", kU, {kFile, 7, "\\\\?\\c:\\u\\~A.TMP1"}, "~a.tmp1",
                          false, true},
        EntryIdentityCase{"AFileInAStagingFolder", kU,
                          {kFile, 7, "\\\\?\\C:\\U\\~setup9.tmp\\x.dll"}, "~setup9.tmp\\x.dll",
                          false, true},
        EntryIdentityCase{"APlainFolder", kU, {kFolder, 7, "\\\\?\\C:\\U\\~setup9.tmp"},
                          "~setup9.tmp", true, true},
        EntryIdentityCase{"AtTheDrivesRoot", {kFolder, 7, "\\\\?\\C:\\"},
                          {kFile, 7, "\\\\?\\C:\\~a.tmp1"}, "~a.tmp1", false, true},
        // Under Wine a file link opens its target, attributes and all.
        EntryIdentityCase{"AFileLinkThatOpenedItsTarget", kU,
                          {kFile, 7, "\\\\?\\C:\\windows\\system32\\x.dll"}, "~a.tmp1", false,
                          false},
        EntryIdentityCase{"AFileInAStagingFolderThatIsALink", kU,
                          {kFile, 7, "\\\\?\\C:\\elsewhere\\x.dll"}, "~setup9.tmp\\x.dll", false,
                          false},
        EntryIdentityCase{"ALinkOpenedAsItself", kU,
                          {kFile | kReparse, 7, "\\\\?\\C:\\U\\~a.tmp1"}, "~a.tmp1", false,
                          false},
        EntryIdentityCase{"AJunction", kU, {kFolder | kReparse, 7, "\\\\?\\C:\\U\\~setup9.tmp"},
                          "~setup9.tmp", true, false},
        EntryIdentityCase{"AFolderWhereAFileIsExpected", kU, {kFolder, 7, "\\\\?\\C:\\U\\~a.tmp1"},
                          "~a.tmp1", false, false},
        EntryIdentityCase{"AFileWhereAFolderIsExpected", kU,
                          {kFile, 7, "\\\\?\\C:\\U\\~setup9.tmp"}, "~setup9.tmp", true, false},
        EntryIdentityCase{"OnAnotherVolume", kU, {kFile, 8, "\\\\?\\C:\\U\\~a.tmp1"}, "~a.tmp1",
                          false, false},
        EntryIdentityCase{"ANameThatOnlyBeginsTheSame", kU, {kFile, 7, "\\\\?\\C:\\U\\~a.tmp12"},
                          "~a.tmp1", false, false},
        EntryIdentityCase{"AFolderThatOnlyBeginsTheSame", kU,
                          {kFile, 7, "\\\\?\\C:\\Ux\\~a.tmp1"}, "~a.tmp1", false, false},
        EntryIdentityCase{"AFinalPathTooLongToTell", kU, {kFile, 7, ""}, "~a.tmp1", false, false},
        EntryIdentityCase{"NoNameAtAll", kU, {kFolder, 7, "\\\\?\\C:\\U"}, "", true, false},
        // Before Vista no final paths: a link opened as itself shows as one.
        EntryIdentityCase{"NoFinalPathsAPlainFile", {kFolder, 7, nullptr}, {kFile, 7, nullptr},
                          "~a.tmp1", false, true},
        EntryIdentityCase{"NoFinalPathsALink", {kFolder, 7, nullptr},
                          {kFile | kReparse, 7, nullptr}, "~a.tmp1", false, false},
        EntryIdentityCase{"AFinalPathForOneOnly", {kFolder, 7, nullptr},
                          {kFile, 7, "\\\\?\\C:\\U\\~a.tmp1"}, "~a.tmp1", false, false},
        EntryIdentityCase{"AFolderThatIsNone", {kFile, 7, "\\\\?\\C:\\U"},
                          {kFile, 7, "\\\\?\\C:\\U\\~a.tmp1"}, "~a.tmp1", false, false}),
    CaseName());

}  // namespace
}  // namespace mssetup
