// The ask-quit, welcome and bad-path screens. Each shows its dialog until an
// outcome lets it return; the dialog stays shown between showings and is
// removed once, when the screen returns.
#include "platform/platform.h"
#include "setup/screens.h"
#include "toolkit/dialog_library.h"
#include "toolkit/guarded.h"

void ConfirmQuit(void) {
  char eventText[kEventTextSize + 1];
  for (;;) {
    RunDialog(kDialogLibrary, kAskQuitDialog, kQuitDlgProc, kHelpDialog, kHelpDlgProc, eventText,
              kEventTextSize);
    switch (ClassifyEvent(eventText)) {
      case EventProceed:
      case EventCancel:
        PopDialogs(1);
        return;
      case EventExit:
        // Leaving is no failure: no failure screen, exit status 0.
        PopAllDialogs();
        LeaveSetup();
      default:
        break;
    }
  }
}

void ShowWelcome(void) {
  char eventText[kEventTextSize + 1];
  for (;;) {
    RunDialog(kDialogLibrary, kWelcomeDialog, kInfoDlgProc, kHelpDialog, kHelpDlgProc, eventText,
              kEventTextSize);
    switch (ClassifyEvent(eventText)) {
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
  char eventText[kEventTextSize + 1];
  for (;;) {
    RunDialog(kDialogLibrary, kBadPathDialog, kInfo0DlgProc, kNoHelpDialog, nullptr, eventText,
              kEventTextSize);
    switch (ClassifyEvent(eventText)) {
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
