#include "driver/driver_text.h"

#include <cstdio>
#include <cstring>

bool CopyField(char* target, size_t targetSize, const char* field, size_t fieldSize) {
  if (targetSize == 0) return false;
  if (strnlen(field, fieldSize) == fieldSize ||
      !Formed(std::snprintf(target, targetSize, "%s", field), targetSize)) {
    target[0] = '\0';
    return false;
  }
  return true;
}
