// One line of setupNT.ini and what the reader makes of it: in [Symbols] or
// in a file section, the name and value or the source and destination it
// gives, or the message it is refused with. A blank in front of a line
// changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mssetup/core/code_page.h"
#include "mssetup/core/setupnt_ini.h"
#include "tests/host/mssetup/core_fixture.h"
#include "tests/host/table_test.h"

namespace {

using mssetup::FileEntry;
using mssetup::InfContent;
using mssetup::ParseError;

struct InfLineCase {
  const char* name;
  bool inSymbols;  // else in the file section [app]
  std::string line;
  // What the line gives: "NAME=<value>", "<source|destination>", "" for
  // nothing (a comment, a header), or "refused: message".
  std::string gives;
  bool japanese = false;  // code page 932
};

void PrintTo(const InfLineCase& c, std::ostream* os) { *os << c.name; }

// What a file gives, written out: its symbols, then the files of [app].
std::string Outcome(const std::string& text) {
  InfContent content;
  ParseError error;
  if (!mssetup::ParseInf(text, &content, &error))
    return "refused line " + std::to_string(error.line) + ": " + error.message;
  std::string outcome = "accepted";
  for (const auto& symbol : content.Symbols())
    outcome += " " + symbol.first + "=<" + symbol.second + ">";
  std::vector<FileEntry> files;
  if (content.SectionFiles("app", &files)) {
    for (const FileEntry& file : files)
      outcome += " <" + file.source + "|" + file.destination + ">";
  }
  return outcome;
}

// The line between a symbol and a file before it and a file after it: line
// 3 in [Symbols], line 5 in [app].
std::string File(const InfLineCase& c, const std::string& line) {
  const std::string symbols = "[Symbols]\r\nAPP_TITLE = x\r\n";
  const std::string files = "[app]\r\nfirst.dll\r\n";
  return c.inSymbols ? symbols + line + "\r\n" + files
                     : symbols + files + line + "\r\nlast.dll\r\n";
}

// What File(c, c.line) must give.
std::string Expected(const InfLineCase& c) {
  const std::string refused = "refused: ";
  if (c.gives.compare(0, refused.size(), refused) == 0) {
    return "refused line " + std::string(c.inSymbols ? "3" : "5") + ": " +
           c.gives.substr(refused.size());
  }
  const std::string item = c.gives.empty() ? "" : " " + c.gives;
  return c.inSymbols ? "accepted APP_TITLE=<x>" + item + " <first.dll|first.dll>"
                     : "accepted APP_TITLE=<x> <first.dll|first.dll>" + item +
                           (c.line[0] == '[' ? "" : " <last.dll|last.dll>");
}

class InfLineTest : public CoreTest, public testing::WithParamInterface<InfLineCase> {};

TEST_P(InfLineTest, GivesWhatItSays) {
  const InfLineCase& c = GetParam();
  mssetup::SetLeadByteTest(c.japanese ? ShiftJisLeadByte : nullptr);
  EXPECT_EQ(Outcome(File(c, c.line)), Expected(c));
  if (c.line.size() < mssetup::kMaxLineLength) {
    EXPECT_EQ(Outcome(File(c, " " + c.line)), Expected(c)) << "with a blank in front";
    EXPECT_EQ(Outcome(File(c, "\t" + c.line)), Expected(c)) << "with a tab in front";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, InfLineTest,
    testing::Values(
        InfLineCase{"Bare", false, "file1.dll", "<file1.dll|file1.dll>"},
        InfLineCase{"BareWithSpaces", false, "read me.txt", "<read me.txt|read me.txt>"},
        InfLineCase{"BareTrailingBlanks", false, "readme.txt   ", "<readme.txt|readme.txt>"},
        InfLineCase{"BareTrailingTab", false, "readme.txt\t", "<readme.txt|readme.txt>"},
        InfLineCase{"Pair", false, "readme.txt, readme-display.txt",
                    "<readme.txt|readme-display.txt>"},
        InfLineCase{"PairWithoutBlank", false, "a.txt,b.txt", "<a.txt|b.txt>"},
        InfLineCase{"PairBlanksBeforeComma", false, "a.txt  ,  b.txt  ", "<a.txt|b.txt>"},
        InfLineCase{"Quoted", false, "\"display setup notes.txt\"",
                    "<display setup notes.txt|display setup notes.txt>"},
        InfLineCase{"QuotedWithStops", false, "\"a,b;c#d=e.txt\", \"x y\"", "<a,b;c#d=e.txt|x y>"},
        InfLineCase{"QuotedThenBare", false, "\"source 1.txt\", dest1.txt",
                    "<source 1.txt|dest1.txt>"},
        InfLineCase{"LongName", false, std::string(200, 'n') + ".dll",
                    "<" + std::string(200, 'n') + ".dll|" + std::string(200, 'n') + ".dll>"},
        InfLineCase{"WithComment", false, "a.dll ; the first", "<a.dll|a.dll>"},
        InfLineCase{"DeviceName", false, "con.txt", "refused: not a valid file name"},
        InfLineCase{"DeviceNameBlankBeforeExtension", false, "LPT1 .txt",
                    "refused: not a valid file name"},
        InfLineCase{"DeviceNameAlone", false, "nul", "refused: not a valid file name"},
        InfLineCase{"DeviceLikeName", false, "console.txt", "<console.txt|console.txt>"},
        InfLineCase{"ComZero", false, "com0.txt", "<com0.txt|com0.txt>"},
        InfLineCase{"TrailingDot", false, "a.", "refused: not a valid file name"},
        InfLineCase{"DotDot", false, "..", "refused: not a valid file name"},
        InfLineCase{"QuotedTrailingSpace", false, "\"a \"", "refused: not a valid file name"},
        InfLineCase{"QuotedEmpty", false, "\"\"", "refused: file name expected"},
        InfLineCase{"QuotedDevice", false, "\"aux\"", "refused: not a valid file name"},
        InfLineCase{"Forbidden", false, "a|b.dll", "refused: not a valid file name"},
        InfLineCase{"Backslash", false, "sub\\x.dll", "refused: not a valid file name"},
        InfLineCase{"Star", false, "*.dll", "refused: not a valid file name"},
        InfLineCase{"EqualsBare", false, "APP_X = 1",
                    "refused: = in a file line (a symbol outside [Symbols]?); quote such a name"},
        InfLineCase{"QuoteInsideBare", false, "a\"b", "refused: quote inside an unquoted value"},
        InfLineCase{"TextAfterQuote", false, "\"a\" b", "refused: text after closing quote"},
        InfLineCase{"MissingQuote", false, "\"a", "refused: missing closing quote"},
        InfLineCase{"ThreeNames", false, "a, b, c", "refused: more than two names in a file line"},
        InfLineCase{"EmptyFirst", false, ", b", "refused: file name expected"},
        InfLineCase{"EmptySecond", false, "a,", "refused: file name expected"},
        InfLineCase{"TabInside", false, "a\tb.dll", "refused: not a valid file name"},
        InfLineCase{"Delete", false, "a\x7F.dll", "<a\x7F.dll|a\x7F.dll>"},
        InfLineCase{"ControlByte", false, "a\x01.dll", "refused: control character"},
        InfLineCase{"CarriageReturnInside", false, "a\rb.dll",
                    "refused: carriage return without line feed"},
        InfLineCase{"HighByteSingleByte", false, "caf\xE9.txt", "<caf\xE9.txt|caf\xE9.txt>"},
        InfLineCase{"TrailByte5C", false, "\x95\x5C.txt", "<\x95\\.txt|\x95\\.txt>", true},
        InfLineCase{"LoneLeadByte", false, "a\x95", "refused: not a valid file name", true},
        // 4095 bytes: with the blank in front, 4096, the longest line.
        InfLineCase{"LongestLine", false, std::string(4091, 'n') + ".dll",
                    "<" + std::string(4091, 'n') + ".dll|" + std::string(4091, 'n') + ".dll>"},
        InfLineCase{"LineTooLong", false, std::string(4093, 'n') + ".dll",
                    "refused: line too long"},
        InfLineCase{"Header", false, "[win]", ""},
        InfLineCase{"HeaderRepeated", false, "[APP]", "refused: section [APP] appears twice"},
        InfLineCase{"BrokenHeader", false, "[win", "refused: section header without ]"}),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    Symbols, InfLineTest,
    testing::Values(
        InfLineCase{"Bare", true, "APP_GROUP = Display Utility", "APP_GROUP=<Display Utility>"},
        InfLineCase{"BareNoBlanks", true, "A=b", "A=<b>"},
        InfLineCase{"Empty", true, "APP_EMPTY =", "APP_EMPTY=<>"},
        InfLineCase{"Quoted", true, "APP_DEST = \"C:\\Program Files\\Utility\\\"",
                    "APP_DEST=<C:\\Program Files\\Utility\\>"},
        InfLineCase{"QuotedWithComment", true, "A = \"x;y#z\"   ; note", "A=<x;y#z>"},
        InfLineCase{"BareWithComment", true, "A = x  # note", "A=<x>"},
        InfLineCase{"TabsAndHighBytes", true, "A\t=\tcaf\xE9\tau lait", "A=<caf\xE9\tau lait>"},
        InfLineCase{"QuotedEmpty", true, "A = \"\"", "A=<>"},
        InfLineCase{"Underscore", true, "_A1 = 1", "_A1=<1>"},
        InfLineCase{"DigitFirst", true, "1ST = x", "refused: symbol name expected"},
        InfLineCase{"SpaceInName", true, "APP TITLE = x",
                    "refused: = expected after the symbol name"},
        InfLineCase{"NoEquals", true, "APP_TITLE \"x\"",
                    "refused: = expected after the symbol name"},
        InfLineCase{"QuoteInsideBare", true, "A = x\"y", "refused: quote inside an unquoted value"},
        InfLineCase{"TextAfterQuote", true, "A = \"x\" y", "refused: text after closing quote"},
        InfLineCase{"MissingQuote", true, "A = \"open", "refused: missing closing quote"},
        InfLineCase{"Repeated", true, "app_title = b", "refused: symbol app_title defined twice"},
        InfLineCase{"SourceDir", true, "STF_SRCDIR = C:\\",
                    "refused: STF_SRCDIR is set by the toolkit, not by the file"},
        InfLineCase{"SourceDirOtherCase", true, "stf_srcdir = C:\\",
                    "refused: STF_SRCDIR is set by the toolkit, not by the file"},
        InfLineCase{"ControlInComment", true, "A = x ; a\x02", "refused: control character"},
        InfLineCase{"LongestLine", true, "A = " + std::string(4091, 'v'),
                    "A=<" + std::string(4091, 'v') + ">"},
        InfLineCase{"LineTooLong", true, "A = " + std::string(4093, 'v'), "refused: line too long"},
        InfLineCase{"Comment", true, "; only a comment", ""}),
    CaseName());

}  // namespace
