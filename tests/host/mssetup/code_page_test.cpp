// The toolkit's text rules: the lead-byte table, the character walker and
// what is built on it, and the case fold of names.
#include "mssetup/core/code_page.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "mssetup/core/setupnt_ini.h"
#include "mssetup/core/symbol_table.h"
#include "mssetup/core/valid_dir.h"
#include "mssetup/install/install_rules.h"
#include "tests/host/mssetup/core_fixture.h"
#include "tests/host/table_test.h"
#include "uninstall/uninstall_rules.h"

namespace {

using mssetup::CharLength;

TEST_F(CoreTest, LeadByteTableHoldsTheTestsAnswerForEveryByte) {
  mssetup::SetLeadByteTest(ShiftJisLeadByte);
  for (unsigned byte = 0; byte < 256; ++byte) {
    const auto c = static_cast<unsigned char>(byte);
    EXPECT_EQ(mssetup::IsLeadByte(c), ShiftJisLeadByte(c)) << byte;
  }
  mssetup::SetLeadByteTest(nullptr);
  for (unsigned byte = 0; byte < 256; ++byte)
    EXPECT_FALSE(mssetup::IsLeadByte(static_cast<unsigned char>(byte))) << byte;
}

struct WalkCase {
  const char* name;
  bool japanese;  // code page 932, else single-byte
  std::string text;
  std::vector<size_t> starts;  // where the walker finds each character
  bool cut;                    // EndsInLoneLeadByte
  bool endsInBackslash;        // FolderEndsInBackslash
  std::string withBackslash;   // after AddFolderBackslash
};

class WalkTest : public CoreTest, public testing::WithParamInterface<WalkCase> {};

TEST_P(WalkTest, StepsByCharactersOfTheCodePage) {
  const WalkCase& c = GetParam();
  mssetup::SetLeadByteTest(c.japanese ? ShiftJisLeadByte : nullptr);
  std::vector<size_t> starts;
  for (size_t at = 0; at < c.text.size(); at += CharLength(c.text, at)) starts.push_back(at);
  EXPECT_EQ(starts, c.starts);
  EXPECT_EQ(mssetup::EndsInLoneLeadByte(c.text), c.cut);
  EXPECT_EQ(mssetup::FolderEndsInBackslash(c.text), c.endsInBackslash);
  std::string added = c.text;
  mssetup::AddFolderBackslash(&added);
  EXPECT_EQ(added, c.withBackslash);
  EXPECT_EQ(mssetup::JoinPath(c.text, "x"), c.withBackslash + "x");
}

// "表" in code page 932 is 0x95 0x5C: its second byte is a backslash.
INSTANTIATE_TEST_SUITE_P(
    CodePage, WalkTest,
    testing::Values(
        WalkCase{"Empty", true, "", {}, false, false, "\\"},
        WalkCase{"AsciiFolder", true, "C:\\a", {0, 1, 2, 3}, false, false, "C:\\a\\"},
        WalkCase{
            "AsciiFolderWithBackslash", true, "C:\\a\\", {0, 1, 2, 3, 4}, false, true, "C:\\a\\"},
        WalkCase{"TrailByte5CIsNoBackslash",
                 true,
                 "C:\\\x95\x5C",
                 {0, 1, 2, 3},
                 false,
                 false,
                 "C:\\\x95\x5C\\"},
        WalkCase{"TrailByte5CThenBackslash", true, "\x95\x5C\\", {0, 2}, false, true, "\x95\x5C\\"},
        WalkCase{"TrailByte5CIsABackslashInASingleByteCodePage",
                 false,
                 "C:\\\x95\x5C",
                 {0, 1, 2, 3, 4},
                 false,
                 true,
                 "C:\\\x95\x5C"},
        WalkCase{
            "LoneLeadByteAtTheEnd", true, "C:\\x\x95", {0, 1, 2, 3, 4}, true, false, "C:\\x\x95\\"},
        WalkCase{"LoneLeadByteAlone", true, "\x95", {0}, true, false, "\x95\\"},
        WalkCase{"HighByteAtTheEndInASingleByteCodePage",
                 false,
                 "C:\\x\x95",
                 {0, 1, 2, 3, 4},
                 false,
                 false,
                 "C:\\x\x95\\"},
        // A lead byte before a NUL does not take the terminator as its second
        // byte: the NUL and what follows are characters of their own.
        WalkCase{"LeadByteBeforeNul",
                 true,
                 std::string("a\x95\0\\", 4),
                 {0, 1, 2, 3},
                 false,
                 true,
                 std::string("a\x95\0\\", 4)},
        WalkCase{"LeadByteBeforeTheLastNul",
                 true,
                 std::string("a\x95\0", 3),
                 {0, 1, 2},
                 false,
                 false,
                 std::string("a\x95\0\\", 4)}),
    CaseName());

struct FoldCase {
  const char* name;
  std::string a;
  std::string b;
  bool equal;
  bool japanese = false;  // code page 932, else single-byte
};

void PrintTo(const FoldCase& c, std::ostream* os) { *os << c.name; }

class FoldTest : public CoreTest, public testing::WithParamInterface<FoldCase> {};

// The one fold, on every side that compares names: the toolkit's compare, the
// key of its symbol table, the hash of the reader's name index and the
// uninstaller's compare. Equal names hash alike; these unequal ones do not.
TEST_P(FoldTest, FoldsOneByteAsciiLettersOnly) {
  const FoldCase& c = GetParam();
  mssetup::SetLeadByteTest(c.japanese ? ShiftJisLeadByte : nullptr);
  EXPECT_EQ(mssetup::EqualNoCase(c.a, c.b), c.equal);
  EXPECT_EQ(mssetup::EqualNoCase(c.b, c.a), c.equal);
  EXPECT_EQ(mssetup::NameKey(c.a) == mssetup::NameKey(c.b), c.equal);
  EXPECT_EQ(mssetup::NameIndex::HashOf(c.a) == mssetup::NameIndex::HashOf(c.b), c.equal);
  EXPECT_EQ(uninstall::SameText(c.a, c.b), c.equal);
  EXPECT_EQ(uninstall::SameText(c.b, c.a), c.equal);
}

INSTANTIATE_TEST_SUITE_P(
    CodePage, FoldTest,
    testing::Values(
        FoldCase{"SameCase", "APP_GROUP", "APP_GROUP", true},
        FoldCase{"LettersOfEitherCase", "App_Group1", "aPP_gROUP1", true},
        FoldCase{"EveryLetter", "abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", true},
        // Signs 0x20 apart are not letters: [ { @ ` are kept.
        FoldCase{"BracketAndBrace", "a[", "A{", false}, FoldCase{"AtAndBacktick", "@", "`", false},
        // Beyond ASCII nothing is folded (0xE4 and 0xC4 in 1252).
        FoldCase{"HighBytesKept", "\xE4", "\xC4", false},
        FoldCase{"DifferentLengths", "CON", "CONX", false}, FoldCase{"BothEmpty", "", "", true},
        // Under 932 0x83 0x61 and 0x83 0x41 are two katakana: a second byte
        // with the code of a letter is no letter. In 1252 they are a sign
        // and a letter of either case.
        FoldCase{"SecondBytesOfLetterCodes", "\x83\x61", "\x83\x41", false, true},
        FoldCase{"SecondBytesInLongerNames",
                 "ab\x83\x61"
                 "cd",
                 "AB\x83\x41"
                 "CD",
                 false, true},
        FoldCase{"SameDoubleByteCharacters",
                 "ab\x83\x61"
                 "cd",
                 "AB\x83\x61"
                 "CD",
                 true, true},
        FoldCase{"SecondByteLetterInASingleByteCodePage", "\x83\x61", "\x83\x41", true},
        // A lone lead byte at the end is a character of its own, and so is
        // the letter before it.
        FoldCase{"LoneLeadByteAtTheEnd", "a\x83", "A\x83", true, true},
        FoldCase{"LoneLeadByteAfterADoubleByteOne", "\x83\x61\x83", "\x83\x41\x83", false, true},
        FoldCase{"LeadByteThenLetter",
                 "\x83"
                 "a",
                 "\x83"
                 "A",
                 false, true},
        // Before a NUL a lead byte takes no second byte: the letter after the
        // NUL is a character of its own.
        FoldCase{"LeadByteBeforeNul", std::string("\x83\0a", 3), std::string("\x83\0A", 3), true,
                 true}),
    CaseName());

// The one device-name rule, as the reader, the folder check, the install
// engine and the uninstaller apply it: a device name is refused by each, any
// other name taken by each.
struct DeviceNameCase {
  const char* name;
  std::string text;
  bool device;
  bool japanese = false;  // code page 932
};

void PrintTo(const DeviceNameCase& c, std::ostream* os) { *os << c.name; }

class DeviceNameTest : public CoreTest, public testing::WithParamInterface<DeviceNameCase> {};

TEST_P(DeviceNameTest, IsOneRuleForSetupAndTheUninstaller) {
  const DeviceNameCase& c = GetParam();
  mssetup::SetLeadByteTest(c.japanese ? ShiftJisLeadByte : nullptr);
  EXPECT_EQ(mssetup::IsDeviceName(c.text), c.device);
  EXPECT_EQ(mssetup::IsValidFileName(c.text), !c.device);
  EXPECT_EQ(mssetup::IsValidDir(("C:\\" + c.text).c_str()), !c.device);
  EXPECT_EQ(mssetup::IsValidShellName(c.text, 260), !c.device);
  EXPECT_EQ(uninstall::CheckShellName(c.text) == uninstall::Verdict::kDeviceName, c.device);
  EXPECT_EQ(uninstall::CheckRecordedFile("C:\\Program Files\\" + c.text, uninstall::Roots()) ==
                uninstall::Verdict::kDeviceName,
            c.device);
}

INSTANTIATE_TEST_SUITE_P(
    CodePage, DeviceNameTest,
    testing::Values(
        DeviceNameCase{"Con", "CON", true}, DeviceNameCase{"ConLowerCase", "con", true},
        DeviceNameCase{"Prn", "Prn", true}, DeviceNameCase{"Aux", "AUX", true},
        DeviceNameCase{"NulWithTwoExtensions", "NUL.tar.gz", true},
        DeviceNameCase{"ConWithExtension", "con.txt", true},
        DeviceNameCase{"BlanksBeforeTheExtension", "LPT1 \t.txt", true},
        DeviceNameCase{"Com1", "COM1", true}, DeviceNameCase{"Com9", "com9.log", true},
        DeviceNameCase{"Lpt1", "LPT1", true}, DeviceNameCase{"Lpt9", "Lpt9.txt", true},
        DeviceNameCase{"ConsoleInput", "CONIN$", true},
        DeviceNameCase{"ConsoleOutput", "conout$", true},
        DeviceNameCase{"ConsoleInputWithExtension", "CONIN$.txt", true},
        // The superscript digits of code page 1252: 0xB9, 0xB2, 0xB3.
        DeviceNameCase{"ComSuperscriptOne", "COM\xB9", true},
        DeviceNameCase{"LptSuperscriptTwo", "lpt\xB2", true},
        DeviceNameCase{"ComSuperscriptThreeWithExtension", "COM\xB3.txt", true},
        // Zero is no longer in the system's list.
        DeviceNameCase{"ComZero", "COM0", false}, DeviceNameCase{"LptZero", "LPT0.txt", false},
        DeviceNameCase{"ComTen", "COM10", false}, DeviceNameCase{"ComAlone", "COM", false},
        DeviceNameCase{"Lpt", "LPT", false}, DeviceNameCase{"Console", "CONSOLE", false},
        DeviceNameCase{"ConsoleInputWithoutDollar", "CONIN", false},
        DeviceNameCase{"ConsoleOutputWithoutDollar", "CONOUT.txt", false},
        DeviceNameCase{"Null", "NULL", false}, DeviceNameCase{"AuxLonger", "AUXX.txt", false},
        DeviceNameCase{"DeviceAsExtension", "file.con", false},
        DeviceNameCase{"DeviceAtTheEnd", "myCON", false},
        DeviceNameCase{"OtherSuperscriptLikeByte", "COM\xBC", false},  // 1252's one quarter
        DeviceNameCase{"ComThenALetter", "COMA", false},
        // Under 932 a byte after COM that starts a character of two is no
        // digit, whatever its code.
        DeviceNameCase{"ComThenADoubleByteCharacter", "COM\x83\x41", false, true}),
    CaseName());

}  // namespace
