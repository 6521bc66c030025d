// Start and end of the toolkit and the failure exit.
#include "toolkit/setup_session.h"

#include "toolkit/dialog_library.h"
#include "toolkit/guarded.h"
#include "toolkit/toolkit_api.h"

int SetupHandle = 0;
int FailureExitActive = 0;

// Starts the frame, then the install engine. A frame that reports -1 (or any
// negative value) is not ended; one that reports 0, or an install engine that
// does not start, is ended before setup stops.
int StartSetup(LPSTR commandLine) {
  if (SetupHandle > 0) return 0;

  const int handle = InitializeFrame(commandLine);
  if (handle < 0) return handle;
  if (handle == 0) {
    EndSetup();
    return 0;
  }
  if (!FInitializeInstall(HinstFrame(), HwndFrame())) {
    EndSetup();
    return 0;
  }
  SetupHandle = handle;
  return handle;
}

void EndSetup(void) {
  TerminateFrame();
  TerminateInstall();
}

void LeaveSetup(void) {
  EndSetup();
  ExitProcess(0);
}

// Shows the failure screen until the user acknowledges it. Its own guarded
// calls may fail or meet a quit message; the nested entry then finds the flag
// set and ends at once, so the toolkit is ended exactly once.
void FailureExit(void) {
  if (!FailureExitActive) {
    FailureExitActive = 1;
    PopAllDialogs();

    for (;;) {
      const unsigned short outcome =
          ShowLibraryDialog(kFailureDialog, kInfo0DlgProc, kNoHelpDialog, nullptr);
      if (outcome == EventCancel || outcome == EventProceed) break;
    }
    PopDialogs(1);
  }
  LeaveSetup();
}
