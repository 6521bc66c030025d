// The stand-in toolkit's own exports (from its MSCOMSTF.dll): the backing of
// the calls its MSSHLSTF.dll and MSUILSTF.dll take, and what the preview uses
// to set the scene and read what the dialog did.
#pragma once

#include <windows.h>

extern "C" {
BOOL WINAPI FakeSetSymbolValue(LPCSTR name, LPCSTR value);
VOID WINAPI FakeReportDialogEvent(HWND dialog, LPCSTR eventText);
BOOL WINAPI FakeShowDialogHelp(HWND dialog);

LPCSTR WINAPI FakeCallLogLine(UINT index);
INT WINAPI FakeHelpShownCount(void);
VOID WINAPI FakeSetSymbol(LPCSTR name, LPCSTR value);
VOID WINAPI FakeAppendListItem(LPCSTR list, LPCSTR value);
// Called with the help dialog once it is initialised, while it is shown.
typedef VOID(WINAPI* FakeHelpShownHook)(HWND help);
VOID WINAPI FakeOnHelpShown(FakeHelpShownHook hook);
}
