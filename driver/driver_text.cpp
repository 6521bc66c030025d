#include "driver/driver_text.h"

#include <cstdio>
#include <cstring>

#include "platform/format_text.h"

bool CopyField(char* target, size_t targetSize, const char* field, size_t fieldSize) {
  if (targetSize == 0) return false;
  if (strnlen(field, fieldSize) == fieldSize ||
      !Formed(FormatText(target, targetSize, "%s", field), targetSize)) {
    target[0] = '\0';
    return false;
  }
  return true;
}

bool SameAsciiText(const char* first, const char* second) {
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
  for (; *first != '\0' && *second != '\0'; ++first, ++second) {
    if (lower(static_cast<unsigned char>(*first)) != lower(static_cast<unsigned char>(*second)))
      return false;
  }
  return *first == *second;
}

// The text after the last backslash byte. A double-byte character whose
// second byte is 0x5C could only mislead it inside the file name itself,
// which then matches no answered name.
const char* FileNamePart(const char* path) {
  const char* slash = std::strrchr(path, '\\');
  return slash != nullptr ? slash + 1 : path;
}
