// What the toolkit offers the dialog library beyond the program's contract:
// a dialog procedure reports the user's action through ReportDialogEvent,
// which leaves the text in DLGEVENT and lets FDoDialogExt return with the
// dialog still shown; a Help button calls FShowDialogHelp, which shows the
// help dialog that FDoDialogExt was given for this dialog (modal, over it).
// Both live in MSUILSTF.dll.
#pragma once

#include "platform/platform.h"

#ifdef __cplusplus
extern "C" {
#endif

VOID WINAPI ReportDialogEvent(HWND dialog, LPCSTR eventText);
BOOL WINAPI FShowDialogHelp(HWND dialog);

#ifdef __cplusplus
}
#endif

// List items can also be replaced in place (MSCOMSTF.dll): the custom
// installation dialog leaves its check states in items 1 and 2.
#ifdef __cplusplus
extern "C" {
#endif
BOOL WINAPI FReplaceListItem(LPCSTR list, USHORT index, LPCSTR value);
#ifdef __cplusplus
}
#endif
