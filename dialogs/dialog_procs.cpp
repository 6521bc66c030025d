// Dialog procedures of mscuistf.dll, exported by name for the toolkit.
//
// The toolkit creates each dialog as a modeless window owned by the setup
// frame and waits until the procedure reports what the user did
// (ReportDialogEvent); the dialog stays shown until the program removes it.
// Continue and Enter report "CONTINUE", Exit Setup reports "EXIT". Escape and
// the close box never accept anything: on the welcome and custom installation
// screens they mean leaving ("EXIT", which asks first), on the other screens
// they dismiss the message ("CANCEL").
#include <windows.h>

#include <cstring>

#include "dialogs/mnemonic.h"
#include "dialogs/resource.h"
#include "toolkit/dialog_host.h"
#include "toolkit/dialog_library.h"
#include "toolkit/toolkit_api.h"

namespace {

HINSTANCE g_module = nullptr;
HFONT g_headingFont = nullptr;

// Symbol values and list items have at most 255 characters.
constexpr UINT kValueSize = 256;
// The program reads the folder with room for 254 characters.
constexpr int kFolderLimit = 254;
// Keys the custom installation dialog's own labels already use: Folder,
// Continue, Exit Setup, Help.
constexpr char kCustomInstallKeys[] = "FCXH";

// The dialog's number, carried in its template as its context help ID.
int DialogNumber(HWND dialog) { return static_cast<int>(GetWindowContextHelpId(dialog)); }

// A symbol's value, or "" when it is not set or does not fit.
void ReadSymbolValue(const char* name, char* value, UINT size) {
  if (CbGetSymbolValue(name, value, size) >= size) value[0] = '\0';
}

// A list item, or "" when the list has no such item or it does not fit.
void ReadListValue(const char* list, USHORT index, char* value, UINT size) {
  value[0] = '\0';
  if (UsGetListLength(list) < index || CbGetListItem(list, index, value, size) >= size) {
    value[0] = '\0';
  }
}

// Leaves value in item index of list, appending when the list is shorter, so
// that the item exists afterwards whatever the list held before.
void StoreListValue(const char* list, USHORT index, const char* value) {
  if (UsGetListLength(list) < index) {
    FAddListItem(list, value);
  } else {
    FReplaceListItem(list, index, value);
  }
}

void ShowStringResource(HWND dialog, int control, UINT stringId) {
  char text[1024];
  if (LoadStringA(g_module, stringId, text, sizeof text) > 0)
    SetDlgItemTextA(dialog, control, text);
}

// The screen's heading in the bold weight of the dialog font.
void EmboldenHeading(HWND dialog) {
  HWND heading = GetDlgItem(dialog, IDC_HEADING);
  if (heading == nullptr) return;
  if (g_headingFont == nullptr) {
    LOGFONTA font;
    auto dialogFont = reinterpret_cast<HFONT>(  // NOLINT(performance-no-int-to-ptr)
        SendMessageA(dialog, WM_GETFONT, 0, 0));
    if (dialogFont == nullptr || GetObjectA(dialogFont, sizeof font, &font) != sizeof font) return;
    font.lfWeight = FW_BOLD;
    g_headingFont = CreateFontIndirectA(&font);
  }
  if (g_headingFont != nullptr) {
    SendMessageA(heading, WM_SETFONT, reinterpret_cast<WPARAM>(g_headingFont), FALSE);
  }
}

void ShowSystemIcon(HWND dialog, LPCSTR icon) {
  SendDlgItemMessageA(dialog, IDC_SCREEN_ICON, STM_SETICON,
                      reinterpret_cast<WPARAM>(LoadIconA(nullptr, icon)), 0);
}

// The buttons and keys every screen shares. dismissEvent is what Escape and
// the close box mean on this screen. Returns TRUE when the message was one.
INT_PTR HandleCommonCommand(HWND dialog, UINT message, WPARAM wParam, const char* dismissEvent) {
  if (message == WM_CLOSE) {
    ReportDialogEvent(dialog, dismissEvent);
    return TRUE;
  }
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
      ReportDialogEvent(dialog, kEventContinue);
      return TRUE;
    case IDC_EXIT_SETUP:
      ReportDialogEvent(dialog, kEventExit);
      return TRUE;
    case IDCANCEL:
      ReportDialogEvent(dialog, dismissEvent);
      return TRUE;
    case IDHELP:
      FShowDialogHelp(dialog);
      return TRUE;
    default:
      return FALSE;
  }
}

