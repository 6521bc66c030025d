// What each byte is to the line readers and the name rules, looked up in one
// table: these tests run for every byte of a file of many lines.
#pragma once

#include <cstdint>

namespace mssetup {

enum ByteClass : uint16_t {
  kBlankByte = 1,           // space, tab
  kCommentByte = 2,         // ; #
  kQuoteByte = 4,           // "
  kCommaByte = 8,           // ,
  kForbiddenNameByte = 16,  // control characters and < > : " / \ | ? *
  kHighByte = 32,           // 0x80 and above: maybe the first of two bytes
  kEqualsByte = 64,         // =
  kSymbolNameByte = 128,    // ASCII letters, digits and _
};

struct ByteClasses {
  uint16_t of[256];
};

constexpr ByteClasses MakeByteClasses() {
  ByteClasses classes{};
  for (int c = 0; c < 0x20; ++c) classes.of[c] = kForbiddenNameByte;
  for (int c = 0x80; c < 0x100; ++c) classes.of[c] = kHighByte;
  for (int c = 'A'; c <= 'Z'; ++c) classes.of[c] = kSymbolNameByte;
  for (int c = 'a'; c <= 'z'; ++c) classes.of[c] = kSymbolNameByte;
  for (int c = '0'; c <= '9'; ++c) classes.of[c] = kSymbolNameByte;
  classes.of[static_cast<unsigned char>('_')] = kSymbolNameByte;
  classes.of[static_cast<unsigned char>(' ')] = kBlankByte;
  classes.of[static_cast<unsigned char>('\t')] = kBlankByte | kForbiddenNameByte;
  classes.of[static_cast<unsigned char>(';')] = kCommentByte;
  classes.of[static_cast<unsigned char>('#')] = kCommentByte;
  classes.of[static_cast<unsigned char>('"')] = kQuoteByte | kForbiddenNameByte;
  classes.of[static_cast<unsigned char>(',')] = kCommaByte;
  classes.of[static_cast<unsigned char>('=')] = kEqualsByte;
  for (char c : {'<', '>', ':', '/', '\\', '|', '?', '*'})
    classes.of[static_cast<unsigned char>(c)] = kForbiddenNameByte;
  return classes;
}

inline constexpr ByteClasses kByteClasses = MakeByteClasses();

inline uint16_t ClassOf(char c) { return kByteClasses.of[static_cast<unsigned char>(c)]; }

}  // namespace mssetup
