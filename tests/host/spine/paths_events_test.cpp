// Event classification and the trailing-backslash helpers, including
// double-byte characters whose second byte has the backslash's code.
#include <cstdio>
#include <cstring>
#include <string>

#include "setup/paths.h"
#include "tests/host/spine/spine_fixture.h"
#include "toolkit/guarded.h"

namespace {

struct EventCase {
  const char* text;
  unsigned short code;
};

TEST(ClassifyEvent, SumsTheFirstTwoSignedBytes) {
  const EventCase cases[] = {
      {"CONTINUE", EventProceed},
      {"CO", EventProceed},
      {"CANCEL", EventCancel},
      {"CA", EventCancel},
      {"EXIT", EventExit},
      {"EXTRA", EventExit},  // same first two characters, same code
      {"XE", EventExit},     // the order of the two does not matter
      {"", 0},               // empty: both count 0
      {"E", 'E'},            // one character: the NUL is the second
      {"\x80"
       "A",
       65536 - 128 + 'A'},
      {"C\xC3", static_cast<unsigned short>('C' - 61)},
      {"\xFF\xFF", 65534},
  };
  for (const EventCase& c : cases) EXPECT_EQ(ClassifyEvent(c.text), c.code) << '"' << c.text << '"';
}

TEST(ClassifyEvent, NoTextWithAHighByteMatchesAnOutcome) {
  for (int high = 0x80; high <= 0xFF; ++high) {
    for (int other = 0; other <= 0x7F; ++other) {
      const char first[3] = {static_cast<char>(high), static_cast<char>(other), 0};
      const char second[3] = {static_cast<char>(other ? other : 'A'), static_cast<char>(high), 0};
      for (const char* text : {first, second}) {
        const unsigned short code = ClassifyEvent(text);
        EXPECT_NE(code, EventCancel);
        EXPECT_NE(code, EventProceed);
        EXPECT_NE(code, EventExit);
      }
    }
  }
}

struct PathCase {
  unsigned codePage;
  const char* before;
  const char* added;    // after AddTrailingBackslash
  const char* removed;  // after RemoveTrailingBackslash
};

// 0x83 0x5C is a katakana character in code page 932; in 1252 the same bytes
// are two characters, the second a backslash.
const PathCase kPathCases[] = {
    {1252, "C:\\Utility", "C:\\Utility\\", "C:\\Utility"},
    {1252, "C:\\Utility\\", "C:\\Utility\\", "C:\\Utility"},
    {1252, "C:\\", "C:\\", "C:"},
    {1252, "C:", "C:\\", "C:"},
    {1252, "", "\\", ""},
    {1252, "\\", "\\", ""},
    {1252, "C:\\Util\\\\", "C:\\Util\\\\", "C:\\Util\\"},
    {1252, "C:\\\x83\x5C", "C:\\\x83\x5C", "C:\\\x83"},
    {932, "C:\\\x83\x5C", "C:\\\x83\x5C\\", "C:\\\x83\x5C"},
    {932, "C:\\\x83\x5C\\", "C:\\\x83\x5C\\", "C:\\\x83\x5C"},
    {932, "\x83\x5C", "\x83\x5C\\", "\x83\x5C"},
    {932, "C:\\\x83\x5C\x83\x5C", "C:\\\x83\x5C\x83\x5C\\", "C:\\\x83\x5C\x83\x5C"},
    {932, "C:\\a\\", "C:\\a\\", "C:\\a"},
    {932, "C:\\a\x83", "C:\\a\x83\\", "C:\\a\x83"},  // a lone lead byte at the end
};

class PathHelpers : public SpineTest {};

TEST_F(PathHelpers, FollowTheCodePagesCharacters) {
  for (const PathCase& c : kPathCases) {
    User().codePage = c.codePage;
    char buffer[64] = {};
    (void)std::snprintf(buffer, sizeof buffer, "%s", c.before);
    AddTrailingBackslash(buffer);
    EXPECT_EQ(std::string(buffer), c.added) << c.codePage << " add " << c.before;

    std::memset(buffer, 0, sizeof buffer);
    (void)std::snprintf(buffer, sizeof buffer, "%s", c.before);
    RemoveTrailingBackslash(buffer);
    EXPECT_EQ(std::string(buffer), c.removed) << c.codePage << " remove " << c.before;
  }
}

TEST_F(PathHelpers, AddWritesOnlyTheOneByteAfterTheNul) {
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  std::memcpy(buffer, "C:\\a", 5);
  AddTrailingBackslash(buffer);
  EXPECT_STREQ(buffer, "C:\\a\\");
  EXPECT_EQ(buffer[6], 'x');
}

}  // namespace
