// SameAsciiText, the comparison of service names, answered INF names and
// models: the letters A to Z equal a to z in either text, and every other
// byte, those of the code page's own letters above 0x7F included, is
// compared exactly.
#include "driver/driver_text.h"

#include <string>

#include "tests/host/table_test.h"

namespace {

struct AsciiTextCase {
  const char* name;
  const char* first;
  const char* second;
  bool same;
};
void PrintTo(const AsciiTextCase& c, std::ostream* os) { *os << c.name; }

class SameAsciiTextTest : public testing::Test,
                          public testing::WithParamInterface<AsciiTextCase> {};

TEST_P(SameAsciiTextTest, FoldsOnlyAsciiLetters) {
  const AsciiTextCase& c = GetParam();
  EXPECT_EQ(SameAsciiText(c.first, c.second), c.same);
  EXPECT_EQ(SameAsciiText(c.second, c.first), c.same) << "in the other order";
}

// In code page 1252 0xC4 and 0xE4 are a capital and a small A with diaeresis,
// 0xC0 and 0xE0 the same with grave; 0xDE and 0xFE thorn. All lie 0x20 apart
// as ASCII letters do, and none of them is folded.
INSTANTIATE_TEST_SUITE_P(
    Bytes, SameAsciiTextTest,
    testing::Values(AsciiTextCase{"Equal", "vgasvc", "vgasvc", true},
                    AsciiTextCase{"CapitalsAgainstSmall", "VGASVC", "vgasvc", true},
                    AsciiTextCase{"Mixed", "VgaSvc", "vGAsVC", true},
                    AsciiTextCase{"EveryLetter", "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                                  "abcdefghijklmnopqrstuvwxyz", true},
                    AsciiTextCase{"BothEmpty", "", "", true},
                    AsciiTextCase{"OneEmpty", "", "a", false},
                    AsciiTextCase{"APrefix", "vgasvc", "vgasvc2", false},
                    AsciiTextCase{"OtherLetter", "vgasvc", "vgasvd", false},
                    AsciiTextCase{"AtAndBacktick", "@", "`", false},
                    AsciiTextCase{"BracketsAndBraces", "[\\]^", "{|}~", false},
                    AsciiTextCase{"UnderscoreAndDelete", "_", "\x7F", false},
                    AsciiTextCase{"AccentedCapitalAndSmall", "vgasvc\xC4", "vgasvc\xE4", false},
                    AsciiTextCase{"GraveCapitalAndSmall", "\xC0", "\xE0", false},
                    AsciiTextCase{"ThornCapitalAndSmall", "\xDE", "\xFE", false},
                    AsciiTextCase{"AccentedWithAsciiAround", "VGA\xE4SVC", "vga\xE4svc", true},
                    AsciiTextCase{"HighByteAgainstItsAsciiHalf", "\xE4", "d", false},
                    AsciiTextCase{"HighByteAgainstAsciiLetter", "\xC1", "A", false}),
    CaseName());

}  // namespace
