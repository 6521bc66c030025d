#include "driver/driver_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

bool FormatText(char* buffer, size_t size, const char* format, ...) {
  if (size == 0) return false;
  va_list arguments;
  va_start(arguments, format);
  int length = std::vsnprintf(buffer, size, format, arguments);
  va_end(arguments);
  if (length < 0 || static_cast<size_t>(length) >= size) {
    buffer[0] = '\0';
    return false;
  }
  return true;
}

bool CopyField(char* target, size_t targetSize, const char* field, size_t fieldSize) {
  if (strnlen(field, fieldSize) == fieldSize) {
    if (targetSize != 0) target[0] = '\0';
    return false;
  }
  return FormatText(target, targetSize, "%s", field);
}
