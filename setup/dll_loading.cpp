// Where setup.exe's DLLs come from. setup.exe runs with administrator rights
// from a folder that others may have written to (a downloads folder, a copy of
// the medium), so no DLL may be found by a search that looks there. setup.exe
// imports only the system's known DLLs, which always come from the system
// folder; the search of everything loaded later is restricted to the system
// folder before anything else happens; and the DLLs delay-loaded on their
// first call, the toolkit's and the device installer, are loaded here by
// their full paths: the toolkit's from the program's own folder, the system's
// from the system folder. The order is in docs/start-up.md.

#include "setup/dll_loading.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"
// After the platform's headers, whose types it uses.
#include <delayimp.h>

namespace {

using SetDefaultDllDirectoriesCall = BOOL(WINAPI*)(DWORD);
using SetDllDirectoryCall = BOOL(WINAPI*)(LPCSTR);

// The toolkit's DLLs on the medium, beside setup.exe. The other three import
// MSCOMSTF.dll, the home of the toolkit's state; it is loaded before them, so
// that their import finds it loaded rather than searching for it.
constexpr char kToolkitBase[] = "MSCOMSTF.dll";
constexpr const char* kToolkitDlls[] = {kToolkitBase, "MSSHLSTF.dll", "MSINSSTF.dll",
                                        "MSUILSTF.dll"};

// A kernel32 export by name, as a pointer of the given call's type.
template <typename Call>
Call Kernel32Export(const char* name) {
  FARPROC found = GetProcAddress(GetModuleHandleA("kernel32.dll"), name);
  return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(found));
}

bool IsToolkitDll(LPCSTR name) {
  for (const char* dll : kToolkitDlls)
    if (lstrcmpiA(name, dll) == 0) return true;
  return false;
}

// The folder a DLL of that name comes from, with its trailing backslash.
bool FolderOf(LPCSTR name, char* folder, UINT size) {
  if (IsToolkitDll(name)) {
    const DWORD length = GetModuleFileNameA(nullptr, folder, size);
    if (length == 0 || length >= size) return false;
    char* lastBackslash = std::strrchr(folder, '\\');
    if (lastBackslash == nullptr) return false;
    lastBackslash[1] = '\0';
    return true;
  }
  const UINT length = GetSystemDirectoryA(folder, size);
  if (length == 0 || length + 1 >= size) return false;
  if (folder[length - 1] != '\\') std::strcat(folder, "\\");
  return true;
}

// A delay-loaded DLL that cannot be loaded or lacks a call: setup cannot
// start, or cannot go on. Ended as a failed start ends, without a screen (the
// toolkit may be what is missing), with the reason for a debugger.
[[noreturn]] void EndForMissingDll(LPCSTR dll, LPCSTR call) {
  char reason[MAX_PATH + 128];
  if (call != nullptr)
    (void)std::snprintf(reason, sizeof reason, "setup: %s has no %s\n", dll, call);
  else
    (void)std::snprintf(reason, sizeof reason, "setup: %s cannot be loaded\n", dll);
  OutputDebugStringA(reason);
  ExitProcess(0);
}

HMODULE LoadByFullPath(LPCSTR name) {
  char path[MAX_PATH];
  if (!FolderOf(name, path, sizeof path) || std::strlen(path) + std::strlen(name) >= sizeof path)
    EndForMissingDll(name, nullptr);
  std::strcat(path, name);
  HMODULE module = LoadLibraryA(path);
  if (module == nullptr) EndForMissingDll(name, nullptr);
  return module;
}

// Called by the delay-load helper before it would load a DLL by its bare name.
FARPROC WINAPI LoadDelayedDll(unsigned notification, PDelayLoadInfo info) {
  if (notification != dliNotePreLoadLibrary) return nullptr;
  if (IsToolkitDll(info->szDll) && lstrcmpiA(info->szDll, kToolkitBase) != 0 &&
      GetModuleHandleA(kToolkitBase) == nullptr)
    LoadByFullPath(kToolkitBase);
  return reinterpret_cast<FARPROC>(LoadByFullPath(info->szDll));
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

void RestrictDllSearch(void) {
  const auto setDefaultDllDirectories =
      Kernel32Export<SetDefaultDllDirectoriesCall>("SetDefaultDllDirectories");
  if (setDefaultDllDirectories != nullptr &&
      setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) != FALSE)
    return;
  // Systems before it (Windows 7 and Vista without their update, XP): at least
  // the current folder leaves the search; the program's folder stays in it
  // for names loaded by others, which is why every DLL of ours and every
  // delay-loaded one is loaded here by its full path.
  const auto setDllDirectory = Kernel32Export<SetDllDirectoryCall>("SetDllDirectoryA");
  if (setDllDirectory != nullptr) setDllDirectory("");
}
