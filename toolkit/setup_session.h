// Start and end of the toolkit, and the failure exit that every guarded call
// takes when the toolkit reports a failure.
#pragma once

#include "platform/platform.h"

// The result of InitializeFrame once the toolkit is fully started; 0 before.
extern int SetupHandle;
// Set on the first entry into FailureExit, never reset.
extern int FailureExitActive;

// Positive when the toolkit is up; 0 or -1 when setup must stop (the toolkit
// has then already been ended where that was needed).
int StartSetup(LPSTR commandLine);
void EndSetup(void);
// Shows the failure screen once, ends the toolkit and ends the process.
[[noreturn]] void FailureExit(void);
// Ends the toolkit and the process; every way out of setup ends here.
[[noreturn]] void LeaveSetup(void);
