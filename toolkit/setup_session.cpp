// Start and end of the toolkit and the failure exit.
#include "toolkit/setup_session.h"

#include <cstdio>

#include "platform/format_text.h"
#include "toolkit/dialog_library.h"
#include "toolkit/guarded.h"
#include "toolkit/toolkit_api.h"

int SetupHandle = 0;
int FailureExitActive = 0;
UINT FailureExitStatus = kExitFailed;

namespace {

// A reason may be as long as a path and a name together.
constexpr int kReasonSize = 1024;

bool HasFailureReason(void) {
  char reason[2];
  return CbGetSymbolValue(kFailureReasonSymbol, reason, sizeof reason) > 0;
}

}  // namespace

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

void LeaveSetup(UINT exitStatus) {
  char line[64];
  (void)FormatText(line, sizeof line, "setup ended with exit status %u", exitStatus);
  AddTranscriptLine(line);
  EndSetup();
  ExitProcess(exitStatus);
}

// A reason too long for the buffer is cut: it only shortens what the failure
// screen says.
void FailBecause(LPCSTR reason, LPCSTR name, LPCSTR after) {
  if (!FailureExitActive && !HasFailureReason()) {
    char sentence[kReasonSize];
    (void)FormatText(sentence, sizeof sentence, "%s%s%s", reason != nullptr ? reason : "",
                        name != nullptr ? name : "", after != nullptr ? after : "");
    FSetSymbolValue(kFailureReasonSymbol, sentence);
  }
  FailureExit();
}

// Shows the failure screen until the user acknowledges it. Its own guarded
// calls may fail or meet a quit message; the nested entry then finds the flag
// set and ends at once, so the toolkit is ended exactly once.
void FailureExit(void) {
  if (!FailureExitActive) {
    FailureExitActive = 1;
    // The screen and the transcript say why; a failure that gave no reason
    // of its own still gets one.
    char reason[kReasonSize];
    if (CbGetSymbolValue(kFailureReasonSymbol, reason, sizeof reason) == 0) {
      (void)FormatText(reason, sizeof reason, "%s", "An operation of the setup toolkit failed.");
      FSetSymbolValue(kFailureReasonSymbol, reason);
    }
    char line[kReasonSize + 16];
    (void)FormatText(line, sizeof line, "setup failed: %s", reason);
    AddTranscriptLine(line);
    PopAllDialogs();

    for (;;) {
      const unsigned short outcome =
          ShowLibraryDialog(kFailureDialog, kInfo0DlgProc, kNoHelpDialog, nullptr);
      if (outcome == EventCancel || outcome == EventProceed) break;
    }
    PopDialogs(1);
  }
  LeaveSetup(FailureExitStatus);
}
