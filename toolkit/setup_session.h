// Start and end of the toolkit, and the failure exit that every guarded call
// takes when the toolkit reports a failure.
#pragma once

#include "platform/platform.h"

// The result of InitializeFrame once the toolkit is fully started; 0 before.
extern int SetupHandle;
// Set on the first entry into FailureExit, never reset.
extern int FailureExitActive;

// How a run ended, as its exit status, with the codes deployment tools know
// (README.md, "Deploying").
constexpr UINT kExitDone = 0;              // installed, or nothing to do
constexpr UINT kExitRestartNeeded = 3010;  // installed; a restart is needed and was not done
constexpr UINT kExitUserQuit = 1602;       // the user quit
constexpr UINT kExitFailed = 1603;         // failed
constexpr UINT kExitAnotherInstallation = 1618;  // another installation was in progress

// The status FailureExit ends with: kExitFailed, or kExitUserQuit when what
// stopped setup was the user's own cancel (of the copy).
extern UINT FailureExitStatus;

// Positive when the toolkit is up; 0 or -1 when setup must stop (the toolkit
// has then already been ended where that was needed).
int StartSetup(LPSTR commandLine);
void EndSetup(void);
// Shows the failure screen once, ends the toolkit and ends the process with
// FailureExitStatus. The screen gives the reason from STF_FAILURE_REASON.
[[noreturn]] void FailureExit(void);
// The reasons' texts are kept byte for byte: tools and people match on them.
// FailureExit with a reason: the sentence, joined from its parts (the later
// ones may be null), goes to STF_FAILURE_REASON unless the toolkit operation
// that failed has already left its own, more precise one there.
[[noreturn]] void FailBecause(LPCSTR reason, LPCSTR name = nullptr, LPCSTR after = nullptr);
// Writes how the run ended to the transcript, ends the toolkit and the
// process with exitStatus; every way out of setup ends here.
[[noreturn]] void LeaveSetup(UINT exitStatus);
