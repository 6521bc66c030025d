// Double of the thread's last error and of the system's error texts
// (GetLastError, SetLastError, FormatMessageA, LocalFree).
#pragma once

#include <string>

#include "platform/platform.h"

// The text FormatMessageA gives for code; without one it finds no text.
void FakeSetErrorText(DWORD code, const std::string& text);
// Texts FormatMessageA allocated that LocalFree has not released.
int FakeOutstandingErrorTexts();
// For the other doubles: sets the last error without logging a call.
void FakeSetLastError(DWORD error);
