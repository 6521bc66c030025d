// The reader takes most lines through a quick pass for plain lines and the
// rest through the full rules. A line with a blank in front always goes the
// full way and means the same, so each line here must give the same verdict,
// the same message and line, and the same names and values both ways.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mssetup/core/code_page.h"
#include "mssetup/core/inf_file.h"
#include "tests/host/mssetup/core_fixture.h"
#include "tests/host/table_test.h"

namespace {

using mssetup::FileEntry;
using mssetup::InfContent;
using mssetup::ParseError;

struct PlainLineCase {
  const char* name;
  bool inSymbols;  // else in the file section [app]
  std::string line;
  bool japanese = false;  // code page 932
};

// What a file gives, written out so that two readings can be compared.
std::string Outcome(const std::string& text) {
  InfContent content;
  ParseError error;
  if (!mssetup::ParseInf(text, &content, &error))
    return "refused line " + std::to_string(error.line) + ": " + error.message;
  std::string outcome = "accepted";
  for (const auto& symbol : content.Symbols()) outcome += " " + symbol.first + "=<" + symbol.second + ">";
  std::vector<FileEntry> files;
  if (content.SectionFiles("app", &files)) {
    for (const FileEntry& file : files) outcome += " <" + file.source + "|" + file.destination + ">";
  }
  return outcome;
}

std::string File(const PlainLineCase& c, const std::string& line) {
  const std::string symbols = "[Symbols]\r\nAPP_TITLE = x\r\n";
  const std::string files = "[app]\r\nfirst.dll\r\n";
  return c.inSymbols ? symbols + line + "\r\n" + files : symbols + files + line + "\r\nlast.dll\r\n";
}

class PlainLineTest : public CoreTest, public testing::WithParamInterface<PlainLineCase> {};

TEST_P(PlainLineTest, MeansWhatTheFullRulesSay) {
  const PlainLineCase& c = GetParam();
  mssetup::SetLeadByteTest(c.japanese ? ShiftJisLeadByte : nullptr);
  const std::string quick = Outcome(File(c, c.line));
  EXPECT_EQ(quick, Outcome(File(c, " " + c.line)));
  EXPECT_EQ(quick, Outcome(File(c, "\t" + c.line)));
}

// The quick pass classifies the bytes 64 at a time: with the line moved on
// by each of 0 to 63 bytes, its bytes fall at every place of a block and
// across two. As the file's last line, with or without a line break, it
// ends in the last, short block, which is classified from a copy.
TEST_P(PlainLineTest, MeansWhatTheFullRulesSayWhereverItFalls) {
  const PlainLineCase& c = GetParam();
  mssetup::SetLeadByteTest(c.japanese ? ShiftJisLeadByte : nullptr);
  const std::string next = c.inSymbols ? "\r\n[app]\r\nlast.dll\r\n" : "\r\nlast.dll\r\n";
  for (size_t shift = 0; shift < 64; ++shift) {
    for (const std::string& end : {next, std::string("\r\n"), std::string("\n"), std::string()}) {
      auto file = [&](const std::string& line) {
        std::string text = "[Symbols]\r\nAPP_TITLE = x" + std::string(shift, 'x') + "\r\n";
        if (!c.inSymbols) text += "[app]\r\nfirst.dll\r\n";
        text += line;
        text += end;
        return text;
      };
      EXPECT_EQ(Outcome(file(c.line)), Outcome(file(" " + c.line))) << "moved on by " << shift;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, PlainLineTest,
    testing::Values(
        PlainLineCase{"Bare", false, "file1.dll"},
        PlainLineCase{"BareWithSpaces", false, "read me.txt"},
        PlainLineCase{"BareTrailingBlanks", false, "readme.txt   "},
        PlainLineCase{"BareTrailingTab", false, "readme.txt\t"},
        PlainLineCase{"Pair", false, "readme.txt, readme-display.txt"},
        PlainLineCase{"PairWithoutBlank", false, "a.txt,b.txt"},
        PlainLineCase{"PairBlanksBeforeComma", false, "a.txt  ,  b.txt  "},
        PlainLineCase{"Quoted", false, "\"display setup notes.txt\""},
        PlainLineCase{"QuotedWithStops", false, "\"a,b;c#d=e.txt\", \"x y\""},
        PlainLineCase{"QuotedThenBare", false, "\"source 1.txt\", dest1.txt"},
        PlainLineCase{"LongName", false, std::string(200, 'n') + ".dll"},
        PlainLineCase{"WithComment", false, "a.dll ; the first"},
        PlainLineCase{"DeviceName", false, "con.txt"},
        PlainLineCase{"DeviceNameBlankBeforeExtension", false, "LPT1 .txt"},
        PlainLineCase{"DeviceNameAlone", false, "nul"},
        PlainLineCase{"DeviceLikeName", false, "console.txt"},
        PlainLineCase{"ComZero", false, "com0.txt"},
        PlainLineCase{"TrailingDot", false, "a."},
        PlainLineCase{"DotDot", false, ".."},
        PlainLineCase{"QuotedTrailingSpace", false, "\"a \""},
        PlainLineCase{"QuotedEmpty", false, "\"\""},
        PlainLineCase{"QuotedDevice", false, "\"aux\""},
        PlainLineCase{"Forbidden", false, "a|b.dll"},
        PlainLineCase{"Backslash", false, "sub\\x.dll"},
        PlainLineCase{"Star", false, "*.dll"},
        PlainLineCase{"EqualsBare", false, "APP_X = 1"},
        PlainLineCase{"QuoteInsideBare", false, "a\"b"},
        PlainLineCase{"TextAfterQuote", false, "\"a\" b"},
        PlainLineCase{"MissingQuote", false, "\"a"},
        PlainLineCase{"ThreeNames", false, "a, b, c"},
        PlainLineCase{"EmptyFirst", false, ", b"},
        PlainLineCase{"EmptySecond", false, "a,"},
        PlainLineCase{"TabInside", false, "a\tb.dll"},
        PlainLineCase{"Delete", false, "a\x7F.dll"},
        PlainLineCase{"ControlByte", false, "a\x01.dll"},
        PlainLineCase{"CarriageReturnInside", false, "a\rb.dll"},
        PlainLineCase{"HighByteSingleByte", false, "caf\xE9.txt"},
        PlainLineCase{"TrailByte5C", false, "\x95\x5C.txt", true},
        PlainLineCase{"LoneLeadByte", false, "a\x95", true},
        // 4095 bytes: with the blank in front, 4096, the longest line.
        PlainLineCase{"LongestLine", false, std::string(4091, 'n') + ".dll"},
        PlainLineCase{"LineTooLong", false, std::string(4093, 'n') + ".dll"},
        PlainLineCase{"Header", false, "[win]"},
        PlainLineCase{"HeaderRepeated", false, "[APP]"},
        PlainLineCase{"BrokenHeader", false, "[win"}),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    Symbols, PlainLineTest,
    testing::Values(
        PlainLineCase{"Bare", true, "APP_GROUP = Display Utility"},
        PlainLineCase{"BareNoBlanks", true, "A=b"},
        PlainLineCase{"Empty", true, "APP_EMPTY ="},
        PlainLineCase{"Quoted", true, "APP_DEST = \"C:\\Program Files\\Utility\\\""},
        PlainLineCase{"QuotedWithComment", true, "A = \"x;y#z\"   ; note"},
        PlainLineCase{"BareWithComment", true, "A = x  # note"},
        PlainLineCase{"TabsAndHighBytes", true, "A\t=\tcaf\xE9\tau lait"},
        PlainLineCase{"QuotedEmpty", true, "A = \"\""},
        PlainLineCase{"Underscore", true, "_A1 = 1"},
        PlainLineCase{"DigitFirst", true, "1ST = x"},
        PlainLineCase{"SpaceInName", true, "APP TITLE = x"},
        PlainLineCase{"NoEquals", true, "APP_TITLE \"x\""},
        PlainLineCase{"QuoteInsideBare", true, "A = x\"y"},
        PlainLineCase{"TextAfterQuote", true, "A = \"x\" y"},
        PlainLineCase{"MissingQuote", true, "A = \"open"},
        PlainLineCase{"Repeated", true, "app_title = b"},
        PlainLineCase{"SourceDir", true, "STF_SRCDIR = C:\\"},
        PlainLineCase{"SourceDirOtherCase", true, "stf_srcdir = C:\\"},
        PlainLineCase{"ControlInComment", true, "A = x ; a\x02"},
        PlainLineCase{"LongestLine", true, "A = " + std::string(4091, 'v')},
        PlainLineCase{"LineTooLong", true, "A = " + std::string(4093, 'v')},
        PlainLineCase{"Comment", true, "; only a comment"}),
    CaseName());

}  // namespace
