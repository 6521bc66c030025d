// Symbols and lists: the read rule (full length back, cut with a NUL), the
// bounds of list indexes and the list's 16-bit length; files opened one
// after another, and which of them stay held.
#include "mssetup/core/symbol_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "mssetup/core/setupnt_ini.h"
#include "tests/host/mssetup/core_fixture.h"
#include "tests/host/table_test.h"

namespace {

using namespace mssetup;

class Symbols : public CoreTest {};

struct ReadCase {
  size_t valueLength;
  unsigned size;
  size_t copied;  // bytes before the NUL; npos: nothing written
};

TEST_F(Symbols, ReadReportsFullLengthAndCutsWithNul) {
  const size_t kNothing = std::string::npos;
  const std::vector<ReadCase> cases = {
      {254, 255, 254},                                            // fits with its NUL
      {255, 255, 254},                                            // one too long: cut, length tells
      {300, 255, 254}, {0, 255, 0}, {5, 1, 0}, {5, 0, kNothing},  // size 0 writes nothing
  };
  for (const ReadCase& c : cases) {
    std::string value(c.valueLength, 'x');
    ASSERT_TRUE(SetSymbolValue("APP_TITLE", value.c_str()));
    std::vector<char> buffer(400, '#');
    unsigned length = GetSymbolValue("APP_TITLE", buffer.data(), c.size);
    EXPECT_EQ(length, c.valueLength) << c.valueLength << " in " << c.size;
    if (c.copied == kNothing) {
      EXPECT_EQ(buffer[0], '#');
    } else {
      EXPECT_EQ(std::string(buffer.data()), value.substr(0, c.copied));
    }
    EXPECT_EQ(buffer[c.size], '#') << "wrote past the buffer";
    // The caller's overflow test: length not below size.
    EXPECT_EQ(length >= c.size, c.valueLength + 1 > c.size);
  }
}

TEST_F(Symbols, NamesIgnoreCaseAndUndefinedReadsEmpty) {
  ASSERT_TRUE(SetSymbolValue("EditTextOut", "C:\\App"));
  char buffer[16] = "garbage";
  EXPECT_EQ(GetSymbolValue("EDITTEXTOUT", buffer, sizeof buffer), 6u);
  EXPECT_STREQ(buffer, "C:\\App");
  EXPECT_EQ(GetSymbolValue("NotThere", buffer, sizeof buffer), 0u);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(GetSymbolValue(nullptr, buffer, sizeof buffer), 0u);
  // Without a buffer only the length comes back.
  EXPECT_EQ(GetSymbolValue("EditTextOut", nullptr, 16), 6u);
  EXPECT_EQ(GetListItem("NoList", 1, nullptr, 16), 0u);
  EXPECT_EQ(GetSymbolValue("", buffer, sizeof buffer), 0u);
  // A later value replaces the earlier one under any spelling.
  ASSERT_TRUE(SetSymbolValue("edittextout", ""));
  EXPECT_EQ(GetSymbolValue("EditTextOut", buffer, sizeof buffer), 0u);
  EXPECT_FALSE(SetSymbolValue("", "x"));
  EXPECT_FALSE(SetSymbolValue(nullptr, "x"));
  EXPECT_FALSE(SetSymbolValue("A", nullptr));
  // Lists are a name space of their own.
  ASSERT_TRUE(AddListItem("EditTextOut", "item"));
  EXPECT_EQ(GetSymbolValue("EditTextOut", buffer, sizeof buffer), 0u);
}

TEST_F(Symbols, ListItemsCountFromOneWithinTheirLength) {
  ASSERT_TRUE(AddListItem("CheckItemsState", "ON"));
  ASSERT_TRUE(AddListItem("checkitemsstate", "OFF"));
  EXPECT_EQ(GetListLength("CHECKITEMSSTATE"), 2);
  EXPECT_EQ(GetListLength("Unknown"), 0);
  EXPECT_EQ(GetListLength(nullptr), 0);

  char buffer[8];
  EXPECT_EQ(GetListItem("CheckItemsState", 1, buffer, sizeof buffer), 2u);
  EXPECT_STREQ(buffer, "ON");
  EXPECT_EQ(GetListItem("CheckItemsState", 2, buffer, sizeof buffer), 3u);
  EXPECT_STREQ(buffer, "OFF");
  for (unsigned outside : {0u, 3u, 65535u}) {
    std::strcpy(buffer, "stale");
    EXPECT_EQ(GetListItem("CheckItemsState", outside, buffer, sizeof buffer), 0u) << outside;
    EXPECT_STREQ(buffer, "") << outside;
  }
  // An item reads by the same rule as a symbol.
  ASSERT_TRUE(AddListItem("CheckItemsState", "LONGER-THAN-8"));
  EXPECT_EQ(GetListItem("CheckItemsState", 3, buffer, sizeof buffer), 13u);
  EXPECT_STREQ(buffer, "LONGER-");

  EXPECT_TRUE(ReplaceListItem("CheckItemsState", 2, "ON"));
  EXPECT_FALSE(ReplaceListItem("CheckItemsState", 0, "ON"));
  EXPECT_FALSE(ReplaceListItem("CheckItemsState", 4, "ON"));
  EXPECT_FALSE(ReplaceListItem("Unknown", 1, "ON"));
  EXPECT_FALSE(ReplaceListItem("CheckItemsState", 1, nullptr));
  EXPECT_EQ(GetListItem("CheckItemsState", 2, buffer, sizeof buffer), 2u);
  EXPECT_STREQ(buffer, "ON");
  EXPECT_EQ(GetListLength("CheckItemsState"), 3);
  EXPECT_FALSE(AddListItem("", "x"));
  EXPECT_FALSE(AddListItem("L", nullptr));
}

TEST_F(Symbols, ListRefusesAppendsPastItsSixteenBitLength) {
  for (unsigned i = 0; i < kMaxListItems; ++i) ASSERT_TRUE(AddListItem("Big", "i"));
  EXPECT_EQ(GetListLength("Big"), 65535);
  EXPECT_FALSE(AddListItem("Big", "one too many"));
  EXPECT_EQ(GetListLength("Big"), 65535);
  char buffer[4];
  EXPECT_EQ(GetListItem("Big", 65535, buffer, sizeof buffer), 1u);
}

// Two files opened one after the other: what reads from where, and whether
// the earlier one is still held (it must be while a name is read from it).
struct LaterFileCase {
  const char* name;
  const char* earlier;
  const char* later;
  bool earlierHeld;
  std::vector<std::pair<const char*, const char*>> reads;  // name, value
};

void PrintTo(const LaterFileCase& c, std::ostream* os) { *os << c.name; }

class LaterFileTest : public CoreTest, public testing::WithParamInterface<LaterFileCase> {};

std::shared_ptr<const InfContent> Parsed(const char* text) {
  auto content = std::make_shared<InfContent>();
  ParseError error;
  EXPECT_TRUE(ParseInf(text, content.get(), &error)) << error.message;
  return content;
}

TEST_P(LaterFileTest, HidesTheEarlierNamesAndLetsGoOfAFileItHidesWhole) {
  const LaterFileCase& c = GetParam();
  std::weak_ptr<const InfContent> earlier;
  {
    auto first = Parsed(c.earlier);
    earlier = first;
    AddFileSymbols(first);
  }
  AddFileSymbols(Parsed(c.later));
  EXPECT_EQ(!earlier.expired(), c.earlierHeld);
  for (const auto& [name, value] : c.reads) EXPECT_EQ(SymbolValue(name), value) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Symbols, LaterFileTest,
    testing::Values(
        LaterFileCase{"SameFileAgain",
                      "[Symbols]\nA = 1\nB = 2\n",
                      "[Symbols]\nA = 1\nB = 2\n",
                      false,
                      {{"A", "1"}, {"B", "2"}}},
        LaterFileCase{"EveryNameAgainInAnotherCase",
                      "[Symbols]\nA = 1\nB = 2\n",
                      "[Symbols]\nb = 4\nC = 5\na = 3\n",
                      false,
                      {{"A", "3"}, {"B", "4"}, {"C", "5"}}},
        LaterFileCase{"SameSizeOtherText",
                      "[Symbols]\nA = 1\nB = 2\n",
                      "[Symbols]\nA = 1\nC = 2\n",
                      true,
                      {{"A", "1"}, {"B", "2"}, {"C", "2"}}},
        LaterFileCase{"EarlierKeepsANameOfItsOwn",
                      "[Symbols]\nA = 1\nB = 2\n",
                      "[Symbols]\nA = 3\n",
                      true,
                      {{"A", "3"}, {"B", "2"}}},
        LaterFileCase{"LaterHasNoSymbols",
                      "[Symbols]\nA = 1\n",
                      "[Symbols]\n[app]\nx.dll\n",
                      true,
                      {{"A", "1"}}},
        LaterFileCase{"EarlierHasNoSymbols",
                      "[Symbols]\n",
                      "[Symbols]\nA = 1\n",
                      false,
                      {{"A", "1"}}}),
    CaseName());

}  // namespace
