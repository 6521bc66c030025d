// FormatText, the program's bounded format over the system's formatter (here
// the double of msvcrt's _vsnprintf): the whole text with its length, or a
// cut text that still ends with a NUL and -1, never a byte past the buffer.
#include "platform/format_text.h"

#include <cstring>
#include <string>

#include "tests/host/table_test.h"

namespace {

struct FormatCase {
  const char* name;
  size_t size;       // the buffer's size given to FormatText
  const char* text;  // formatted as "%s%d" with the number
  int number;
  int result;
  const char* buffer;  // what the buffer holds after the call
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class FormatTextTest : public testing::Test, public testing::WithParamInterface<FormatCase> {};

TEST_P(FormatTextTest, EndsWithANulAndSaysWhetherAllFit) {
  const FormatCase& c = GetParam();
  char area[32];
  std::memset(area, '#', sizeof area);
  EXPECT_EQ(FormatText(area, c.size, "%s%d", c.text, c.number), c.result);
  if (c.size > 0) {
    EXPECT_STREQ(area, c.buffer);
  }
  for (size_t i = c.size; i < sizeof area; ++i) {
    ASSERT_EQ(area[i], '#') << "written past the buffer at " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FormatTextTest,
    testing::Values(FormatCase{"RoomToSpare", 16, "item", 12, 6, "item12"},
                    FormatCase{"TextAndNulExactly", 7, "item", 12, 6, "item12"},
                    FormatCase{"TextExactlyTheSize", 6, "item", 12, -1, "item1"},
                    FormatCase{"LongerThanTheSize", 4, "item", 12, -1, "ite"},
                    FormatCase{"OnlyRoomForTheNul", 1, "item", 12, -1, ""},
                    FormatCase{"NoRoomAtAll", 0, "item", 12, -1, ""},
                    FormatCase{"EmptyTextWithRoom", 2, "", 0, 1, "0"},
                    FormatCase{"NegativeNumber", 8, "", -42, 3, "-42"}),
    CaseName());

}  // namespace
