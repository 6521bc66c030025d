// Doubles of the kernel services the program uses: its own file name, the
// Windows directory, string helpers and the end of the process, which throws
// ProcessExit so a test can catch it and look at what happened before.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

struct ProcessExit {
  UINT code;
};

// The process id GetCurrentProcessId gives.
constexpr DWORD kFakeProcessId = 4242;

struct FakeKernelState {
  std::string moduleFileName = "D:\\SETUP\\setup.exe";
  std::string windowsDirectory = "C:\\WINNT";
  UINT windowsDirectoryResult = 0;   // 0: the length the text needs, as Windows reports it
  std::vector<std::string> mutexes;  // named mutexes another process holds
};

FakeKernelState& Kernel();

// Runs body; the exit code when it ended the process, -1 when it returned.
int RunToExit(const std::function<void()>& body);