// Custom installation: the folder from EditTextIn with the caret as
// EditFocus says, the boxes labelled from StatusItemsText and set from
// CheckItemsState. A box the template disables (the withheld driver) stays
// unticked.
void InitCustomInstall(HWND dialog) {
  char value[kValueSize];
  HWND folder = GetDlgItem(dialog, IDC_FOLDER);
  SendMessageA(folder, EM_LIMITTEXT, kFolderLimit, 0);
  ReadSymbolValue(kEditTextInSymbol, value, sizeof value);
  SetWindowTextA(folder, value);

  // The dialog's own keys, and the keys the two boxes get.
  char taken[sizeof kCustomInstallKeys + 2];
  std::memcpy(taken, kCustomInstallKeys, sizeof kCustomInstallKeys);
  size_t takenLength = sizeof kCustomInstallKeys - 1;
  const int boxes[] = {IDC_CHECK_UTILITY, IDC_CHECK_DRIVER};
  for (USHORT item = 1; item <= 2; ++item) {
    const int box = boxes[item - 1];
    ReadListValue(kStatusItemsTextList, item, value, sizeof value);
    char label[2 * kValueSize + 1];
    const char key = mscui::LabelWithMnemonic(value, taken, label, sizeof label);
    if (label[0] != '\0') SetDlgItemTextA(dialog, box, label);
    if (key != 0) {
      taken[takenLength++] = key;
      taken[takenLength] = '\0';
    }
    ReadListValue(kCheckItemsStateList, item, value, sizeof value);
    const bool ticked =
        std::strcmp(value, kCheckOn) == 0 && IsWindowEnabled(GetDlgItem(dialog, box));
    CheckDlgButton(dialog, box, ticked ? BST_CHECKED : BST_UNCHECKED);
  }

  SetFocus(folder);
  ReadSymbolValue(kEditFocusSymbol, value, sizeof value);
  if (std::strcmp(value, "END") == 0) {
    const int length = GetWindowTextLengthA(folder);
    SendMessageA(folder, EM_SETSEL, length, length);
  } else {
    SendMessageA(folder, EM_SETSEL, 0, -1);
  }
}

// Continue on the custom installation screen: the folder goes to EditTextOut
// and the boxes to items 1 and 2 of CheckItemsState ("ON" for a ticked box).
// A folder too long for the program is not passed on: the user shortens it.
bool AcceptCustomInstall(HWND dialog) {
  char folder[4 * kFolderLimit];
  HWND field = GetDlgItem(dialog, IDC_FOLDER);
  // The field is limited in characters; a double-byte text can still exceed
  // the program's limit in bytes.
  if (GetWindowTextA(field, folder, sizeof folder) > kFolderLimit) {
    char text[256];
    char caption[128];
    if (LoadStringA(g_module, IDS_FOLDER_TOO_LONG, text, sizeof text) > 0 &&
        GetWindowTextA(dialog, caption, sizeof caption) >= 0) {
      MessageBoxA(dialog, text, caption, MB_OK | MB_ICONEXCLAMATION);
    }
    SetFocus(field);
    SendMessageA(field, EM_SETSEL, 0, -1);
    return false;
  }
  FSetSymbolValue(kEditTextOutSymbol, folder);
  const int boxes[] = {IDC_CHECK_UTILITY, IDC_CHECK_DRIVER};
  for (USHORT item = 1; item <= 2; ++item) {
    const int box = boxes[item - 1];
    const bool ticked =
        IsDlgButtonChecked(dialog, box) == BST_CHECKED && IsWindowEnabled(GetDlgItem(dialog, box));
    StoreListValue(kCheckItemsStateList, item, ticked ? kCheckOn : kCheckOff);
  }
  return true;
}

