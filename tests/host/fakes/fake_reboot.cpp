// Doubles of the restart: the device installer's restart prompt, and the
// process token and system restart that an answered run uses.
#include "tests/host/fakes/fake_reboot.h"

#include "platform/platform.h"
#include "tests/host/fakes/call_log.h"
#include "tests/host/fakes/fake_error.h"
#include "tests/host/fakes/fake_toolkit.h"

namespace {

FakeRestartState state;
FakeResetHook resetRestart([] { state = FakeRestartState(); });

// The one token the double hands out.
int tokenObject;
void* const kToken = &tokenObject;

}  // namespace

FakeRestartState& Restart() { return state; }

INT WINAPI SetupPromptReboot(HSPFILEQ fileQueue, HWND owner, BOOL scanOnly) {
  RecordCall("SetupPromptReboot", {ArgPtr(fileQueue), WindowArg(owner), ArgText(scanOnly)});
  return state.promptResult;
}

HANDLE WINAPI GetCurrentProcess(void) {
  // The pseudo handle of the own process, as Windows gives it.
  return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
}

BOOL WINAPI OpenProcessToken(HANDLE process, DWORD access, PHANDLE token) {
  RecordCall("OpenProcessToken", {ArgPtr(process), ArgHex(access)});
  if (!state.tokenOpens) {
    FakeSetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  *token = kToken;
  ++state.openTokens;
  return TRUE;
}

BOOL WINAPI LookupPrivilegeValueA(LPCSTR system, LPCSTR name, PLUID luid) {
  RecordCall("LookupPrivilegeValueA", {ArgText(system), ArgText(name)});
  luid->LowPart = 19;  // the shutdown privilege's number on Windows
  luid->HighPart = 0;
  return TRUE;
}

BOOL WINAPI AdjustTokenPrivileges(HANDLE token, BOOL disableAll, PTOKEN_PRIVILEGES newState, DWORD,
                                  PTOKEN_PRIVILEGES, PDWORD) {
  RecordCall("AdjustTokenPrivileges",
             {token == kToken ? "token" : ArgPtr(token), ArgText(disableAll),
              ArgText(newState->PrivilegeCount), ArgText(newState->Privileges[0].Luid.LowPart),
              ArgHex(newState->Privileges[0].Attributes)});
  // Windows succeeds without the privilege, and says so in the last error.
  FakeSetLastError(state.privilegeHeld ? ERROR_SUCCESS : kErrorNotAllAssigned);
  return TRUE;
}

BOOL WINAPI CloseHandle(HANDLE handle) {
  RecordCall("CloseHandle", {handle == kToken ? "token" : ArgPtr(handle)});
  if (handle == kToken) --state.openTokens;
  return TRUE;
}

BOOL WINAPI ExitWindowsEx(UINT flags, DWORD reason) {
  RecordCall("ExitWindowsEx", {ArgHex(flags), ArgHex(reason)});
  return state.restartStarts ? TRUE : FALSE;
}
