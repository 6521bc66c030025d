// Reading the install record's text and the run note's (record_format.h):
// runs of its bytes, its key=value lines with their sections, a file line's
// path. Both are written by setup alone, under HKEY_LOCAL_MACHINE.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>

// A run of bytes of a record.
struct Span {
  const char* at;
  size_t length;
};

inline bool IsText(Span span, const char* text) {
  return span.length == std::strlen(text) && std::memcmp(span.at, text, span.length) == 0;
}

// The same path, without regard to the case of ASCII letters.
inline bool SamePath(Span span, const char* path) {
  if (span.length != std::strlen(path)) return false;
  for (size_t at = 0; at < span.length; ++at) {
    char first = span.at[at];
    char second = path[at];
    if (first >= 'a' && first <= 'z') first = static_cast<char>(first - 'a' + 'A');
    if (second >= 'a' && second <= 'z') second = static_cast<char>(second - 'a' + 'A');
    if (first != second) return false;
  }
  return true;
}

// Each key=value line of a record's text, with its section.
template <typename Visit>
void ForEachRecordLine(const char* bytes, size_t size, Visit visit) {
  Span section = {"", 0};
  for (size_t start = 0; start < size;) {
    size_t end = start;
    while (end < size && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    const Span line = {bytes + start, end - start};
    start = end + 1;
    if (line.length >= 2 && line.at[0] == '[' && line.at[line.length - 1] == ']') {
      section = {line.at + 1, line.length - 2};
      continue;
    }
    const char* equals = static_cast<const char*>(std::memchr(line.at, '=', line.length));
    if (equals == nullptr) continue;
    const Span name = {line.at, static_cast<size_t>(equals - line.at)};
    visit(section, name, Span{equals + 1, line.length - name.length - 1});
  }
}

// A file line's path: what comes before its identity.
inline Span FilePathOf(Span value) {
  const char* bar = static_cast<const char*>(std::memchr(value.at, '|', value.length));
  return {value.at, bar != nullptr ? static_cast<size_t>(bar - value.at) : value.length};
}

// A run as text into path; false when it does not fit.
template <size_t Size>
bool CopySpan(Span span, char (&path)[Size]) {
  if (span.length >= Size) return false;
  std::memcpy(path, span.at, span.length);
  path[span.length] = '\0';
  return true;
}