// Failure: the reason that stopped setup, as the toolkit or the program left
// it, and where the transcript of the run is.
void InitFailure(HWND dialog) {
  char reason[1024];
  ReadSymbolValue(kFailureReasonSymbol, reason, sizeof reason);
  if (reason[0] != '\0') {
    SetDlgItemTextA(dialog, IDC_MESSAGE, reason);
  } else {
    ShowStringResource(dialog, IDC_MESSAGE, IDS_NO_REASON);
  }
  char transcript[kValueSize * 2];
  ReadSymbolValue(kTranscriptSymbol, transcript, sizeof transcript);
  char text[sizeof transcript + 128];
  const int prefix =
      transcript[0] != '\0' ? LoadStringA(g_module, IDS_TRANSCRIPT_IN, text, sizeof text - 2) : 0;
  if (prefix > 0) {
    // The path as it is, then the sentence's full stop.
    lstrcpynA(text + prefix, transcript, static_cast<int>(sizeof text) - prefix - 1);
    lstrcatA(text, ".");
    SetDlgItemTextA(dialog, IDC_TRANSCRIPT, text);
  } else {
    ShowStringResource(dialog, IDC_TRANSCRIPT, IDS_NO_TRANSCRIPT);
  }
}

// Bad path: names the refused folder, which the program left in EditTextOut.
void InitBadPath(HWND dialog) {
  char folder[kValueSize];
  ReadSymbolValue(kEditTextOutSymbol, folder, sizeof folder);
  if (folder[0] != '\0') {
    SetDlgItemTextA(dialog, IDC_REFUSED_FOLDER, folder);
  } else {
    ShowStringResource(dialog, IDC_REFUSED_FOLDER, IDS_NO_FOLDER_TYPED);
  }
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    DisableThreadLibraryCalls(instance);
  } else if (reason == DLL_PROCESS_DETACH && g_headingFont != nullptr) {
    DeleteObject(g_headingFont);
    g_headingFont = nullptr;
  }
  return TRUE;
}

// Welcome (100). Says what will be installed; when the medium withholds the
// driver as well, that there is nothing to install.
INT_PTR CALLBACK FInfoDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    EmboldenHeading(dialog);
    char driverOption[kValueSize];
    ReadSymbolValue(kInstallDriverSymbol, driverOption, sizeof driverOption);
    if (driverOption[0] == '0') ShowStringResource(dialog, IDC_MESSAGE, IDS_NOTHING_OFFERED);
    return TRUE;
  }
  return HandleCommonCommand(dialog, message, wParam, kEventExit);
}

// Ask-quit (200): Continue Setup (the default) stays, Exit Setup leaves.
INT_PTR CALLBACK FQuitDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    EmboldenHeading(dialog);
    ShowSystemIcon(dialog, IDI_QUESTION);
    return TRUE;
  }
  return HandleCommonCommand(dialog, message, wParam, kEventCancel);
}

// Failure (400) and bad path (6400): a message to acknowledge.
INT_PTR CALLBACK FInfo0DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    EmboldenHeading(dialog);
    const bool badPath = DialogNumber(dialog) == IDD_BAD_PATH;
    ShowSystemIcon(dialog, badPath ? IDI_EXCLAMATION : IDI_HAND);
    if (badPath) {
      InitBadPath(dialog);
    } else {
      InitFailure(dialog);
    }
    return TRUE;
  }
  return HandleCommonCommand(dialog, message, wParam, kEventCancel);
}

// Custom installation (6200, 6201 with the driver withheld).
INT_PTR CALLBACK FCustInstDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    EmboldenHeading(dialog);
    InitCustomInstall(dialog);
    return FALSE;  // the focus is on the folder field
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK && HIWORD(wParam) == BN_CLICKED) {
    if (AcceptCustomInstall(dialog)) ReportDialogEvent(dialog, kEventContinue);
    return TRUE;
  }
  return HandleCommonCommand(dialog, message, wParam, kEventExit);
}

// Help (900), shown modally over the screen it explains; the text is the
// string numbered as that screen's dialog.
INT_PTR CALLBACK FHelpDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      HWND screen = GetWindow(dialog, GW_OWNER);
      const int number = screen != nullptr ? DialogNumber(screen) : 0;
      char text[2048];
      if (number <= 0 || LoadStringA(g_module, number, text, sizeof text) <= 0) {
        LoadStringA(g_module, IDS_HELP_GENERAL, text, sizeof text);
      }
      SetDlgItemTextA(dialog, IDC_HELP_TEXT, text);
      return TRUE;
    }
    case WM_CLOSE:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // extern "C"
