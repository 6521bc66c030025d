// Formatting into a fixed buffer with the system's own formatter.
//
// The images call the formatter of the system's C runtime (msvcrt's
// _vsnprintf) instead of snprintf, which mingw-w64 answers with a printf of
// its own linked into each image. _vsnprintf differs where it matters: a text
// that does not fit is left without its NUL and reported as -1, and one of
// exactly the buffer's size is not terminated at all. FormatText makes that
// into one rule: the buffer always ends with a NUL, and the result says
// whether the whole text is in it.
#pragma once

#include <cstdarg>
#include <cstddef>

#ifdef _WIN32
#include <cstdio>
// What the system's formatter understands, checked as such.
#define SETUP_FORMAT_CHECK __attribute__((format(ms_printf, 3, 4)))
#else
#include "platform/host/win_crt.h"
#define SETUP_FORMAT_CHECK __attribute__((format(printf, 3, 4)))
#endif

// Formats into buffer, of size bytes. Returns the length of the text when
// all of it fits with its NUL; -1 when it does not fit or cannot be formed,
// the buffer then holding what fit, NUL-terminated (nothing is written when
// size is 0). So, as with snprintf, a result below 0 or not below size says
// that the text was cut.
inline int FormatText(char* buffer, size_t size, const char* format, ...) SETUP_FORMAT_CHECK;

// NOLINTNEXTLINE(cert-dcl50-cpp): variadic for the compiler's check of each format
inline int FormatText(char* buffer, size_t size, const char* format, ...) {
  if (size == 0) return -1;
  va_list arguments;
  va_start(arguments, format);
  const int length = _vsnprintf(buffer, size, format, arguments);
  va_end(arguments);
  if (length < 0 || static_cast<size_t>(length) >= size) {
    buffer[size - 1] = '\0';
    return -1;
  }
  return length;
}

#undef SETUP_FORMAT_CHECK
