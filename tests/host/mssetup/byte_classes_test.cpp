// The stop bits the INF reader's quick pass walks by: for each byte value at
// each place in a block, the SSE2 classifier (where there is one) and the
// byte table give the same bits, and those are the bytes the name and value
// rules stop at.
#include "mssetup/core/byte_classes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/host/table_test.h"

namespace {

using mssetup::ClassBits;
using mssetup::kNameStopByte;
using mssetup::kValueStopByte;
using mssetup::NameStopBits;
using mssetup::ValueStopBits;

constexpr size_t kBlock = 64;

struct StopByteCase {
  const char* name;
  std::string bytes;
  bool nameStop;   // ends or breaks a bare file name
  bool valueStop;  // ends a value or its line
};

std::string Range(int from, int to) {
  std::string bytes;
  for (int c = from; c <= to; ++c) bytes += static_cast<char>(c);
  return bytes;
}

class StopByteTest : public testing::TestWithParam<StopByteCase> {};

TEST_P(StopByteTest, IsFoundAtEveryPlaceOfABlock) {
  const StopByteCase& c = GetParam();
  for (char byte : c.bytes) {
    const unsigned value = static_cast<unsigned char>(byte);
    EXPECT_EQ((mssetup::ClassOf(byte) & kNameStopByte) != 0, c.nameStop) << value;
    EXPECT_EQ((mssetup::ClassOf(byte) & kValueStopByte) != 0, c.valueStop) << value;
    for (size_t at = 0; at < kBlock; ++at) {
      std::string block(kBlock, 'a');
      block[at] = byte;
      const uint64_t bit = uint64_t{1} << at;
      EXPECT_EQ(NameStopBits(block.data()), c.nameStop ? bit : 0) << value << " at " << at;
      EXPECT_EQ(ValueStopBits(block.data()), c.valueStop ? bit : 0) << value << " at " << at;
      EXPECT_EQ(ClassBits(block.data(), kNameStopByte), c.nameStop ? bit : 0) << value;
      EXPECT_EQ(ClassBits(block.data(), kValueStopByte), c.valueStop ? bit : 0) << value;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    ByteClasses, StopByteTest,
    testing::Values(
        StopByteCase{"ControlBytes", Range(0x00, 0x08) + Range(0x0A, 0x1F), true, true},
        StopByteCase{"Tab", "\t", true, true}, StopByteCase{"LineBreaks", "\r\n", true, true},
        StopByteCase{"Space", " ", false, false},
        StopByteCase{"NameBytes",
                     Range('0', '9') + Range('A', 'Z') + Range('a', 'z') + "._-!$%&'()+@[]^`{}~",
                     false, false},
        StopByteCase{"Forbidden", "*/:<>?\\|", true, false},
        StopByteCase{"Quote", "\"", true, true}, StopByteCase{"Comments", ";#", true, true},
        StopByteCase{"CommaAndEquals", ",=", true, false},
        StopByteCase{"Delete", "\x7F", true, false},
        StopByteCase{"HighBytes", Range(0x80, 0xFF), true, false}),
    CaseName());

// Blocks of every byte value, and random ones: the classifiers agree bit
// for bit, whatever the neighbours.
TEST(StopBits, ClassifiersAgreeWithTheTable) {
  std::string bytes = Range(0x00, 0xFF);
  // The same bytes on every run: a linear congruential sequence's top byte.
  uint32_t state = 1;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 24;
  };
  for (int i = 0; i < 64 * 256; ++i) bytes += static_cast<char>(next());
  // Printable runs with a few stops, as in a file's lines.
  for (int i = 0; i < 64 * 256; ++i)
    bytes += static_cast<char>(next() % 8 == 0 ? next() : 0x20 + next() % 0x5F);
  for (size_t at = 0; at + kBlock <= bytes.size(); ++at) {
    EXPECT_EQ(NameStopBits(bytes.data() + at), ClassBits(bytes.data() + at, kNameStopByte)) << at;
    EXPECT_EQ(ValueStopBits(bytes.data() + at), ClassBits(bytes.data() + at, kValueStopByte)) << at;
  }
}

}  // namespace
