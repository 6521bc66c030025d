// The system C runtime's bounded formatter as msvcrt behaves, over the host's
// own: at most `count` characters written, the NUL only when there is room,
// -1 when the text is longer than `count`. Not recorded: it is no platform
// call a test looks for.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/host/win_crt.h"

extern "C" int _vsnprintf(char* buffer, size_t count, const char* format, va_list arguments) {
  va_list measure;
  va_copy(measure, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length < 0) return -1;
  std::string text(static_cast<size_t>(length) + 1, '\0');
  (void)std::vsnprintf(&text[0], text.size(), format, arguments);
  const size_t whole = static_cast<size_t>(length);
  if (whole < count) {
    std::memcpy(buffer, text.c_str(), whole + 1);
    return length;
  }
  std::memcpy(buffer, text.data(), count);
  return whole == count ? length : -1;
}
