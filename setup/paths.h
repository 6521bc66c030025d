// Trailing-backslash helpers that respect double-byte characters: a last
// character whose second byte has the backslash's code is not a backslash.
#pragma once

#include "platform/platform.h"

// Appends a backslash unless the text already ends with one; the buffer needs
// room for one more byte. An empty text becomes "\".
void AddTrailingBackslash(LPSTR path);
// True when the last character is a one-byte backslash. After
// AddTrailingBackslash it is false only for a text that ended in a lead byte
// alone: the backslash became that character's second byte.
bool EndsWithBackslash(LPCSTR path);
// Removes one trailing backslash, if there is one: C:\ becomes C:.
void RemoveTrailingBackslash(LPSTR path);
