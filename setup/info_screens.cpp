// The ask-quit, welcome and bad-path screens. Each shows its dialog until an
// outcome lets it return; the dialog stays shown between showings and is
// removed once, when the screen returns.
#include "platform/platform.h"
#include "setup/screens.h"
#include "toolkit/dialog_library.h"
#include "toolkit/guarded.h"

void ConfirmQuit(void) {
  for (;;) {
    switch (ShowLibraryDialog(kAskQuitDialog, kQuitDlgProc, kHelpDialog, kHelpDlgProc)) {
      case EventProceed:
      case EventCancel:
        PopDialogs(1);
        return;
      case EventExit:
        // Leaving is no failure: no failure screen; the status says the user quit.
        PopAllDialogs();
        LeaveSetup(kExitUserQuit);
      default:
        break;
    }
  }
}

void ShowWelcome(void) {
  for (;;) {
    switch (ShowLibraryDialog(kWelcomeDialog, kInfoDlgProc, kHelpDialog, kHelpDlgProc)) {
      case EventProceed:
        PopDialogs(1);
        return;
      case EventCancel:
      case EventExit:
        ConfirmQuit();
        break;
      default:
        break;
    }
  }
}

void ShowBadPath(void) {
  for (;;) {
    switch (ShowLibraryDialog(kBadPathDialog, kInfo0DlgProc, kNoHelpDialog, nullptr)) {
      case EventProceed:
      case EventCancel:
        PopDialogs(1);
        return;
      case EventExit:
        ConfirmQuit();
        break;
      default:
        break;
    }
  }
}
