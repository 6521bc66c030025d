// Where setup.exe's DLLs come from. setup.exe runs with administrator rights
// from a folder that others may have written to (a downloads folder, a copy of
// the medium), so no DLL may be found by a search that looks there. setup.exe
// imports only the system's known DLLs, which always come from the system
// folder; the search of everything loaded later is restricted to the system
// folder before anything else happens (here); and the DLLs delay-loaded on
// their first call, the toolkit's and the device installer, are loaded by
// their full paths (platform/delay_load.cpp). The order is in
// docs/start-up.md.

#include "setup/dll_loading.h"

#include "platform/platform.h"

namespace {

using SetDefaultDllDirectoriesCall = BOOL(WINAPI*)(DWORD);
using SetDllDirectoryCall = BOOL(WINAPI*)(LPCSTR);

// A kernel32 export by name, as a pointer of the given call's type.
template <typename Call>
Call Kernel32Export(const char* name) {
  FARPROC found = GetProcAddress(GetModuleHandleA("kernel32.dll"), name);
  return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(found));
}

}  // namespace

void RestrictDllSearch(void) {
  const auto setDefaultDllDirectories =
      Kernel32Export<SetDefaultDllDirectoriesCall>("SetDefaultDllDirectories");
  if (setDefaultDllDirectories != nullptr &&
      setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) != FALSE)
    return;
  // Systems before it (Windows 7 and Vista without their update, XP): at least
  // the current folder leaves the search; the program's folder stays in it
  // for names loaded by others, which is why every DLL of ours and every
  // delay-loaded one is loaded by its full path (platform/delay_load.cpp).
  const auto setDllDirectory = Kernel32Export<SetDllDirectoryCall>("SetDllDirectoryA");
  if (setDllDirectory != nullptr) setDllDirectory("");
}
