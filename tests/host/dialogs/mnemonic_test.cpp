// Labels with mnemonics for the custom installation dialog's check boxes.
#include "dialogs/mnemonic.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LabelCase {
  const char* text;
  const char* taken;
  const char* label;
  char key;
};

class LabelWithMnemonicTest : public testing::TestWithParam<LabelCase> {};

TEST_P(LabelWithMnemonicTest, MarksTheFirstFreeKey) {
  const LabelCase& c = GetParam();
  char label[64];
  EXPECT_EQ(mscui::LabelWithMnemonic(c.text, c.taken, label, sizeof label), c.key);
  EXPECT_STREQ(label, c.label);
}

INSTANTIATE_TEST_SUITE_P(
    Labels, LabelWithMnemonicTest,
    testing::Values(
        // The program's two items, after the dialog's own keys F, C, X, H.
        LabelCase{"Display Control Panel Utility", "FCXH", "&Display Control Panel Utility", 'D'},
        LabelCase{"Windows NT Display Drivers", "FCXHD", "&Windows NT Display Drivers", 'W'},
        // A taken first letter passes the mark on; lower case gives an upper-case key.
        LabelCase{"Fonts", "FCXH", "F&onts", 'O'}, LabelCase{"display", "", "&display", 'D'},
        LabelCase{"1st copy", "", "&1st copy", '1'},
        // Spaces and punctuation are no keys.
        LabelCase{" - tools", "", " - &tools", 'T'},
        // A & of the text shows as itself.
        LabelCase{"Fonts & Tools", "FONTS", "Fonts && Too&ls", 'L'}, LabelCase{"&", "", "&&", 0},
        // No free key: the text unmarked.
        LabelCase{"abc", "ABC", "abc", 0}, LabelCase{"", "", "", 0},
        // The byte after a double-byte lead byte may be its second half.
        LabelCase{"\x83\x41x", "", "\x83\x41&x", 'X'}, LabelCase{"\x83\x41", "", "\x83\x41", 0}));

TEST(LabelWithMnemonic, LeavesTheLabelEmptyWhenItDoesNotFit) {
  char label[8];
  // "&abcdef" and its NUL need 8 bytes.
  EXPECT_EQ(mscui::LabelWithMnemonic("abcdef", "", label, sizeof label), 'A');
  EXPECT_STREQ(label, "&abcdef");
  EXPECT_EQ(mscui::LabelWithMnemonic("abcdefg", "", label, sizeof label), 0);
  EXPECT_STREQ(label, "");
  // Doubled & count too.
  EXPECT_EQ(mscui::LabelWithMnemonic("a&&&b", "", label, sizeof label), 0);
  EXPECT_STREQ(label, "");
}

TEST(LabelWithMnemonic, WritesNothingIntoNoRoom) {
  char label[1] = {'x'};
  EXPECT_EQ(mscui::LabelWithMnemonic("abc", "", label, 0), 0);
  EXPECT_EQ(label[0], 'x');
  EXPECT_EQ(mscui::LabelWithMnemonic("abc", "", label, 1), 0);
  EXPECT_EQ(label[0], '\0');
}

TEST(LabelWithMnemonic, FitsAMarkedLabelOfTheLongestItem) {
  // A list item of 255 characters, each a &: the dialog's buffer of 513.
  const std::string text(255, '&');
  char label[2 * 256 + 1];
  EXPECT_EQ(mscui::LabelWithMnemonic(text.c_str(), "", label, sizeof label), 0);
  EXPECT_EQ(std::string(label), std::string(510, '&'));
}

}  // namespace
