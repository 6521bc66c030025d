// Host declaration of the system C runtime's bounded formatter, as msvcrt
// gives it: at most `count` characters are written; the NUL only when there
// is room for it; the length when the text fit, -1 when it did not.
#pragma once

#include <cstdarg>
#include <cstddef>

extern "C" int _vsnprintf(char* buffer, size_t count, const char* format, va_list arguments)
    __attribute__((format(printf, 3, 0)));
