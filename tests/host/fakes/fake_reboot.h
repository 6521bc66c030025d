// Doubles of the restart prompt and of the restart an answered run starts.
#pragma once

#include "platform/platform.h"

// ERROR_NOT_ALL_ASSIGNED: a privilege the token does not hold.
constexpr DWORD kErrorNotAllAssigned = 1300;

struct FakeRestartState {
  INT promptResult = 0;       // what SetupPromptReboot returns
  bool tokenOpens = true;     // OpenProcessToken succeeds
  bool privilegeHeld = true;  // the token holds the shutdown privilege
  bool restartStarts = true;  // ExitWindowsEx succeeds
  int openTokens = 0;         // tokens opened and not closed
};

FakeRestartState& Restart();
