// What the fuzz targets share: a check that stops the run with the failed
// property (libFuzzer then saves the input), the input cut into parts, and
// the read-back of a value through a buffer of each size that matters.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// What a target prints before it stops on a failed check (the doubles' call
// log, say), so a saved input comes with its story.
inline void (*g_onFailure)() = nullptr;

[[noreturn]] inline void Fail(const char* file, int line, const char* condition) {
  (void)std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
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

// A new empty file for the inputs a target hands to a reader that opens a
// path, in memory where there is such a folder (it is written once a run);
// removed when the run ends.
inline std::string TemporaryFile(const char* stem) {
  char path[128];
  std::snprintf(path, sizeof path, "%s/fuzz-%s-XXXXXX",
                access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp", stem);
  const int fd = mkstemp(path);
  if (fd < 0) Fail(__FILE__, __LINE__, "mkstemp");
  close(fd);
  static std::vector<std::string> made;
  if (made.empty())
    std::atexit([] {
      for (const std::string& file : made) unlink(file.c_str());
    });
  made.emplace_back(path);
  return path;
}

// Replaces the file's bytes with these.
inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(file != nullptr);
  FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
  FUZZ_CHECK(std::fclose(file) == 0);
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

// The number of lines of a text: its line feeds and one.
inline unsigned LineCount(std::string_view bytes) {
  return 1 + static_cast<unsigned>(std::count(bytes.begin(), bytes.end(), '\n'));
}

// A text up to its first NUL, as a C caller would pass it.
inline std::string CText(std::string_view bytes) {
  return std::string(bytes.substr(0, bytes.find('\0')));
}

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
