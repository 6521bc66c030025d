// Times one program from its launch to its first visible top-level window of
// a given class, then ends it. The same launcher times setup.exe (its first
// dialog) and the baseline program (its one window), so both figures cover
// the same span: CreateProcess to the window a person would see first.
//
// Usage: first_window.exe CLASS TIMEOUT_MS COMMAND-LINE...
// Prints the milliseconds on standard output; exit status 0 when the window
// came, 1 when it did not come within the timeout, 2 on a usage error.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

struct Search {
  DWORD process;
  const char* className;
  bool found;
};

BOOL CALLBACK CheckWindow(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<Search*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->process || !IsWindowVisible(window)) return TRUE;
  char name[64];
  if (GetClassNameA(window, name, sizeof name) == 0) return TRUE;
  if (lstrcmpiA(name, search->className) != 0) return TRUE;
  search->found = true;
  return FALSE;
}

// The command line after the first N arguments, as the shell gave it.
const char* CommandLineAfter(const char* line, int skip) {
  for (int i = 0; i < skip; ++i) {
    while (*line == ' ' || *line == '\t') ++line;
    bool quoted = false;
    while (*line != '\0' && (quoted || (*line != ' ' && *line != '\t'))) {
      if (*line == '"') quoted = !quoted;
      ++line;
    }
  }
  while (*line == ' ' || *line == '\t') ++line;
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    (void)std::fputs("usage: first_window CLASS TIMEOUT_MS COMMAND-LINE...\n", stderr);
    return 2;
  }
  const char* className = argv[1];
  const DWORD timeout = static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10));
  char command[4096];
  lstrcpynA(command, CommandLineAfter(GetCommandLineA(), 3), sizeof command);

  // The launcher's own window-system start (its first look at the windows)
  // happens here, before the clock, not beside the program it times.
  Search search = {0, className, false};
  EnumWindows(CheckWindow, reinterpret_cast<LPARAM>(&search));
  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  QueryPerformanceCounter(&start);
  if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    (void)std::fprintf(stderr, "first_window: cannot start %s (%lu)\n", command, GetLastError());
    return 2;
  }
  search.process = process.dwProcessId;
  double elapsed = 0;
  for (;;) {
    EnumWindows(CheckWindow, reinterpret_cast<LPARAM>(&search));
    QueryPerformanceCounter(&now);
    elapsed = static_cast<double>(now.QuadPart - start.QuadPart) * 1000.0 /
              static_cast<double>(frequency.QuadPart);
    if (search.found || elapsed > timeout) break;
    if (WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0) break;  // ended early
  }
  TerminateProcess(process.hProcess, 0);
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (!search.found) {
    (void)std::fprintf(stderr, "first_window: no visible %s window after %.0f ms\n", className,
                       elapsed);
    return 1;
  }
  std::printf("%.1f\n", elapsed);
  return 0;
}
