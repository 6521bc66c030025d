#include "tests/host/fakes/fake_kernel.h"

#include <cstring>

#include "tests/host/fakes/call_log.h"
#include "tests/host/fakes/fake_error.h"

namespace {

FakeKernelState state;
FakeResetHook resetKernel([] { state = FakeKernelState(); });

}  // namespace

FakeKernelState& Kernel() { return state; }

int RunToExit(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProcessExit& exit) {
    return static_cast<int>(exit.code);
  }
  return -1;
}

// The process id a run names its temporary files with.
DWORD WINAPI GetCurrentProcessId(void) { return kFakeProcessId; }

// A name another process holds gives a handle and ERROR_ALREADY_EXISTS, as
// Windows does; a new name is held from then on.
HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name) {
  RecordCall("CreateMutexA", {ArgPtr(attributes), ArgText(initialOwner), ArgText(name)});
  const std::string text = name != nullptr ? name : "";
  for (const std::string& held : state.mutexes) {
    if (held == text) {
      FakeSetLastError(ERROR_ALREADY_EXISTS);
      return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x3A00));
    }
  }
  state.mutexes.push_back(text);
  FakeSetLastError(ERROR_SUCCESS);
  return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x3A01));
}

// As Windows XP does: a name that does not fit is cut to the buffer size
// without a NUL, and the size is returned.
DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
  RecordCall("GetModuleFileNameA", {ArgPtr(module), ArgText(size)});
  const std::string& name = state.moduleFileName;
  if (name.size() < size) {
    std::memcpy(fileName, name.c_str(), name.size() + 1);
    return static_cast<DWORD>(name.size());
  }
  std::memcpy(fileName, name.data(), size);
  return size;
}

// Returns the length copied, or the size needed (NUL included) when the
// buffer is too small, as Windows does.
UINT WINAPI GetWindowsDirectoryA(LPSTR buffer, UINT size) {
  RecordCall("GetWindowsDirectoryA", {ArgText(size)});
  const std::string& dir = state.windowsDirectory;
  if (state.windowsDirectoryResult != 0) {
    if (size > 0) buffer[0] = '\0';
    return state.windowsDirectoryResult;
  }
  if (dir.size() + 1 > size) return static_cast<UINT>(dir.size() + 1);
  std::memcpy(buffer, dir.c_str(), dir.size() + 1);
  return static_cast<UINT>(dir.size());
}

// Unbounded, as lstrcpyA is.
LPSTR WINAPI lstrcpyA(LPSTR target, LPCSTR source) {
  return std::strcpy(target, source);  // NOLINT(clang-analyzer-security.insecureAPI.strcpy)
}
int WINAPI lstrlenA(LPCSTR text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

int WINAPI lstrcmpA(LPCSTR first, LPCSTR second) {
  const int order = std::strcmp(first ? first : "", second ? second : "");
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

void WINAPI ExitProcess(UINT exitCode) {
  RecordCall("ExitProcess", {ArgText(exitCode)});
  throw ProcessExit{exitCode};
}
