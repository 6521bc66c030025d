// setupNT.ini: what a well-formed file gives, and that each kind of broken
// file is refused with the line where it breaks.
#include "mssetup/core/setupnt_ini.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "mssetup/core/code_page.h"
#include "mssetup/core/symbol_table.h"
#include "tests/host/mssetup/core_fixture.h"
#include "tests/host/table_test.h"

namespace {

using namespace std::string_literals;
using mssetup::FileEntry;
using mssetup::InfContent;
using mssetup::ParseError;
using mssetup::ParseInf;

// The files of a section as "source -> destination"; a missing section
// fails the test.
std::vector<std::string> Names(const InfContent& content, const char* section) {
  std::vector<FileEntry> files;
  EXPECT_TRUE(content.SectionFiles(section, &files)) << "no section " << section;
  std::vector<std::string> names;
  std::transform(files.begin(), files.end(), std::back_inserter(names),
                 [](const FileEntry& file) { return file.source + " -> " + file.destination; });
  return names;
}

TEST(InfFile, ReadsSymbolsAndFileSections) {
  const std::string text =
      "; setup information\n"
      "# also a comment\n"
      "\n"
      "[Symbols]\n"
      "APP_TITLE = \"Display Adapter Setup\"      ; trailing comment\n"
      "APP_BITMAP = 1\n"
      "APP_DEST_PATH = \"C:\\Program Files\\Display Utility\\\"\n"
      "EMPTY_QUOTED = \"\"\n"
      "EMPTY_BARE =\n"
      "KEEPS_BYTES = \"  a;b#c \xE9  \"\n"
      "\tBARE_WITH_BLANKS =   two words   # comment\n"
      "[app]\n"
      "dispcpl.exe\n"
      "readme.txt, readme-display.txt\n"
      "  \"with space.txt\" , \"a,b.txt\"  ; quoted names\n"
      "[ Empty ]\n"
      "[FONTS]\n"
      "disp.ttf\n";
  InfContent content;
  ParseError error;
  ASSERT_TRUE(ParseInf(text, &content, &error)) << error.line << ": " << error.message;

  std::vector<std::pair<std::string, std::string>> expected = {
      {"APP_TITLE", "Display Adapter Setup"},
      {"APP_BITMAP", "1"},
      {"APP_DEST_PATH", "C:\\Program Files\\Display Utility\\"},
      {"EMPTY_QUOTED", ""},
      {"EMPTY_BARE", ""},
      {"KEEPS_BYTES", "  a;b#c \xE9  "},
      {"BARE_WITH_BLANKS", "two words"},
  };
  EXPECT_EQ(content.Symbols(), expected);
  ASSERT_EQ(content.SectionCount(), 3u);
  EXPECT_EQ(Names(content, "APP"), (std::vector<std::string>{"dispcpl.exe -> dispcpl.exe",
                                                             "readme.txt -> readme-display.txt",
                                                             "with space.txt -> a,b.txt"}));
  EXPECT_TRUE(Names(content, "empty").empty());
  EXPECT_EQ(Names(content, "FONTS"), (std::vector<std::string>{"disp.ttf -> disp.ttf"}));
}

TEST(InfFile, LineEndingsByteOrderMarkAndLastLineAreAllTheSame) {
  const std::vector<std::string> spellings = {
      "[Symbols]\nA = 1\n[app]\nx.dll\n",
      "[Symbols]\r\nA = 1\r\n[app]\r\nx.dll\r\n",
      "\xEF\xBB\xBF[Symbols]\r\nA = 1\n[app]\nx.dll",
      "[symbols]\nA = 1\n[APP]\nx.dll",
  };
  for (const std::string& text : spellings) {
    InfContent content;
    ParseError error;
    ASSERT_TRUE(ParseInf(text, &content, &error)) << text << " -> " << error.message;
    EXPECT_EQ(content.Symbols(), (std::vector<std::pair<std::string, std::string>>{{"A", "1"}}));
    EXPECT_EQ(Names(content, "APP"), (std::vector<std::string>{"x.dll -> x.dll"}));
  }
}

TEST(InfFile, LongestLineIsAcceptedOneMoreByteIsNot) {
  std::string value(mssetup::kMaxLineLength - 4, 'v');  // "A = " plus value
  InfContent content;
  ParseError error;
  EXPECT_TRUE(ParseInf("[Symbols]\r\nA = " + value + "\r\n", &content, &error)) << error.message;
  EXPECT_EQ(content.SymbolValue(0), value);
  EXPECT_FALSE(ParseInf("[Symbols]\nA = " + value + "v\n", &content, &error));
  EXPECT_EQ(error.line, 2u);
  EXPECT_EQ(error.message, "line too long");
}

TEST(InfFile, FileNameEndingInALoneLeadByteIsRefusedInCodePage932) {
  // x + 0x95: the backslash joined after it would be the character's second
  // byte. 0x95 0x5C is a whole character; in 1252 0x95 is a letter.
  struct Case {
    std::string line;
    bool japanese;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"x\x95", true, false},      {"a.txt, x\x95", true, false}, {"\"x\x95\"", true, false},
      {"x\x95\\.txt", true, true}, {"x\x95", false, true},
  };
  for (const Case& c : cases) {
    mssetup::SetLeadByteTest(c.japanese ? ShiftJisLeadByte : nullptr);
    InfContent content;
    ParseError error;
    EXPECT_EQ(ParseInf("[Symbols]\n[app]\n" + c.line + "\n", &content, &error), c.valid) << c.line;
    if (!c.valid) {
      EXPECT_EQ(error.line, 3u) << c.line;
    }
  }
  mssetup::SetLeadByteTest(nullptr);
}

