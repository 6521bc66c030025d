// Showing and removing dialogs, and the program's only message loop.
#include "platform/platform.h"
#include "toolkit/dialog_library.h"
#include "toolkit/guarded.h"
#include "toolkit/toolkit_api.h"

// The frame owns the dialog; the library is named again for the help dialog.
void RunDialog(LPCSTR library, int dialogId, LPCSTR procName, int helpDialogId, LPCSTR helpProcName,
               LPSTR eventText, int size) {
  if (!FDoDialogExt(HwndFrame(), library, dialogId, procName, library, helpDialogId, helpProcName))
    FailureExit();
  PumpMessages();
  ReadSymbol(kDialogEventSymbol, eventText, size);
}

// The sum of the first two bytes, each signed, modulo 65536. Only two 7-bit
// characters can reach one of the three outcome codes.
unsigned short ClassifyEvent(LPCSTR eventText) {
  if (eventText == nullptr) return 0;
  // The bytes count as signed on purpose: 0x80 to 0xFF are -128 to -1.
  const int first =
      static_cast<signed char>(eventText[0]);  // NOLINT(bugprone-signed-char-misuse,cert-str34-c)
  const int second = first != 0 ? static_cast<signed char>(eventText[1])
                                : 0;  // NOLINT(bugprone-signed-char-misuse,cert-str34-c)
  return static_cast<unsigned short>(first + second);
}

void PopDialogs(int count) {
  if (!FKillNDialogs(count)) FailureExit();
  PumpMessages();
}

void PopAllDialogs(void) { PopDialogs(-1); }

void PumpMessages(void) {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) FailureExit();
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}
