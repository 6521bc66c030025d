// Loading the libraries that come with the toolkit on the medium (the dialog
// library, mscuistf.dll): always by the full path of the toolkit's own folder,
// never by a search, and with their own imports looked for in the system
// folder alone. setup.exe runs elevated from a folder others may write to; a
// search could find a planted DLL first.

#include <cstring>

#include "mssetup/win32/toolkit_internal.h"
#include "platform/dll_search.h"

namespace {

// The folder of MSCOMSTF.dll, with its trailing backslash, into folder.
bool ToolkitFolder(char* folder, DWORD size) {
  HMODULE self = nullptr;
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCSTR>(&MsSetupLoadLibrary), &self))
    return false;
  const DWORD length = GetModuleFileNameA(self, folder, size);
  if (length == 0 || length >= size) return false;
  char* lastBackslash = std::strrchr(folder, '\\');
  if (lastBackslash == nullptr) return false;
  lastBackslash[1] = '\0';
  return true;
}

// A plain file name: no folder, no drive, nothing a search could widen.
bool BareFileName(LPCSTR name) { return *name != '\0' && std::strpbrk(name, "\\/:") == nullptr; }

}  // namespace

HMODULE WINAPI MsSetupLoadLibrary(LPCSTR name, DWORD flags) {
  if (name == nullptr || !BareFileName(name)) {
    SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }
  char folder[MAX_PATH];
  char path[MAX_PATH];
  if (!ToolkitFolder(folder, sizeof folder) ||
      !JoinFolderAndName(path, sizeof path, folder, name)) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  // Its imports from the system folder alone, where the system takes the
  // flag; older ones search as they always did.
  if (DllSearchFlagsKnown()) flags |= LOAD_LIBRARY_SEARCH_SYSTEM32;
  return LoadLibraryExA(path, nullptr, flags);
}
