// MSUILSTF.dll: the dialog stack. Dialogs come from a dialog library loaded by
// name; each is a modeless dialog owned by the frame, centred on it. Showing
// a dialog runs its messages until its procedure reports an event through
// ReportDialogEvent, which leaves the text in DLGEVENT; the dialog stays shown
// until FKillNDialogs removes it. The dialog below the top one is disabled, so
// only the top dialog takes input, as with a modal dialog.
//
// Answered runs (an answer file on the command line) still create each dialog
// and run its procedure, so every symbol it sets is set, but never show it and
// do not wait: the next answer for that dialog gives its symbols, list items
// and event. The frame and the copy gauge stay, to show progress. Quiet runs
// make no dialog at all: no library is loaded and no procedure runs, the
// answers alone give the symbols, list items and events.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "mssetup/core/boundary.h"
#include "mssetup/win32/MSUILSTF/dialog_stack.h"
#include "mssetup/win32/toolkit_internal.h"
#include "platform/platform.h"
#include "toolkit/dialog_host.h"
#include "toolkit/dialog_library.h"
#include "toolkit/toolkit_api.h"

namespace {

using mssetup::DialogEntry;
using mssetup::DialogHelp;
using mssetup::DialogStack;

DialogStack g_stack;

// The libraries loaded for dialogs, kept loaded for the life of the process:
// their procedures run as long as their dialogs are shown.
std::vector<std::pair<std::string, HMODULE>> g_libraries;

// The showing that FDoDialogExt is running, if any: ReportDialogEvent ends it.
struct Showing {
  int dialogId = 0;
  bool eventReported = false;
};
Showing* g_showing = nullptr;

// The room for the event text of an answer: an answer whose event does not
// fit is not taken. The program reads DLGEVENT with a size of its own.
constexpr UINT kAnswerEventTextSize = 256;

HWND WindowOf(const DialogEntry& entry) { return static_cast<HWND>(entry.window); }

HMODULE LoadDialogLibrary(const std::string& name) {
  auto loaded = std::find_if(g_libraries.begin(), g_libraries.end(), [&name](const auto& library) {
    return mssetup::SameLibraryName(library.first, name);
  });
  if (loaded != g_libraries.end()) return loaded->second;
  HMODULE module = MsSetupLoadLibrary(name.c_str(), 0);
  if (module != nullptr) g_libraries.emplace_back(name, module);
  return module;
}

DLGPROC FindDialogProc(HMODULE module, const std::string& procName) {
  FARPROC proc = GetProcAddress(module, procName.c_str());
  // The procedure is exported by name with the dialog procedure's signature.
  return reinterpret_cast<DLGPROC>(reinterpret_cast<void (*)()>(proc));
}

void TranscriptDialog(int dialogId, const char* what, const char* text) {
  std::string line = "dialog " + std::to_string(dialogId) + " " + what;
  if (text != nullptr) line = line + " " + text;
  mssetup::TranscriptLine(line);
}

// Centres the dialog on its owner, or on the work area without one, and keeps
// it inside the work area.
void CentreDialog(HWND dialog, HWND owner) {
  RECT work;
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) {
    work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  RECT around = work;
  if (owner != nullptr && IsWindow(owner) && !IsIconic(owner)) GetWindowRect(owner, &around);
  RECT box;
  GetWindowRect(dialog, &box);
  const LONG width = box.right - box.left;
  const LONG height = box.bottom - box.top;
  LONG x = around.left + ((around.right - around.left) - width) / 2;
  LONG y = around.top + ((around.bottom - around.top) - height) / 2;
  if (x + width > work.right) x = work.right - width;
  if (y + height > work.bottom) y = work.bottom - height;
  if (x < work.left) x = work.left;
  if (y < work.top) y = work.top;
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Whether dialogs appear on the screen: not in an answered run.
bool ShowsDialogs() { return !MsSetupIsUnattended(); }

// Gives the dialog the input back and, unless the run is answered, shows it
// in front.
void BringToFront(HWND dialog) {
  EnableWindow(dialog, TRUE);
  if (!ShowsDialogs()) return;
  ShowWindow(dialog, SW_SHOW);
  SetForegroundWindow(dialog);
  SetActiveWindow(dialog);
}

// The dialog made from a copy of its template without WS_VISIBLE, so that its
// procedure runs as for a person while the window never appears, not even for
// a moment. Null when the template cannot be had.
HWND CreateHiddenDialog(HMODULE module, int dialogId, HWND owner, DLGPROC proc) {
  HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(dialogId), MAKEINTRESOURCEA(5));
  if (resource == nullptr) return nullptr;
  HGLOBAL loaded = LoadResource(module, resource);
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  const std::vector<std::uint32_t> hidden =
      mssetup::HiddenDialogTemplate(bytes, SizeofResource(module, resource));
  if (hidden.empty()) return nullptr;
  return CreateDialogIndirectParamA(module, reinterpret_cast<LPCDLGTEMPLATEA>(hidden.data()),
                                    owner, proc, 0);
}

// Creates the dialog and puts it on the stack above the current top, which is
// disabled while it is covered. Null when the library, the procedure or the
// dialog resource cannot be had.
HWND CreateStackedDialog(HWND owner, const char* library, int dialogId, const char* procName,
                         const DialogHelp& help) {
  HMODULE module = LoadDialogLibrary(library);
  if (module == nullptr) return nullptr;
  DLGPROC proc = FindDialogProc(module, procName);
  if (proc == nullptr) return nullptr;
  HWND dialog = ShowsDialogs()
                    ? CreateDialogParamA(module, MAKEINTRESOURCEA(dialogId), owner, proc, 0)
                    : CreateHiddenDialog(module, dialogId, owner, proc);
  if (dialog == nullptr) return nullptr;

  const DialogEntry* below = g_stack.Top();
  if (below != nullptr) EnableWindow(WindowOf(*below), FALSE);
  DialogEntry entry;
  entry.window = dialog;
  entry.library = library;
  entry.dialogId = dialogId;
  entry.help = help;
  g_stack.Push(std::move(entry));
  CentreDialog(dialog, owner);
  return dialog;
}

// Gives the input back to the dialog that is now on top, if any.
void ActivateTop() {
  const DialogEntry* top = g_stack.Top();
  if (top != nullptr && top->window != nullptr) BringToFront(WindowOf(*top));
}

// Runs the thread's messages until the dialog's procedure reports an event.
// A quit message is posted again for the program's own message pump, which
// ends setup on it; the showing then counts as done. Fails when the dialog
// went away without reporting an event.
BOOL RunUntilEvent(HWND dialog, HWND owner, Showing* showing) {
  // The owner stays disabled while a person answers the dialog, as with a
  // modal dialog, so a click on the frame leads back to the dialog.
  const bool disableOwner = owner != nullptr && IsWindow(owner) && IsWindowEnabled(owner);
  if (disableOwner) EnableWindow(owner, FALSE);
  BOOL result = TRUE;
  while (!showing->eventReported) {
    if (!IsWindow(dialog)) {
      g_stack.Remove(dialog);
      result = FALSE;
      break;
    }
    MSG msg;
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (got == -1) {
      result = FALSE;
      break;
    }
    if (!IsDialogMessageA(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  if (disableOwner) EnableWindow(owner, TRUE);
  // The dialog has given its answer: it stays shown but takes no input until
  // it is shown again or a dialog above it is removed.
  if (result && IsWindow(dialog)) EnableWindow(dialog, FALSE);
  return result;
}

// Unattended: the next answer for this dialog stands for the person (the
// failure dialog answers itself when no answer is given for it).
BOOL AnswerDialog(int dialogId) {
  char event[kAnswerEventTextSize] = "";
  if (!MsSetupTakeAnswer(dialogId, event, sizeof event)) {
    const std::string reason =
        "The answer file has no usable answer left for dialog " + std::to_string(dialogId) + ".";
    MsSetupSetFailureReason(reason.c_str());
    return FALSE;
  }
  ReportDialogEvent(nullptr, event);
  return TRUE;
}

// Quiet: the dialog is neither made nor its library loaded; it has its place
// on the stack (without a window) so that removing dialogs counts as for
// the others, and its answer stands for it.
BOOL AnswerWithoutWindow(LPCSTR library, INT dialogId, const DialogHelp& help) {
  const bool again = g_stack.IsOnTop(library, dialogId);
  if (again) {
    g_stack.ReplaceTopHelp(help);
  } else {
    DialogEntry entry;
    entry.library = library;
    entry.dialogId = dialogId;
    entry.help = help;
    g_stack.Push(std::move(entry));
  }
  TranscriptDialog(dialogId, "shown", nullptr);
  const BOOL result = AnswerDialog(dialogId);
  std::vector<DialogEntry> removed;
  if (!result && !again) g_stack.Pop(1, &removed);  // as it was before
  return result;
}

BOOL DoDialog(HWND owner, LPCSTR library, INT dialogId, LPCSTR procName, LPCSTR helpLibrary,
              INT helpDialogId, LPCSTR helpProcName) {
  // A resource number has 16 bits.
  if (library == nullptr || *library == '\0' || procName == nullptr || *procName == '\0' ||
      dialogId <= 0 || dialogId > 0xFFFF || g_showing != nullptr) {
    return FALSE;
  }
  const DialogHelp help = mssetup::MakeDialogHelp(helpLibrary, helpDialogId, helpProcName);

  Showing showing;
  showing.dialogId = dialogId;
  g_showing = &showing;  // a procedure may report its event while it is created
  if (MsSetupIsQuiet()) {
    const BOOL result = AnswerWithoutWindow(library, dialogId, help);
    g_showing = nullptr;
    return result;
  }

  HWND dialog = nullptr;
  bool created = false;
  const DialogEntry* top = g_stack.Top();
  if (g_stack.IsOnTop(library, dialogId) && IsWindow(WindowOf(*top))) {
    dialog = WindowOf(*top);
    g_stack.ReplaceTopHelp(help);
  } else {
    if (top != nullptr && !IsWindow(WindowOf(*top))) {
      g_stack.Remove(top->window);  // destroyed by its own procedure
    }
    dialog = CreateStackedDialog(owner, library, dialogId, procName, help);
    created = true;
  }
  if (dialog == nullptr) {
    g_showing = nullptr;
    return FALSE;
  }
  BringToFront(dialog);
  if (ShowsDialogs()) UpdateWindow(dialog);
  TranscriptDialog(dialogId, "shown", nullptr);

  BOOL result = TRUE;
  if (MsSetupIsUnattended()) {
    result = AnswerDialog(dialogId);
  } else if (!showing.eventReported) {
    result = RunUntilEvent(dialog, owner, &showing);
  }
  g_showing = nullptr;

  // A failed showing leaves the stack as it was before.
  if (!result) {
    if (created && g_stack.Remove(dialog)) DestroyWindow(dialog);
    ActivateTop();
  }
  return result;
}

}  // namespace

extern "C" {

// Every export runs through NoThrow: an exception must not unwind into the
// program or into the system's dispatch of a dialog procedure.
BOOL WINAPI FDoDialogExt(HWND owner, LPCSTR library, INT dialogId, LPCSTR procName,
                         LPCSTR helpLibrary, INT helpDialogId, LPCSTR helpProcName) {
  return mssetup::NoThrowElse(
      [&] {
        return DoDialog(owner, library, dialogId, procName, helpLibrary, helpDialogId,
                        helpProcName);
      },
      [] {
        g_showing = nullptr;  // it pointed into the abandoned call
        return FALSE;
      });
}

BOOL WINAPI FKillNDialogs(INT count) {
  return mssetup::NoThrow(FALSE, [count] {
    std::vector<DialogEntry> removed;
    if (!g_stack.Pop(count, &removed)) return FALSE;
    for (const DialogEntry& entry : removed) {
      if (entry.window != nullptr && IsWindow(WindowOf(entry))) DestroyWindow(WindowOf(entry));
    }
    ActivateTop();
    mssetup::TranscriptLine("dialogs removed " + std::to_string(count));
    return TRUE;
  });
}

VOID WINAPI ReportDialogEvent(HWND dialog, LPCSTR eventText) {
  mssetup::NoThrow([&] {
    const char* text = eventText != nullptr ? eventText : "";
    MsSetupSetSymbol(kDialogEventSymbol, text);
    int dialogId = 0;
    if (g_showing != nullptr) {
      dialogId = g_showing->dialogId;
      g_showing->eventReported = true;
    } else if (const DialogEntry* entry = g_stack.Find(dialog)) {
      dialogId = entry->dialogId;
    }
    if (dialogId != 0) TranscriptDialog(dialogId, "event", text);
  });
}

BOOL WINAPI FShowDialogHelp(HWND dialog) {
  return mssetup::NoThrow(FALSE, [dialog] {
    const DialogEntry* entry = g_stack.Find(dialog);
    if (entry == nullptr || !mssetup::HasHelp(entry->help)) return FALSE;
    const DialogHelp help = entry->help;  // the stack may change while help is shown
    HMODULE module = LoadDialogLibrary(help.library);
    if (module == nullptr) return FALSE;
    DLGPROC proc = FindDialogProc(module, help.procName);
    if (proc == nullptr) return FALSE;
    const INT_PTR shown = DialogBoxParamA(module, MAKEINTRESOURCEA(help.dialogId), dialog, proc, 0);
    return shown != -1 ? TRUE : FALSE;
  });
}

}  // extern "C"
