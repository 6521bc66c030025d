// FOpenInf on what a medium can get wrong beyond the line syntax: names the
// program group could not take, large files and an exhausted heap. Each is
// refused whole with its reason in the transcript, and an earlier file's
// symbols and sections stay as they were.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "mssetup/core/code_page.h"
#include "mssetup/core/copy_list.h"
#include "mssetup/core/session.h"
#include "mssetup/core/symbol_table.h"
#include "tests/host/mssetup/allocation_limit.h"
#include "tests/host/mssetup/core_fixture.h"

namespace {

using namespace mssetup;

class InfLimits : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    std::string problem;
    ASSERT_TRUE(StartSession("/transcript transcript.txt", "Z:\\medium", &problem)) << problem;
    // The file every refusal must leave in place.
    ASSERT_TRUE(OpenInf(
        WriteFile("good.ini", "[Symbols]\nAPP_TITLE = good\n[app]\nx.exe\n").c_str(), true));
  }

  // The transcript after the good file's line.
  std::string TranscriptAfterGood() {
    std::string text = ReadFile("transcript.txt");
    const std::string first = "inf opened good.ini\r\n";
    EXPECT_EQ(text.substr(0, first.size()), first);
    return text.substr(first.size() < text.size() ? first.size() : text.size());
  }

  void ExpectGoodFileKept() {
    EXPECT_EQ(SymbolValue("APP_TITLE"), "good");
    ClearCopyList();
    EXPECT_TRUE(AddSectionFilesToCopyList("app", "Z:\\", "C:\\"));
    EXPECT_EQ(CopyListCount(), 1u);
  }
};

TEST_F(InfLimits, GroupAndItemNamesTheInstallEngineRefusesAreRefusedAtOpening) {
  struct Case {
    const char* what;
    std::string symbols;
    bool japanese;
    std::string transcript;  // "" when the file is taken
  };
  const std::string head = "inf failed bad.ini line ";
  const std::string offer = "APP_INSTALL_UTILITY = 1\n";
  const std::vector<Case> cases = {
      {"backslash in the group", offer + "APP_PROGRAM_GROUP = \"Display\\Utility\"\n", false,
       head + "3: program group name \"Display\\Utility\" is not a valid folder name"},
      {"bar in the group", offer + "APP_PROGRAM_GROUP = \"Display|Utility\"\n", false,
       head + "3: program group name \"Display|Utility\" is not a valid folder name"},
      {"device name as group", offer + "APP_PROGRAM_GROUP = \"com1.txt\"\n", false,
       head + "3: program group name \"com1.txt\" is not a valid folder name"},
      {"trailing dot", offer + "APP_PROGRAM_GROUP = \"Display.\"\n", false,
       head + "3: program group name \"Display.\" is not a valid folder name"},
      {"empty group, utility offered", offer + "APP_PROGRAM_GROUP = \"\"\n", false,
       head + "3: program group name \"\" is not a valid folder name"},
      {"no group, utility offered", offer, false,
       "inf failed bad.ini program group name \"\" is not a valid folder name"},
      {"no group, utility not offered", "APP_INSTALL_UTILITY = 0\n", false, ""},
      // A driver-only medium never makes the group: its names are not judged.
      {"empty group, driver only", "APP_INSTALL_UTILITY = 0\nAPP_PROGRAM_GROUP = \"\"\n", false,
       ""},
      {"bar in the group, nothing said of the utility", "APP_PROGRAM_GROUP = \"Display|Utility\"\n",
       false, ""},
      {"bad item, driver only", "APP_PROGRAM_GROUP = G\nAPP_PROGRAM_ITEM_NAME1 = \"b:c\"\n", false,
       ""},
      {"bad second item",
       offer + "APP_PROGRAM_GROUP = G\nAPP_PROGRAM_ITEM_NAME1 = a\n"
               "APP_PROGRAM_ITEM_NAME2 = \"b:c\"\n",
       false, head + "5: program item name \"b:c\" is not a valid file name"},
      {"bad item after a gap is never read",
       offer + "APP_PROGRAM_GROUP = G\nAPP_PROGRAM_ITEM_NAME1 = a\n"
               "APP_PROGRAM_ITEM_NAME3 = \"b:c\"\n",
       false, ""},
      {"cut double-byte character", offer + "APP_PROGRAM_GROUP = \"Display\x95\"\n", true,
       head + "3: program group name \"Display\x95\" is not a valid folder name"},
      {"second byte 0x5C is no backslash", offer + "APP_PROGRAM_GROUP = \"Display\x95\\\"\n", true,
       ""},
      {"0x95 is a letter of code page 1252", offer + "APP_PROGRAM_GROUP = \"Display\x95\"\n", false,
       ""},
  };
  for (const Case& c : cases) {
    SetLeadByteTest(c.japanese ? ShiftJisLeadByte : nullptr);
    std::string bad = WriteFile("bad.ini", "[Symbols]\n" + c.symbols + "APP_TITLE = other\n");
    EXPECT_EQ(OpenInf(bad.c_str(), true), c.transcript.empty()) << c.what;
    if (c.transcript.empty()) {
      EXPECT_EQ(TranscriptAfterGood(), "inf opened bad.ini\r\n") << c.what;
    } else {
      EXPECT_EQ(TranscriptAfterGood(), c.transcript + "\r\n") << c.what;
      ExpectGoodFileKept();
    }
    TearDown();
    SetUp();
  }
}