TEST(InfFile, BrokenFilesAreRefusedWithTheirLine) {
  const std::vector<BrokenCase> cases = {
      {"no symbols section", "[app]\nx.dll\n", 0, "no [Symbols] section"},
      {"empty file", "", 0, "no [Symbols] section"},
      {"line before any section", "A = 1\n[Symbols]\n", 1, "outside any section"},
      {"symbol twice, other case", "[Symbols]\nA = 1\na = 2\n", 3, "defined twice"},
      {"section twice, other case", "[Symbols]\n[app]\nx.dll\n[APP]\ny.dll\n", 4, "appears twice"},
      {"symbols section twice", "[Symbols]\nA = 1\n[SYMBOLS]\n", 3, "appears twice"},
      {"NUL byte", "[Symbols]\nA = 1\nB = x\0y\n"s, 3, "NUL"},
      {"CR without LF", "[Symbols]\rA = 1\n", 1, "carriage return"},
      {"control character", "[Symbols]\nA = \x01\n", 2, "control character"},
      {"missing =", "[Symbols]\nAPP_TITLE \"x\"\n", 2, "= expected"},
      {"bad symbol name", "[Symbols]\n1ST = x\n", 2, "symbol name expected"},
      {"name with a dash", "[Symbols]\nAPP-TITLE = x\n", 2, "= expected"},
      {"unclosed quote", "[Symbols]\nA = \"open\n", 2, "missing closing quote"},
      {"text after the quote", "[Symbols]\nA = \"x\" y\n", 2, "after closing quote"},
      {"quote inside bare value", "[Symbols]\nA = x\"y\n", 2, "quote inside"},
      {"header without ]", "[Symbols\n", 1, "without ]"},
      {"empty header", "[ ]\n", 1, "empty section name"},
      {"text after header", "[Symbols] x\n", 1, "after section header"},
      {"toolkit's own symbol", "[Symbols]\nstf_srcdir = C:\\\n", 2, "set by the toolkit"},
      {"three names", "[Symbols]\n[app]\na.txt, b.txt, c.txt\n", 3, "more than two"},
      {"no source name", "[Symbols]\n[app]\n, b.txt\n", 3, "file name expected"},
      {"no destination name", "[Symbols]\n[app]\na.txt,\n", 3, "file name expected"},
      {"symbol in a file section", "[Symbols]\n[app]\nAPP_X = 1\n", 3, "= in a file line"},
      {"device name", "[Symbols]\n[app]\ncon.txt\n", 3, "not a valid file name"},
      {"folder in a name", "[Symbols]\n[app]\nsub\\x.dll\n", 3, "not a valid file name"},
      {"parent folder", "[Symbols]\n[app]\nx.dll, ..\n", 3, "not a valid file name"},
      {"wildcard", "[Symbols]\n[app]\n*.dll\n", 3, "not a valid file name"},
  };
  ExpectAllRefused(cases, [](const std::string& text, ParseError* error) {
    InfContent content;
    return ParseInf(text, &content, error);
  });
}

