// Event classification and the trailing-backslash helpers, including
// double-byte characters whose second byte has the backslash's code.
#include <cstdio>
#include <cstring>
#include <string>

#include "setup/paths.h"
#include "tests/host/spine/spine_fixture.h"
#include "tests/host/table_test.h"
#include "toolkit/guarded.h"

namespace {

// Checks ClassifyEvent, which turns an event text into a 16-bit code by adding its first two
// characters as signed bytes, and the helpers that add, find and remove a trailing backslash. The
// table of paths first sets the code page of the fake User(), because that decides whether a byte
// 0x5C is a backslash or the second half of a character. Adding and removing then each start from
// the same text.
struct EventCase {
  const char* name;
  const char* text;
  // Unsigned 16 bits, so a negative sum wraps: two bytes of 0xFF count -1 each and give -2, which
  // is 65534. CONTINUE gives 67 + 79 = 146, CANCEL 67 + 65 = 132 and EXIT 69 + 88 = 157.
  unsigned short code;
};
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

class ClassifyEventTest : public testing::Test, public testing::WithParamInterface<EventCase> {};

TEST_P(ClassifyEventTest, SumsTheFirstTwoSignedBytes) {
  EXPECT_EQ(ClassifyEvent(GetParam().text), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Events, ClassifyEventTest,
                         testing::Values(EventCase{"Continue", "CONTINUE", EventProceed},
                                         EventCase{"ContinuesFirstTwo", "CO", EventProceed},
                                         EventCase{"Cancel", "CANCEL", EventCancel},
                                         EventCase{"CancelsFirstTwo", "CA", EventCancel},
                                         EventCase{"Exit", "EXIT", EventExit},
                                         // The same first two characters give the same code.
                                         EventCase{"SameFirstTwo", "EXTRA", EventExit},
                                         // The order of the two does not matter.
                                         EventCase{"TheTwoSwapped", "XE", EventExit},
                                         // Empty: both count 0.
                                         EventCase{"Empty", "", 0},
                                         // One character: the NUL is the second.
                                         EventCase{"OneCharacter", "E", 'E'},
                                         EventCase{"HighFirstByte",
                                                   "\x80"
                                                   "A",
                                                   65536 - 128 + 'A'},
                                         EventCase{"HighSecondByte", "C\xC3",
                                                   static_cast<unsigned short>('C' - 61)},
                                         EventCase{"BothHigh", "\xFF\xFF", 65534}),
                         CaseName());

// A high byte counts -128 to -1 and the other byte at most 127, so their sum is at most 126 and
// stays below the smallest outcome code, 132. Negative sums wrap to 65408 and above, far past the
// largest, 157.
TEST(ClassifyEvent, NoTextWithAHighByteMatchesAnOutcome) {
  for (int high = 0x80; high <= 0xFF; ++high)
    for (int other = 0; other <= 0x7F; ++other) {
      const char first[3] = {static_cast<char>(high), static_cast<char>(other), 0};
      // With other at 0 this text would be empty and its high byte would not count, so A takes
      // that place. In the text above, 0 is fine: it leaves one high byte alone.
      const char second[3] = {static_cast<char>(other ? other : 'A'), static_cast<char>(high), 0};
      for (const char* text : {first, second}) {
        const unsigned short code = ClassifyEvent(text);
        EXPECT_NE(code, EventCancel);
        EXPECT_NE(code, EventProceed);
        EXPECT_NE(code, EventExit);
      }
    }
}

struct PathCase {
  const char* name;
  unsigned codePage;
  const char* before;
  const char* added;     // after AddTrailingBackslash
  // False when the text ends in a lone lead byte: in code page 932 the backslash added after 0x83
  // becomes its second byte, so the text still has no trailing backslash.
  bool endsAfterAdding;  // EndsWithBackslash of that
  const char* removed;   // after RemoveTrailingBackslash
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class PathTest : public SpineTest, public testing::WithParamInterface<PathCase> {};

TEST_P(PathTest, FollowTheCodePagesCharacters) {
  const PathCase& c = GetParam();
  User().codePage = c.codePage;
  char buffer[64] = {};
  std::snprintf(buffer, sizeof buffer, "%s", c.before);
  AddTrailingBackslash(buffer);
  EXPECT_EQ(std::string(buffer), c.added);
  EXPECT_EQ(EndsWithBackslash(buffer), c.endsAfterAdding);

  // Removal must start from the original text and not from the result of adding, which for
  // C:\Utility would already end in a backslash.
  std::memset(buffer, 0, sizeof buffer);
  std::snprintf(buffer, sizeof buffer, "%s", c.before);
  RemoveTrailingBackslash(buffer);
  EXPECT_EQ(std::string(buffer), c.removed);
}

// 0x83 0x5C is a katakana character in code page 932; in 1252 the same bytes
// are two characters, the second a backslash. A lead byte right before the
// NUL is a character of its own: the backslash after it would become its
// second byte.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathTest,
    testing::Values(
        PathCase{"Folder", 1252, "C:\\Utility", "C:\\Utility\\", true, "C:\\Utility"},
        PathCase{"FolderWithBackslash", 1252, "C:\\Utility\\", "C:\\Utility\\", true,
                 "C:\\Utility"},
        PathCase{"DriveRoot", 1252, "C:\\", "C:\\", true, "C:"},
        PathCase{"Drive", 1252, "C:", "C:\\", true, "C:"},
        PathCase{"Empty", 1252, "", "\\", true, ""},
        PathCase{"Backslash", 1252, "\\", "\\", true, ""},
        PathCase{"TwoBackslashes", 1252, "C:\\Util\\\\", "C:\\Util\\\\", true, "C:\\Util\\"},
        PathCase{"TrailByteIsABackslashIn1252", 1252, "C:\\\x83\x5C", "C:\\\x83\x5C", true,
                 "C:\\\x83"},
        PathCase{"TrailByteBackslash", 932, "C:\\\x83\x5C", "C:\\\x83\x5C\\", true, "C:\\\x83\x5C"},
        PathCase{"TrailByteBackslashThenBackslash", 932, "C:\\\x83\x5C\\", "C:\\\x83\x5C\\", true,
                 "C:\\\x83\x5C"},
        PathCase{"OnlyADoubleByteCharacter", 932, "\x83\x5C", "\x83\x5C\\", true, "\x83\x5C"},
        PathCase{"TwoDoubleByteCharacters", 932, "C:\\\x83\x5C\x83\x5C", "C:\\\x83\x5C\x83\x5C\\",
                 true, "C:\\\x83\x5C\x83\x5C"},
        PathCase{"AsciiIn932", 932, "C:\\a\\", "C:\\a\\", true, "C:\\a"},
        PathCase{"LoneLeadByteAtTheEnd", 932, "C:\\a\x83", "C:\\a\x83\\", false, "C:\\a\x83"},
        PathCase{"OnlyALoneLeadByte", 932, "\x83", "\x83\\", false, "\x83"},
        PathCase{"LoneLeadByteAfterADoubleByteCharacter", 932, "\x83\x5C\x83", "\x83\x5C\x83\\",
                 false, "\x83\x5C\x83"}),
    CaseName());

class PathHelpers : public SpineTest {};

TEST_F(PathHelpers, AddWritesOnlyTheOneByteAfterTheNul) {
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  // Five bytes take the NUL along; without it the text would run on through the x bytes.
  // AddTrailingBackslash then puts the backslash at index 4 and a new NUL at 5, so index 6 is the
  // first that must keep its x.
  std::memcpy(buffer, "C:\\a", 5);
  AddTrailingBackslash(buffer);
  EXPECT_STREQ(buffer, "C:\\a\\");
  EXPECT_EQ(buffer[6], 'x');
}

}  // namespace
