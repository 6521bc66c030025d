// Bounded texts of the driver installation: a text lands in its fixed buffer
// whole or is not used at all, so no cut name is ever handed on.
#pragma once

#include <cstddef>

// Whether a format of `length` characters, as snprintf reports it, fit a
// buffer of `size` bytes.
inline bool Formed(int length, size_t size) {
  return length >= 0 && static_cast<size_t>(length) < size;
}

// Copies a text field of a system record of fieldSize bytes. False, with the
// target emptied, when the field is not terminated within its size or does
// not fit the target.
bool CopyField(char* target, size_t targetSize, const char* field, size_t fieldSize);

// Two texts equal but for the case of ASCII letters.
bool SameAsciiText(const char* first, const char* second);

// The file name at the end of a path (after its last backslash).
const char* FileNamePart(const char* path);
