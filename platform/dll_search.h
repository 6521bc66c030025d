// Windows only: whether this system takes the LOAD_LIBRARY_SEARCH_* flags of
// LoadLibraryExA (Windows 8, or 7 and Vista with their 2011 loader update:
// the systems that have SetDefaultDllDirectories). Older ones refuse them.
#pragma once

#include <cstring>

#include "platform/platform.h"

// Asked afresh each time (a few times a run): a function-local static would
// bring the C++ runtime's guarded initialisation into setup.exe.
inline bool DllSearchFlagsKnown(void) {
  return GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories") != nullptr;
}

// A folder (with its trailing backslash) and a file name joined into path,
// which holds size bytes; false, with nothing written, when they do not fit
// with their NUL. Plain copies: a formatted print would bring the C library's
// whole printf into each image that loads DLLs by path.
inline bool JoinFolderAndName(char* path, size_t size, const char* folder, const char* name) {
  const size_t folderLength = std::strlen(folder);
  const size_t nameLength = std::strlen(name);
  if (folderLength + nameLength >= size) return false;
  std::memcpy(path, folder, folderLength);
  std::memcpy(path + folderLength, name, nameLength + 1);
  return true;
}
