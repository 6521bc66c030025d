// Starts a program with the device installer's completion loaded into it:
//   launch.exe COMPLETION_DLL PROGRAM [ARGUMENTS...]
// The program is created suspended, the completion is loaded into it by a
// thread of its own (LoadLibraryW in the new process), and only then does
// the program's own thread run. The program's exit status is this one's.
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

// The command line after the first two arguments, as it was given.
const wchar_t* ProgramCommandLine() {
  const wchar_t* line = GetCommandLineW();
  for (int skip = 0; skip < 2; ++skip) {
    bool quoted = false;
    while (*line == L' ' || *line == L'\t') ++line;
    for (; *line != L'\0' && (quoted || (*line != L' ' && *line != L'\t')); ++line)
      if (*line == L'"') quoted = !quoted;
  }
  while (*line == L' ' || *line == L'\t') ++line;
  return line;
}

int Fail(const wchar_t* what) {
  fwprintf(stderr, L"launch: %ls failed, error %lu\n", what, GetLastError());
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    fwprintf(stderr, L"usage: launch COMPLETION_DLL PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  wchar_t completion[MAX_PATH];
  if (GetFullPathNameW(argv[1], MAX_PATH, completion, nullptr) == 0) return Fail(L"the DLL's path");
  std::wstring commandLine = ProgramCommandLine();

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                      nullptr, &startup, &process))
    return Fail(L"CreateProcess");

  // The DLL's path in the new process, and LoadLibraryW there: kernel32 is
  // at the same address in every process of a session.
  size_t bytes = (wcslen(completion) + 1) * sizeof(wchar_t);
  void* remotePath =
      VirtualAllocEx(process.hProcess, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  auto* loadLibrary = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW")));
  HANDLE loader = nullptr;
  if (remotePath == nullptr ||
      !WriteProcessMemory(process.hProcess, remotePath, completion, bytes, nullptr) ||
      (loader = CreateRemoteThread(process.hProcess, nullptr, 0, loadLibrary, remotePath, 0,
                                   nullptr)) == nullptr) {
    TerminateProcess(process.hProcess, 2);
    return Fail(L"loading the completion");
  }
  WaitForSingleObject(loader, INFINITE);
  DWORD loaded = 0;
  GetExitCodeThread(loader, &loaded);
  CloseHandle(loader);
  if (loaded == 0) {
    TerminateProcess(process.hProcess, 2);
    fwprintf(stderr, L"launch: the completion %ls did not load\n", completion);
    return 2;
  }

  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}
