// The stand-in toolkit's MSUILSTF.dll: what a dialog reports, and its help.
#include "tests/e2e/dialogs/fake_toolkit.h"
#include "toolkit/dialog_host.h"

extern "C" {
VOID WINAPI ReportDialogEvent(HWND dialog, LPCSTR eventText) {
  FakeReportDialogEvent(dialog, eventText);
}
BOOL WINAPI FShowDialogHelp(HWND dialog) { return FakeShowDialogHelp(dialog); }
}
