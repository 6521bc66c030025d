// run_uninstall_entry.exe KEY VALUE: starts the command line stored in
// HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\KEY, value VALUE
// (UninstallString or QuietUninstallString), the way the system's programs
// list does: CreateProcess with that line and no program name. Waits for it
// and ends with its exit status; 2 when the value cannot be read or started.
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    (void)std::fprintf(stderr, "usage: run_uninstall_entry KEY VALUE\n");
    return 2;
  }
  char key[512];
  (void)std::snprintf(key, sizeof key, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%s",
                argv[1]);
  char command[1024];
  DWORD size = sizeof command - 1;
  DWORD type = REG_NONE;
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS) {
    (void)std::fprintf(stderr, "no key %s\n", key);
    return 2;
  }
  const LONG read = RegQueryValueExA(handle, argv[2], nullptr, &type,
                                     reinterpret_cast<BYTE*>(command), &size);
  RegCloseKey(handle);
  if (read != ERROR_SUCCESS || type != REG_SZ) {
    (void)std::fprintf(stderr, "no value %s\n", argv[2]);
    return 2;
  }
  command[size] = '\0';
  (void)std::printf("command line: %s\n", command);
  (void)std::fflush(stdout);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    (void)std::fprintf(stderr, "CreateProcess failed: %lu\n", GetLastError());
    return 2;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 2;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  (void)std::printf("exit status: %lu\n", status);
  return static_cast<int>(status);
}
