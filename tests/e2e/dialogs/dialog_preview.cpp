// Shows one dialog of mscuistf.dll the way the toolkit does (modeless, owned
// by a full-screen frame that shows the frame bitmap) against the stand-in
// toolkit of this folder, and writes what happened to a report file:
//
//   dialog_preview.exe REPORT DIALOG [sym:NAME=VALUE] [list:NAME=ITEM] [bare]
//
// Before the dialog is shown, the custom installation dialogs get the symbols
// and lists the program gives them (unless "bare"); sym: and list: arguments
// are applied after that. Once the dialog is up and idle, the report gets its
// window rectangle and its controls (and so does the help dialog, each time
// it is shown); when the dialog reports an event, the
// report gets the event, the symbols and lists the dialog wrote and the log of
// its toolkit calls, and the preview ends.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/e2e/dialogs/fake_toolkit.h"
#include "toolkit/dialog_library.h"
#include "toolkit/toolkit_api.h"

namespace {

FILE* g_report = nullptr;
bool g_reportFailed = false;
HBITMAP g_bitmap = nullptr;

// One or more lines of the report, written through at once so that the
// scripts can wait for them.
void Say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Say(const char* format, ...) {  // NOLINT(cert-dcl50-cpp): printf-checked
  va_list arguments;
  va_start(arguments, format);
  if (std::vfprintf(g_report, format, arguments) < 0 || std::fflush(g_report) != 0) {
    g_reportFailed = true;
  }
  va_end(arguments);
}

HFONT FontOf(HWND window) {
  return reinterpret_cast<HFONT>(  // NOLINT(performance-no-int-to-ptr)
      SendMessageA(window, WM_GETFONT, 0, 0));
}

const char* ProcedureFor(int dialog) {
  switch (dialog) {
    case kWelcomeDialog:
      return kInfoDlgProc;
    case kAskQuitDialog:
      return kQuitDlgProc;
    case kFailureDialog:
    case kBadPathDialog:
      return kInfo0DlgProc;
    case kCustomInstallDialog:
    case kCustomInstallNoDriverDialog:
      return kCustInstDlgProc;
    case kHelpDialog:
      return kHelpDlgProc;
    default:
      return nullptr;
  }
}

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT area;
    GetClientRect(window, &area);
    for (int y = 0; y < area.bottom; y += 4) {  // the frame's blue, darker downwards
      const int shade = 160 - 120 * y / (area.bottom > 0 ? area.bottom : 1);
      HBRUSH brush = CreateSolidBrush(RGB(0, 0, shade));
      RECT band = {0, y, area.right, y + 4};
      FillRect(dc, &band, brush);
      DeleteObject(brush);
    }
    if (g_bitmap != nullptr) {
      BITMAP info;
      GetObjectA(g_bitmap, sizeof info, &info);
      HDC source = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(source, g_bitmap);
      BitBlt(dc, 24, 24, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
      SelectObject(source, old);
      DeleteDC(source);
    }
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreateFrame(HINSTANCE instance) {
  WNDCLASSA frameClass = {};
  frameClass.lpfnWndProc = FrameProc;
  frameClass.hInstance = instance;
  frameClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  frameClass.lpszClassName = "DialogPreviewFrame";
  RegisterClassA(&frameClass);
  return CreateWindowA("DialogPreviewFrame", "Display Adapter Setup", WS_POPUP | WS_VISIBLE, 0, 0,
                       GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                       nullptr, instance, nullptr);
}

// The symbols and lists the program leaves for the custom installation dialog.
void GiveProgramValues(int dialog) {
  if (dialog != kCustomInstallDialog && dialog != kCustomInstallNoDriverDialog) return;
  FakeSetSymbol(kEditTextInSymbol, "C:\\Program Files\\Display Utility");
  FakeSetSymbol(kEditFocusSymbol, "END");
  FakeAppendListItem(kCheckItemsStateList, kCheckOn);
  FakeAppendListItem(kCheckItemsStateList, kCheckOn);
  FakeAppendListItem(kStatusItemsTextList, "Display Control Panel Utility");
  FakeAppendListItem(kStatusItemsTextList, "Windows NT Display Drivers");
}

void ApplyArgument(const char* argument) {
  char name[512];
  const bool isSymbol = std::strncmp(argument, "sym:", 4) == 0;
  const bool isList = std::strncmp(argument, "list:", 5) == 0;
  if (!isSymbol && !isList) return;
  const char* text = argument + (isSymbol ? 4 : 5);
  const char* equals = std::strchr(text, '=');
  if (equals == nullptr || static_cast<size_t>(equals - text) >= sizeof name) return;
  std::memcpy(name, text, equals - text);
  name[equals - text] = '\0';
  if (isSymbol) {
    FakeSetSymbol(name, equals + 1);
  } else {
    FakeAppendListItem(name, equals + 1);
  }
}

// Whether the control's text fits it in the control's own font: a static
// text wrapped to its width must fit its height; a button's or check box's
// single line must fit its width, less the room of the frame or the box.
bool TextFits(HWND control, const char* className, const char* text) {
  if (text[0] == '\0' || std::strcmp(className, "Edit") == 0) return true;
  const LONG style = GetWindowLongA(control, GWL_STYLE);
  const bool isStatic = std::strcmp(className, "Static") == 0;
  if (isStatic && (style & SS_TYPEMASK) == SS_ICON) return true;
  RECT client;
  GetClientRect(control, &client);
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, FontOf(control));
  RECT need = {0, 0, client.right, 0};
  bool fits;
  if (isStatic) {
    DrawTextA(dc, text, -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
    fits = need.bottom <= client.bottom && need.right <= client.right;
  } else {
    DrawTextA(dc, text, -1, &need, DT_CALCRECT | DT_SINGLELINE);
    const LONG type = style & BS_TYPEMASK;
    const bool isBox = type == BS_AUTOCHECKBOX || type == BS_CHECKBOX || type == BS_GROUPBOX;
    const int room = isBox ? GetSystemMetrics(SM_CXMENUCHECK) + 8 : 8;
    fits = need.right + room <= client.right && need.bottom <= client.bottom;
  }
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return fits;
}

BOOL CALLBACK ReportControl(HWND control, LPARAM) {
  char className[64];
  char text[1024];
  GetClassNameA(control, className, sizeof className);
  GetWindowTextA(control, text, sizeof text);
  RECT box;
  GetWindowRect(control, &box);
  const LONG style = GetWindowLongA(control, GWL_STYLE);
  const bool fits = TextFits(control, className, text);
  LOGFONTA font = {};
  GetObjectA(FontOf(control), sizeof font, &font);
  // One line per control: line breaks of the text show as |.
  for (char* c = text; (c = std::strchr(c, '\n')) != nullptr;) *c = '|';
  Say("control %d %s enabled=%d visible=%d checked=%d fits=%d rect=%ld,%ld,%ld,%ld "
      "font=%ld/%ld text=%s\n",
      GetDlgCtrlID(control), className, IsWindowEnabled(control) ? 1 : 0,
      (style & WS_VISIBLE) != 0 ? 1 : 0, static_cast<int>(SendMessageA(control, BM_GETCHECK, 0, 0)),
      fits ? 1 : 0, box.left, box.top, box.right, box.bottom, font.lfHeight, font.lfWeight, text);
  return TRUE;
}

// The window's place and caption, then its controls.
void ReportWindow(HWND window, const char* what) {
  RECT box;
  GetWindowRect(window, &box);
  char caption[256];
  GetWindowTextA(window, caption, sizeof caption);
  RECT client;
  GetClientRect(window, &client);
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  Say("%s %ld %ld %ld %ld\ncaption %s\nclient %ld,%ld,%ld,%ld\n", what, box.left, box.top,
      box.right - box.left, box.bottom - box.top, caption, origin.x, origin.y,
      origin.x + client.right, origin.y + client.bottom);
  EnumChildWindows(window, ReportControl, 0);
}

void WINAPI ReportHelp(HWND help) {
  ReportWindow(help, "help");
  Say("help-ready\n");
}

void ReportReady(HWND dialog) {
  ReportWindow(dialog, "shown");
  HWND focus = GetFocus();
  DWORD start = 0;
  DWORD end = 0;
  SendMessageA(focus, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  Say("focus %d selection %lu %lu\nready\n", GetDlgCtrlID(focus), static_cast<unsigned long>(start),
      static_cast<unsigned long>(end));
}

void ReportOutcome(const char* event) {
  char value[512];
  Say("event %s\n", event);
  CbGetSymbolValue(kEditTextOutSymbol, value, sizeof value);
  Say("symbol EditTextOut=%s\n", value);
  for (USHORT i = 1; i <= UsGetListLength(kCheckItemsStateList); ++i) {
    CbGetListItem(kCheckItemsStateList, i, value, sizeof value);
    Say("list CheckItemsState %u=%s\n", i, value);
  }
  Say("help shown %d\n", FakeHelpShownCount());
  for (UINT i = 0; FakeCallLogLine(i) != nullptr; ++i) {
    Say("call %s\n", FakeCallLogLine(i));
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  if (__argc < 3) return 2;
  g_report = std::fopen(__argv[1], "wb");  // plain LF lines for the scripts
  if (g_report == nullptr) return 2;
  const int dialogId = static_cast<int>(std::strtol(__argv[2], nullptr, 10));
  const char* procName = ProcedureFor(dialogId);
  HMODULE library = LoadLibraryA(kDialogLibrary);
  const auto proc = library != nullptr && procName != nullptr
                        ? reinterpret_cast<DLGPROC>(
                              reinterpret_cast<void (*)()>(GetProcAddress(library, procName)))
                        : nullptr;
  if (proc == nullptr) {
    Say("error cannot load %s %s\n", kDialogLibrary, procName ? procName : "?");
    return 2;
  }
  bool bare = false;
  for (int i = 3; i < __argc; ++i) bare = bare || std::strcmp(__argv[i], "bare") == 0;
  if (!bare) GiveProgramValues(dialogId);
  for (int i = 3; i < __argc; ++i) ApplyArgument(__argv[i]);

  FakeOnHelpShown(ReportHelp);
  g_bitmap = LoadBitmapA(library, MAKEINTRESOURCEA(1));
  HWND frame = CreateFrame(instance);
  HWND dialog = CreateDialogParamA(library, MAKEINTRESOURCEA(dialogId), frame, proc, 0);
  if (dialog == nullptr) {
    Say("error cannot create dialog %d\n", dialogId);
    return 2;
  }
  ShowWindow(dialog, SW_SHOW);
  // A preview left alone ends after two minutes instead of waiting forever.
  SetTimer(nullptr, 0, 120000, nullptr);

  bool ready = false;
  char event[64] = "";
  MSG message;
  for (;;) {
    if (!ready && !PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
      ReportReady(dialog);
      ready = true;
    }
    if (GetMessageA(&message, nullptr, 0, 0) <= 0) break;
    if (message.message == WM_TIMER && message.hwnd == nullptr) {
      Say("timeout\n");
      return 3;
    }
    if (!IsDialogMessageA(dialog, &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    if (CbGetSymbolValue(kDialogEventSymbol, event, sizeof event) > 0) break;
  }
  ReportOutcome(event);
  DestroyWindow(dialog);
  DestroyWindow(frame);
  // A report that could not be written in full is a failed preview.
  const bool closed = std::fclose(g_report) == 0;
  return closed && !g_reportFailed ? 0 : 2;
}
