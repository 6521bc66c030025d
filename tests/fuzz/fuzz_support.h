// What the fuzz targets share: a check that stops the run with the failed
// property (libFuzzer then saves the input), the input cut into parts, and
// the read-back of a value through a buffer of each size that matters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// What a target prints before it stops on a failed check (the doubles' call
// log, say), so a saved input comes with its story.
inline void (*g_onFailure)() = nullptr;

[[noreturn]] inline void Fail(const char* file, int line, const char* condition) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
  if (g_onFailure != nullptr) g_onFailure();
  std::abort();
}

}  // namespace fuzz

#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::fuzz::Fail(__FILE__, __LINE__, #condition))

namespace fuzz {

inline std::string_view Bytes(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The lead bytes of code page 932, the double-byte code page the tests use.
inline bool IsLeadByte932(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The input cut at each form feed into at most `count` parts, the last taking
// the rest; missing parts are empty. The readers refuse control characters,
// so a form feed never needs to be part of a text they accept.
inline std::vector<std::string> Parts(std::string_view input, size_t count) {
  std::vector<std::string> parts;
  while (parts.size() + 1 < count) {
    size_t cut = input.find('\f');
    if (cut == std::string_view::npos) break;
    parts.emplace_back(input.substr(0, cut));
    input.remove_prefix(cut + 1);
  }
  parts.emplace_back(input);
  parts.resize(count);
  return parts;
}

// A text up to its first NUL, as a C caller would pass it.
inline std::string CText(std::string_view bytes) { return std::string(bytes.substr(0, bytes.find('\0'))); }

// Reads a value whose full text is `expected` through `read(buffer, size)`
// for sizes 0, 1, half, exact (no room for the NUL), exact with the NUL and
// large. Each buffer is a heap block of exactly that size, so a write past
// it is caught by AddressSanitizer. The toolkit's rule: the full length is
// returned and the value is cut to size - 1 bytes, always with its NUL.
template <typename Read>
void CheckReadBack(const std::string& expected, Read read) {
  const size_t length = expected.size();
  const size_t sizes[] = {0, 1, length / 2, length, length + 1, length + 4096};
  for (size_t size : sizes) {
    std::unique_ptr<char[]> buffer(new char[size == 0 ? 1 : size]);
    std::memset(buffer.get(), 0x55, size == 0 ? 1 : size);
    const unsigned result = read(buffer.get(), static_cast<unsigned>(size));
    FUZZ_CHECK(result == length);
    if (size == 0) {
      FUZZ_CHECK(buffer[0] == 0x55);  // nothing written
      continue;
    }
    const size_t copied = length < size ? length : size - 1;
    FUZZ_CHECK(std::memcmp(buffer.get(), expected.data(), copied) == 0);
    FUZZ_CHECK(buffer[copied] == '\0');
  }
}

}  // namespace fuzz