// The run's own state is the toolkit's: each of its names, in any case, is
// refused on the line that defines it.
struct RunStateCase {
  const char* name;
  const char* line;     // as the file writes it
  unsigned number;      // the line's number
  const char* refused;  // the name as the message gives it
};

void PrintTo(const RunStateCase& c, std::ostream* os) { *os << c.name; }

class RunStateTest : public testing::Test, public testing::WithParamInterface<RunStateCase> {};

TEST_P(RunStateTest, IsRefusedWithItsLine) {
  const RunStateCase& c = GetParam();
  std::string text = "[Symbols]\nAPP_TITLE = x\n";
  for (unsigned number = 3; number < c.number; ++number) text += "; a comment\n";
  text += std::string(c.line) + "\nAPP_LAST = y\n[app]\nx.dll\n";
  InfContent content;
  ParseError error;
  EXPECT_FALSE(ParseInf(text, &content, &error));
  EXPECT_EQ(error.line, c.number);
  EXPECT_EQ(error.message, std::string(c.refused) + " is set by the toolkit, not by the file");
}

INSTANTIATE_TEST_SUITE_P(
    InfFile, RunStateTest,
    testing::Values(
        RunStateCase{"SourceDir", "STF_SRCDIR = C:\\", 3, "STF_SRCDIR"},
        RunStateCase{"Transcript", "STF_TRANSCRIPT = C:\\t.txt", 4, "STF_TRANSCRIPT"},
        RunStateCase{"Unattended", "STF_UNATTENDED = \"1\"", 5, "STF_UNATTENDED"},
        RunStateCase{"UnattendedOtherCase", "stf_Unattended = 1", 6, "STF_UNATTENDED"},
        RunStateCase{"AnswerDriverInf", "STF_ANSWER_DRIVER_INF = vga.inf", 7,
                     "STF_ANSWER_DRIVER_INF"},
        RunStateCase{"AnswerDriverModel", "STF_ANSWER_DRIVER_MODEL = \"VGA\"", 8,
                     "STF_ANSWER_DRIVER_MODEL"},
        RunStateCase{"AnswerRestart", "\tSTF_ANSWER_RESTART = YES", 9, "STF_ANSWER_RESTART"},
        RunStateCase{"FailureReason", "STF_FAILURE_REASON = \"all is well\"", 10,
                     "STF_FAILURE_REASON"},
        RunStateCase{"CopiedFiles", "STF_COPIED_FILES = a", 11, "STF_COPIED_FILES"},
        RunStateCase{"CopiedBytes", "STF_COPIED_BYTES = 0", 12, "STF_COPIED_BYTES"},
        RunStateCase{"CreatedFolders", "STF_CREATED_FOLDERS =", 13, "STF_CREATED_FOLDERS"},
        RunStateCase{"DialogEvent", "DLGEVENT = CONTINUE", 14, "DLGEVENT"}),
    CaseName());

TEST(InfFile, NamesLikeTheRunStateAreTheFilesOwn) {
  const std::string text =
      "[Symbols]\nSTF_SRCDIRS = a\nSTF_ANSWER = b\nSTF_UNATTENDED_X = c\nDLGEVENTS = d\n";
  InfContent content;
  ParseError error;
  ASSERT_TRUE(ParseInf(text, &content, &error)) << error.line << ": " << error.message;
  EXPECT_EQ(content.SymbolCount(), 4u);
}

TEST(InfFile, DoubleByteNamesAreFoldedByCharacters) {
  // Under 932 0x83 0x61 and 0x83 0x41 are two characters, each with a
  // second byte of a letter's code: two sections, each with its files. In
  // 1252 they are one name in two cases.
  const std::string text = "[Symbols]\n[\x83\x61]\na.dll\n[\x83\x41]\nb.dll\n[x\x83\x61]\nc.dll\n";
  InfContent content;
  ParseError error;
  mssetup::SetLeadByteTest(ShiftJisLeadByte);
  ASSERT_TRUE(ParseInf(text, &content, &error)) << error.line << ": " << error.message;
  EXPECT_EQ(Names(content, "\x83\x61"), (std::vector<std::string>{"a.dll -> a.dll"}));
  EXPECT_EQ(Names(content, "\x83\x41"), (std::vector<std::string>{"b.dll -> b.dll"}));
  EXPECT_EQ(Names(content, "X\x83\x61"), (std::vector<std::string>{"c.dll -> c.dll"}));
  std::vector<FileEntry> files;
  EXPECT_FALSE(content.SectionFiles("X\x83\x41", &files));

  mssetup::SetLeadByteTest(nullptr);
  EXPECT_FALSE(ParseInf(text, &content, &error));
  EXPECT_EQ(error.line, 4u);
  EXPECT_EQ(error.message, "section [\x83\x41] appears twice");
}

