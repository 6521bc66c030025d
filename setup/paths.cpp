// Trailing-backslash helpers. The text is walked with the code page's
// next-character rule, so the second byte of a double-byte character is never
// taken for a backslash.
#include "setup/paths.h"

namespace {

// The start of the last character, or null for an empty text; *end receives
// the terminating NUL. CharNextA never steps past the NUL: a lead byte right
// before it is a character of one byte.
LPSTR LastCharacter(LPSTR path, LPSTR* end) {
  LPSTR last = nullptr;
  LPSTR current = path;
  while (*current != '\0') {
    last = current;
    current = CharNextA(current);
  }
  *end = current;
  return last;
}

// The backslash's code never starts a double-byte character, so a character
// that starts with it is the backslash itself.
bool IsBackslash(LPCSTR character) { return character != nullptr && character[0] == '\\'; }

}  // namespace

void AddTrailingBackslash(LPSTR path) {
  LPSTR end = nullptr;
  LPSTR last = LastCharacter(path, &end);
  if (IsBackslash(last)) return;
  end[0] = '\\';
  end[1] = '\0';
}

bool EndsWithBackslash(LPCSTR path) {
  LPSTR end = nullptr;
  return IsBackslash(LastCharacter(const_cast<LPSTR>(path), &end));
}

void RemoveTrailingBackslash(LPSTR path) {
  LPSTR end = nullptr;
  LPSTR last = LastCharacter(path, &end);
  if (IsBackslash(last)) last[0] = '\0';
}
