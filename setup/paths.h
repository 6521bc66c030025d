// Trailing-backslash helpers that respect double-byte characters: a last
// character whose second byte has the backslash's code is not a backslash.
#pragma once

#include "platform/platform.h"

// Appends a backslash unless the text already ends with one; the buffer needs
// room for one more byte. An empty text becomes "\".
void AddTrailingBackslash(LPSTR path);
// Removes one trailing backslash, if there is one: C:\ becomes C:.
void RemoveTrailingBackslash(LPSTR path);