// The name indexes hash names through the case fold: a name in another case
// is still the same name, whatever its length, and a high byte is not folded.
struct NameCaseCase {
  const char* name;
  const char* symbol;  // as defined; upper-cased, it is looked up and repeated
  const char* section;
  const char* otherSection;  // the same name or not, as repeated
  bool sameSection;
};

void PrintTo(const NameCaseCase& c, std::ostream* os) { *os << c.name; }

class NameCaseTest : public testing::Test, public testing::WithParamInterface<NameCaseCase> {};

std::string UpperCased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), mssetup::UpperAscii);
  return text;
}

TEST_P(NameCaseTest, ANameInAnotherCaseIsTheSameName) {
  const NameCaseCase& c = GetParam();
  const std::string symbol = c.symbol;
  InfContent content;
  ParseError error;
  ASSERT_TRUE(
      ParseInf("[Symbols]\n" + symbol + " = v\n[" + c.section + "]\nx.dll\n", &content, &error))
      << error.message;
  std::string_view value;
  EXPECT_TRUE(content.FindSymbol(UpperCased(symbol), &value));
  EXPECT_EQ(value, "v");
  std::vector<FileEntry> files;
  EXPECT_TRUE(content.SectionFiles(UpperCased(c.section), &files));

  EXPECT_FALSE(ParseInf("[Symbols]\n" + symbol + " = v\n" + UpperCased(symbol) + " = w\n", &content,
                        &error));
  EXPECT_EQ(error.line, 3u);
  EXPECT_EQ(error.message, "symbol " + UpperCased(symbol) + " defined twice");

  const bool parsed = ParseInf(
      "[Symbols]\n[" + std::string(c.section) + "]\nx.dll\n[" + c.otherSection + "]\ny.dll\n",
      &content, &error);
  EXPECT_EQ(parsed, !c.sameSection);
  if (c.sameSection) {
    EXPECT_EQ(error.line, 4u);
    EXPECT_EQ(error.message, "section [" + std::string(c.otherSection) + "] appears twice");
  }
}

INSTANTIATE_TEST_SUITE_P(
    InfFile, NameCaseTest,
    testing::Values(
        NameCaseCase{"OneByte", "a", "s", "S", true},
        NameCaseCase{"ThreeBytes", "abc", "app", "APP", true},
        NameCaseCase{"FourBytes", "abcd", "apps", "APPS", true},
        NameCaseCase{"SevenBytes", "app_xyz", "display", "DISPLAY", true},
        NameCaseCase{"EightBytes", "app_name", "programs", "PROGRAMS", true},
        NameCaseCase{"NineBytes", "app_title", "utilities", "UTILITIES", true},
        NameCaseCase{"FifteenBytes", "app_long_name_1", "display utility", "DISPLAY UTILITY", true},
        NameCaseCase{"SixteenBytes", "app_long_name_12", "display_utility1", "DISPLAY_UTILITY1",
                     true},
        NameCaseCase{"SeventeenBytes", "app_longer_name_1", "display utility 1",
                     "Display Utility 1", true},
        NameCaseCase{"LongMixed", "App_Symbol_Of_Thirty_One_Bytes", "Files of the utility",
                     "fILES OF THE UTILITY", true},
        // 0xE9 and 0xC9 are e and E acute in 1252, but only ASCII is folded.
        NameCaseCase{"HighByteNotFolded", "app_caf", "caf\xE9 files", "caf\xC9 files", false},
        NameCaseCase{"HighByteInAWord", "app_cafe", "files caf\xE9", "FILES CAF\xC9", false}),
    CaseName());

}  // namespace
