// dispcpl.exe: the display control panel. Shows the primary adapter and its
// current mode, lists the modes it offers and switches to the chosen one for
// this session after the system has confirmed that it can show it.
#include <windows.h>

#include <cstring>

#include "medium/utility/dispcpl_resource.h"
#include "medium/utility/display_modes.h"

namespace {

constexpr char kCaption[] = "Display Control Panel";

// Either a failed read or a failed format ends in "unknown", so the field is written on every
// call.
void ShowCurrentMode(HWND dialog) {
  DEVMODEA current;
  char text[kModeTextSize];
  if (!GetCurrentDisplayMode(&current) || !FormatDisplayMode(&current, text, sizeof(text)))
    std::strcpy(text, "unknown");
  SetDlgItemTextA(dialog, IDC_CURRENT_MODE, text);
}

// Each list entry keeps the mode's index for EnumDisplaySettingsA as its data.
void FillModeList(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_MODE_LIST);
  DEVMODEA mode;
  char text[kModeTextSize];
  for (DWORD index = 0; GetDisplayModeAt(index, &mode); ++index) {
    // A mode without text is skipped while the index still advances: if mode 1 of 0 to 2 is
    // skipped, the two entries carry 0 and 2, so a list position cannot stand in for the index.
    if (!FormatDisplayMode(&mode, text, sizeof(text))) continue;
    LRESULT entry = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    if (entry >= 0) SendMessageA(list, LB_SETITEMDATA, entry, static_cast<LPARAM>(index));
  }
}

void ApplySelectedMode(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_MODE_LIST);
  LRESULT entry = SendMessageA(list, LB_GETCURSEL, 0, 0);
  // LB_GETCURSEL returns LB_ERR, which is -1, when nothing is selected.
  if (entry < 0) return;
  DWORD index = static_cast<DWORD>(SendMessageA(list, LB_GETITEMDATA, entry, 0));
  DEVMODEA mode;
  if (!GetDisplayModeAt(index, &mode)) return;
  // ChangeDisplaySettingsA takes only the members flagged here.
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL | DM_DISPLAYFREQUENCY;
  // The test must come first: the real change runs only if it succeeds. Any other result, even one
  // asking for a restart, counts as a refusal.
  if (ChangeDisplaySettingsA(&mode, CDS_TEST) != DISP_CHANGE_SUCCESSFUL ||
      ChangeDisplaySettingsA(&mode, 0) != DISP_CHANGE_SUCCESSFUL) {
    MessageBoxA(dialog, "The display cannot show this mode.", kCaption, MB_OK | MB_ICONWARNING);
  }
  // Read back from the system, so the field is right after a refusal too.
  ShowCurrentMode(dialog);
}

INT_PTR CALLBACK PanelDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      char adapter[128];
      if (!GetAdapterName(adapter, sizeof(adapter))) std::strcpy(adapter, "unknown");
      SetDlgItemTextA(dialog, IDC_ADAPTER_NAME, adapter);
      ShowCurrentMode(dialog);
      FillModeList(dialog);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_MODE_LIST:
          // Selecting an entry enables the button; a double click applies the mode without it.
          if (HIWORD(wParam) == LBN_SELCHANGE) EnableWindow(GetDlgItem(dialog, IDC_APPLY), TRUE);
          if (HIWORD(wParam) == LBN_DBLCLK) ApplySelectedMode(dialog);
          return TRUE;
        case IDC_APPLY:
          ApplySelectedMode(dialog);
          return TRUE;
        // Esc and the close box also arrive as IDCANCEL.
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  INT_PTR result =
      DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_DISPLAY_PANEL), nullptr, PanelDialogProc, 0);
  // Closing the panel gives 0; DialogBoxParamA gives -1 when the dialog cannot be created, which
  // becomes exit code 1.
  return result < 0 ? 1 : 0;
}
