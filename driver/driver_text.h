// Bounded texts of the driver installation: a text lands in its fixed buffer
// whole or not at all, so no cut name is ever handed on.
#pragma once

#include <cstddef>

// Formats into buffer. False, with the buffer emptied, when the result does
// not fit.
bool FormatText(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Copies a text field of a system record of fieldSize bytes. False, with the
// target emptied, when the field is not terminated within its size or does
// not fit the target.
bool CopyField(char* target, size_t targetSize, const char* field, size_t fieldSize);
