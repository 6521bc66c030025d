// What each byte is to the line readers and the name rules, looked up in one
// table: these tests run for every byte of a file of many lines.
#pragma once

#include <cstdint>
#include <initializer_list>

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
  // Any byte that ends a bare file name or is not allowed in one: control
  // bytes (tab, CR and LF among them), DEL and high bytes, the forbidden
  // " * / : < > ? \ | and the bytes that end a bare value, , ; # =.
  kNameStopByte = 256,
  // Any byte that ends a value or its line: control bytes (tab among
  // them), " ; #.
  kValueStopByte = 512,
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
  constexpr uint16_t kStops =
      kCommentByte | kQuoteByte | kCommaByte | kForbiddenNameByte | kEqualsByte;
  for (int c = 0; c < 0x100; ++c) {
    if (c >= 0x7F || (classes.of[c] & kStops) != 0) classes.of[c] |= kNameStopByte;
    if (c < 0x20 || (classes.of[c] & (kQuoteByte | kCommentByte)) != 0)
      classes.of[c] |= kValueStopByte;
  }
  return classes;
}

inline constexpr ByteClasses kByteClasses = MakeByteClasses();

inline uint16_t ClassOf(char c) { return kByteClasses.of[static_cast<unsigned char>(c)]; }

// The stops among the 64 bytes at block, a bit each (bit i for block[i]):
// the reader walks a section's lines from one stop to the next with word
// operations instead of testing every byte. With SSE2 (x86-64: the host and
// win64) 16 bytes are classified at once.
uint64_t NameStopBits(const char* block);   // kNameStopByte
uint64_t ValueStopBits(const char* block);  // kValueStopByte
// The same through the table, a byte at a time, for any target and any
// class; the SSE2 paths are tested against it.
uint64_t ClassBits(const char* block, uint16_t kind);

}  // namespace mssetup
