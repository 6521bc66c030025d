// A small dialog library for the toolkit's own tests: OK reports CONTINUE,
// Cancel (also Escape and the close box) CANCEL, Help shows the registered
// help dialog through the toolkit. FTestSelfCloseDlgProc misbehaves on purpose.
#include "tests/e2e/toolkit_ui/test_dialogs.h"

#include "platform/platform.h"
#include "toolkit/dialog_host.h"
#include "toolkit/dialog_library.h"
#include "toolkit/toolkit_api.h"

extern "C" {

INT_PTR CALLBACK FTestDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
      ReportDialogEvent(dialog, kEventContinue);
      return TRUE;
    case IDCANCEL:
      ReportDialogEvent(dialog, kEventCancel);
      return TRUE;
    case IDC_TEST_HELP:
      if (FShowDialogHelp(dialog)) FSetSymbolValue(kHelpShownSymbol, "1");
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK FTestHelpDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

// Closes itself right after it is shown, without an event: a faulty dialog
// that must not leave the toolkit waiting for it.
INT_PTR CALLBACK FTestSelfCloseDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    PostMessageA(dialog, WM_COMMAND, IDABORT, 0);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDABORT) {
    DestroyWindow(dialog);
    return TRUE;
  }
  return FALSE;
}

}  // extern "C"
