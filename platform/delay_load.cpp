// The delay-load hooks of the images that delay-load DLLs (setup.exe, and the
// toolkit's install engine for the system DLLs only its copy and its links
// use). The delay-load helper would load a DLL by its bare name, through the
// process's search; these hooks load the toolkit's own DLLs by their full
// paths in the folder of the image that asks for them, and every other DLL
// from the system folder alone. A DLL or a call that is missing ends the process, with
// the reason for a debugger, instead of the helper's exception. See
// docs/start-up.md.

#include <cstring>

#include "platform/dll_search.h"
#include "platform/platform.h"
// After the platform's headers, whose types it uses.
#include <delayimp.h>

extern "C" IMAGE_DOS_HEADER __ImageBase;  // the image these hooks are linked into

namespace {

// The toolkit's DLLs on the medium. The other three import MSCOMSTF.dll, the
// home of the toolkit's state; it is loaded before them, so that their import
// finds it loaded rather than searching for it.
constexpr char kToolkitBase[] = "MSCOMSTF.dll";
constexpr const char* kToolkitDlls[] = {kToolkitBase, "MSSHLSTF.dll", "MSINSSTF.dll",
                                        "MSUILSTF.dll"};

bool IsToolkitDll(LPCSTR name) {
  for (const char* dll : kToolkitDlls)
    if (lstrcmpiA(name, dll) == 0) return true;
  return false;
}

// The folder a DLL of that name comes from, with its trailing backslash.
bool FolderOf(LPCSTR name, char* folder, UINT size) {
  if (IsToolkitDll(name)) {
    const DWORD length = GetModuleFileNameA(reinterpret_cast<HMODULE>(&__ImageBase), folder, size);
    if (length == 0 || length >= size) return false;
    char* lastBackslash = std::strrchr(folder, '\\');
    if (lastBackslash == nullptr) return false;
    lastBackslash[1] = '\0';
    return true;
  }
  const UINT length = GetSystemDirectoryA(folder, size);
  if (length == 0 || length + 1 >= size) return false;
  if (folder[length - 1] != '\\') {
    folder[length] = '\\';
    folder[length + 1] = '\0';
  }
  return true;
}

// Appends text to the NUL-terminated text in out (size bytes), cutting what
// does not fit.
void Append(char* out, size_t size, const char* text) {
  size_t used = std::strlen(out);
  while (*text != '\0' && used + 1 < size) out[used++] = *text++;
  out[used] = '\0';
}

// Setup cannot start, or cannot go on. Ended as a failed start ends, without
// a screen (the toolkit may be what is missing).
[[noreturn]] void EndForMissingDll(LPCSTR dll, LPCSTR call) {
  char reason[MAX_PATH + 128] = "setup: ";
  Append(reason, sizeof reason, dll);
  Append(reason, sizeof reason, call != nullptr ? " has no " : " cannot be loaded");
  if (call != nullptr) Append(reason, sizeof reason, call);
  Append(reason, sizeof reason, "\n");
  OutputDebugStringA(reason);
  ExitProcess(0);
}

HMODULE LoadByFullPath(LPCSTR name) {
  char folder[MAX_PATH];
  char path[MAX_PATH];
  if (!FolderOf(name, folder, sizeof folder) || !JoinFolderAndName(path, sizeof path, folder, name))
    EndForMissingDll(name, nullptr);
  HMODULE module = LoadLibraryA(path);
  if (module == nullptr) EndForMissingDll(name, nullptr);
  return module;
}

// A system DLL by its name, looked for in the system folder alone: a
// side-by-side assembly that the program's manifest asks for (the common
// controls 6) still comes first, as for any load by name. Systems without the
// search flags get the system folder's file by its full path.
HMODULE LoadSystemDll(LPCSTR name) {
  if (!DllSearchFlagsKnown()) return LoadByFullPath(name);
  HMODULE module = LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) EndForMissingDll(name, nullptr);
  return module;
}

// Called by the delay-load helper before it would load a DLL by its bare name.
FARPROC WINAPI LoadDelayedDll(unsigned notification, PDelayLoadInfo info) {
  if (notification != dliNotePreLoadLibrary) return nullptr;
  if (IsToolkitDll(info->szDll) && lstrcmpiA(info->szDll, kToolkitBase) != 0 &&
      GetModuleHandleA(kToolkitBase) == nullptr)
    LoadByFullPath(kToolkitBase);
  HMODULE module =
      IsToolkitDll(info->szDll) ? LoadByFullPath(info->szDll) : LoadSystemDll(info->szDll);
  return reinterpret_cast<FARPROC>(module);
}

// Called by the delay-load helper when a DLL or one of its calls is missing;
// it never returns to the helper, which would raise an exception.
FARPROC WINAPI FailDelayedDll(unsigned notification, PDelayLoadInfo info) {
  LPCSTR call = nullptr;
  if (notification == dliFailGetProc)
    call = info->dlp.fImportByName ? info->dlp.szProcName : "call by ordinal";
  EndForMissingDll(info->szDll, call);
}

}  // namespace

// The delay-load helper's hooks, by the names it looks for.
extern "C" {
PfnDliHook __pfnDliNotifyHook2 = LoadDelayedDll;
PfnDliHook __pfnDliFailureHook2 = FailDelayedDll;
}
