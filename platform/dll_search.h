// Windows only: whether this system takes the LOAD_LIBRARY_SEARCH_* flags of
// LoadLibraryExA (Windows 8, or 7 and Vista with their 2011 loader update:
// the systems that have SetDefaultDllDirectories). Older ones refuse them.
#pragma once

#include "platform/platform.h"

// Asked afresh each time (a few times a run): a function-local static would
// bring the C++ runtime's guarded initialisation into setup.exe.
inline bool DllSearchFlagsKnown(void) {
  return GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories") != nullptr;
}
