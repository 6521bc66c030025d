// Where a file of the Windows directory or its fonts folder that setup
// replaced, and did not install itself, is kept until the uninstaller puts
// it back: "windows.NAME" or "fonts.NAME" in the folder kSavedFolderName of
// the Windows directory, which setup makes with the protected list
// (folder_protection.h), so only administrators can change what is kept.
// Setup and the uninstaller form the path the same way, each from the
// folders it finds on the system: the record names only the file replaced.
#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>

constexpr char kSavedFolderName[] = "wemsaved";
// At most so many files kept aside in one record.
constexpr int kMaxSavedFiles = 64;

// The folder's length without one trailing backslash.
inline size_t SavedFolderLength(const char* folder) {
  const size_t length = std::strlen(folder);
  return length > 0 && folder[length - 1] == '\\' ? length - 1 : length;
}

// Whether path is NAME directly in folder, ASCII letters in any case; the
// name, which holds no backslash byte, into *name.
inline bool IsDirectlyIn(const char* path, const char* folder, const char** name) {
  const size_t length = SavedFolderLength(folder);
  if (length == 0 || std::strlen(path) <= length + 1 || path[length] != '\\') return false;
  for (size_t at = 0; at < length; ++at) {
    char first = path[at];
    char second = folder[at];
    if (first >= 'a' && first <= 'z') first = static_cast<char>(first - 'a' + 'A');
    if (second >= 'a' && second <= 'z') second = static_cast<char>(second - 'a' + 'A');
    if (first != second) return false;
  }
  *name = path + length + 1;
  return std::strchr(*name, '\\') == nullptr;
}

// The texts one after another into buffer (size bytes, NUL included);
// false, with what fit, when they do not fit.
inline bool PutTexts(char* buffer, size_t size, std::initializer_list<const char*> parts) {
  if (size == 0) return false;
  size_t used = 0;
  buffer[0] = '\0';
  for (const char* part : parts) {
    const size_t length = std::strlen(part);
    if (used + length >= size) {
      std::memcpy(buffer + used, part, size - 1 - used);
      buffer[size - 1] = '\0';
      return false;
    }
    std::memcpy(buffer + used, part, length + 1);
    used += length;
  }
  return true;
}

// The kept copies' folder in the Windows directory; false when it does not fit.
inline bool FormSavedFolder(const char* windowsDir, char* folder, size_t size) {
  if (!PutTexts(folder, size, {windowsDir})) return false;
  folder[SavedFolderLength(folder)] = '\0';
  return PutTexts(folder + std::strlen(folder), size - std::strlen(folder), {"\\", kSavedFolderName});
}

// The kept copy of the file at destination, into saved: 1; 0 when
// destination is not a file directly in the Windows directory or its fonts
// folder; -1 when the copy's path does not fit.
inline int FormSavedCopyPath(const char* destination, const char* windowsDir, const char* fontsDir,
                             char* saved, size_t size) {
  const char* name = nullptr;
  const char* kind = nullptr;
  if (IsDirectlyIn(destination, fontsDir, &name)) {
    kind = "fonts.";
  } else if (IsDirectlyIn(destination, windowsDir, &name)) {
    kind = "windows.";
  } else {
    return 0;
  }
  if (!FormSavedFolder(windowsDir, saved, size)) return -1;
  const size_t used = std::strlen(saved);
  return PutTexts(saved + used, size - used, {"\\", kind, name}) ? 1 : -1;
}
