// Showing and removing dialogs, and the program's only message loop.
#include <cstdio>

#include "platform/format_text.h"
#include "platform/platform.h"
#include "toolkit/dialog_library.h"
#include "toolkit/guarded.h"
#include "toolkit/toolkit_api.h"

// The frame owns the dialog; the library is named again for the help dialog.
void RunDialog(LPCSTR library, int dialogId, LPCSTR procName, int helpDialogId, LPCSTR helpProcName,
               LPSTR eventText, int size) {
  if (!FDoDialogExt(HwndFrame(), library, dialogId, procName, library, helpDialogId,
                    helpProcName)) {
    char number[16];
    (void)FormatText(number, sizeof number, "%d", dialogId);
    FailBecause("Dialog ", number, " cannot be shown.");
  }
  PumpMessages();
  ReadSymbol(kDialogEventSymbol, eventText, size);
}

namespace {

// Bytes 0x80 to 0xFF count as -128 to -1, whatever the signedness of char.
int SignedByte(char byte) {
  return static_cast<signed char>(byte);  // NOLINT(bugprone-signed-char-misuse,cert-str34-c)
}

}  // namespace

// The sum of the first two bytes, each signed, modulo 65536. Only two 7-bit
// characters can reach one of the three outcome codes.
unsigned short ClassifyEvent(LPCSTR eventText) {
  if (eventText == nullptr) return 0;
  const int first = SignedByte(eventText[0]);
  const int second = first != 0 ? SignedByte(eventText[1]) : 0;
  return static_cast<unsigned short>(first + second);
}

unsigned short ShowLibraryDialog(int dialogId, LPCSTR procName, int helpDialogId,
                                 LPCSTR helpProcName) {
  char eventText[kScreenEventTextSize + 1];
  RunDialog(kDialogLibrary, dialogId, procName, helpDialogId, helpProcName, eventText,
            kScreenEventTextSize);
  return ClassifyEvent(eventText);
}

void PopDialogs(int count) {
  if (!FKillNDialogs(count)) FailBecause("The dialogs cannot be removed.");
  PumpMessages();
}

void PopAllDialogs(void) { PopDialogs(-1); }

void PumpMessages(void) {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) FailBecause("Setup was asked to close.");
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}