// A file of about size bytes: head, then lines of before, a running number
// when numbered, and after.
std::string ShortLines(const std::string& head, const std::string& before, bool numbered,
                       const std::string& after, size_t size) {
  std::string text = head;
  for (unsigned i = 0; text.size() < size; ++i) {
    text += before;
    if (numbered) text += std::to_string(i);
    text += after;
  }
  return text;
}

TEST_F(InfLimits, FilesOfShortLinesHoldASmallMultipleOfTheirSize) {
  struct Case {
    const char* what;
    std::string text;
  };
  const size_t size = size_t{1} << 20;
  const std::vector<Case> cases = {
      {"file lines of one letter", ShortLines("[Symbols]\n[app]\n", "a", false, "\n", size)},
      {"short symbols", ShortLines("[Symbols]\n", "S", true, "=\n", size)},
      {"empty sections", ShortLines("[Symbols]\n", "[s", true, "]\n", size)},
      {"short lines with CR LF", ShortLines("[Symbols]\r\n[app]\r\n", "f", true, "\r\n", size)},
  };
  for (const Case& c : cases) {
    std::string path = WriteFile("large.ini", c.text);
    StartAllocationWatch(0);
    bool opened = OpenInf(path.c_str(), true);
    StopAllocationWatch();
    EXPECT_TRUE(opened) << c.what;
    double ratio = static_cast<double>(PeakAllocatedBytes()) / static_cast<double>(c.text.size());
    EXPECT_LE(ratio, 4.0) << c.what << ": peak " << PeakAllocatedBytes() << " bytes for "
                          << c.text.size();
    TearDown();
    SetUp();
  }
}

TEST_F(InfLimits, FileTheHeapCannotHoldIsRefusedWithItsReason) {
  // Limits on what may be held at once, from the file's own buffer being
  // refused to the index of its lines being refused as it grows.
  const std::string text =
      ShortLines("[Symbols]\nAPP_TITLE = big\n[app]\n", "a", false, "\n", 1 << 20);
  for (size_t limit : {size_t{4096}, text.size() / 2, text.size() + 4096, text.size() * 2}) {
    std::string path = WriteFile("big.ini", text);
    StartAllocationWatch(limit);
    bool opened = true;
    EXPECT_NO_THROW(opened = OpenInf(path.c_str(), true)) << limit;
    StopAllocationWatch();
    EXPECT_FALSE(opened) << limit;
    EXPECT_EQ(TranscriptAfterGood(), "inf failed big.ini: not enough memory to read it\r\n")
        << limit;
    ExpectGoodFileKept();
    TearDown();
    SetUp();
  }
}

}  // namespace
