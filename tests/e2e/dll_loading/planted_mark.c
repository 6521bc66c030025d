/* Loaded by mistake, this DLL writes an empty file named after itself into
   C:\planted-marks\ (made by run.sh) and then refuses to load. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  char path[MAX_PATH + 32] = "C:\\planted-marks\\";
  char own[MAX_PATH];
  DWORD length = GetModuleFileNameA(self, own, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) lstrcpyA(own, "unknown");
  const char* name = own;
  for (const char* at = own; *at != '\0'; ++at)
    if (*at == '\\' || *at == '/') name = at + 1;
  lstrcatA(path, name);
  HANDLE mark = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (mark != INVALID_HANDLE_VALUE) CloseHandle(mark);
  return FALSE;
}
