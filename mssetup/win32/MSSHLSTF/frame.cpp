// MSSHLSTF.dll: the setup frame, the window behind every dialog of setup. It
// starts the toolkit (MsSetupStart takes the command line), paints a vertical
// gradient with the window title large in the top-left corner and the frame
// bitmap in the lower right, and repaints whole on every change of size,
// title or bitmap. The frame has no close command: a person leaves setup
// through its dialogs, which end it in order. With /quiet it is never made.
#include "mssetup/win32/toolkit_internal.h"
#include "platform/platform.h"
#include "toolkit/toolkit_api.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

constexpr char kFrameClass[] = "MsSetupFrame";

// The toolkit's module (MSCOMSTF.dll, which holds this code): the frame's
// window class lives here.
HINSTANCE g_instance = reinterpret_cast<HINSTANCE>(&__ImageBase);
HWND g_frame = nullptr;
HBITMAP g_bitmap = nullptr;
bool g_toolkitStarted = false;  // MsSetupStart was called: TerminateFrame stops it
int g_waitDepth = 0;            // wait cursors shown and not yet restored

// The gradient runs from deep blue at the top to black at the bottom.
constexpr int kTopRed = 0, kTopGreen = 0, kTopBlue = 192;
constexpr int kGradientBands = 128;
constexpr int kTitlePoints = 36;
constexpr int kMargin = 24;
constexpr int kShadowOffset = 4;

void PaintGradient(HDC dc, const RECT& client) {
  const LONG height = client.bottom - client.top;
  for (int band = 0; band < kGradientBands; ++band) {
    RECT r = client;
    r.top = client.top + static_cast<LONG>(static_cast<long long>(height) * band / kGradientBands);
    r.bottom = client.top +
               static_cast<LONG>(static_cast<long long>(height) * (band + 1) / kGradientBands);
    if (r.bottom <= r.top) continue;
    const int left = kGradientBands - 1 - band;  // share of the top colour
    HBRUSH brush = CreateSolidBrush(RGB(kTopRed * left / (kGradientBands - 1),
                                        kTopGreen * left / (kGradientBands - 1),
                                        kTopBlue * left / (kGradientBands - 1)));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  }
}

void PaintTitle(HDC dc, const RECT& client) {
  char title[256];
  const int length = GetWindowTextA(g_frame, title, static_cast<int>(sizeof title));
  if (length <= 0) return;
  const int height = -MulDiv(kTitlePoints, GetDeviceCaps(dc, LOGPIXELSY), 72);
  HFONT font = CreateFontA(height, 0, 0, 0, FW_BOLD, TRUE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                           VARIABLE_PITCH | FF_ROMAN, "Times New Roman");
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  RECT r = {client.left + kMargin, client.top + kMargin / 2, client.right - kMargin, client.bottom};
  RECT shadow = r;
  OffsetRect(&shadow, kShadowOffset, kShadowOffset);
  const UINT format = DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
  SetTextColor(dc, RGB(0, 0, 0));
  DrawTextA(dc, title, length, &shadow, format);
  SetTextColor(dc, RGB(255, 255, 255));
  DrawTextA(dc, title, length, &r, format);
  SelectObject(dc, oldFont);
  DeleteObject(font);
}

void PaintBitmap(HDC dc, const RECT& client) {
  if (g_bitmap == nullptr) return;
  BITMAP info;
  if (GetObjectA(g_bitmap, sizeof info, &info) == 0) return;
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, g_bitmap);
  const LONG x = client.right - kMargin - info.bmWidth;
  const LONG y = client.bottom - kMargin - info.bmHeight;
  BitBlt(dc, x > client.left ? x : client.left, y > client.top ? y : client.top, info.bmWidth,
         info.bmHeight, source, 0, 0, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
}

// Paints into a bitmap first and copies it in one go, so a repaint never
// flickers through the background.
void PaintFrame(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client;
  GetClientRect(window, &client);
  if (client.right > client.left && client.bottom > client.top) {
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP canvas = CreateCompatibleBitmap(dc, client.right, client.bottom);
    if (memory != nullptr && canvas != nullptr) {
      HGDIOBJ old = SelectObject(memory, canvas);
      PaintGradient(memory, client);
      PaintBitmap(memory, client);
      PaintTitle(memory, client);
      BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
      SelectObject(memory, old);
    } else {
      PaintGradient(dc, client);
      PaintBitmap(dc, client);
      PaintTitle(dc, client);
    }
    if (canvas != nullptr) DeleteObject(canvas);
    if (memory != nullptr) DeleteDC(memory);
  }
  EndPaint(window, &ps);
}

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT covers every pixel
    case WM_PAINT:
      PaintFrame(window);
      return 0;
    case WM_SIZE:
    case WM_DISPLAYCHANGE:
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcA(window, message, wParam, lParam);
      InvalidateRect(window, nullptr, FALSE);
      return result;
    }
    case WM_SETCURSOR:
      if (g_waitDepth > 0 && LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorA(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_CLOSE:
      return 0;  // setup is left through its dialogs
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

bool RegisterFrameClass() {
  WNDCLASSA wc = {};
  if (GetClassInfoA(g_instance, kFrameClass, &wc)) return true;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = FrameProc;
  wc.hInstance = g_instance;
  wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = kFrameClass;
  return RegisterClassA(&wc) != 0;
}

// The folder of the running program, with its trailing backslash; false
// when the name does not fit.
bool ProgramFolder(char* folder, DWORD size) {
  const DWORD length = GetModuleFileNameA(nullptr, folder, size);
  if (length == 0 || length >= size) return false;
  char* slash = nullptr;
  for (char* p = folder; *p != '\0'; p = CharNextA(p)) {
    if (*p == '\\' || *p == '/') slash = p;
  }
  if (slash == nullptr) return false;
  slash[1] = '\0';
  return true;
}

}  // namespace

extern "C" {

// -1: nothing was started (a second call, or the program's folder is unknown);
// 0: the toolkit could not be started or the frame not made, and
// TerminateFrame releases what was; positive: the frame is up.
int WINAPI InitializeFrame(LPSTR commandLine) {
  if (g_frame != nullptr || g_toolkitStarted) return -1;
  char folder[MAX_PATH];
  if (!ProgramFolder(folder, sizeof folder)) return -1;

  g_toolkitStarted = true;
  if (!MsSetupStart(commandLine != nullptr ? commandLine : "", folder)) return 0;
  // A quiet run makes no window at all, not even a hidden one: nothing would
  // show it, and a process's first window costs its start (under Wine, with
  // no desktop up yet, the start of the desktop's own process).
  if (MsSetupIsQuiet()) return 1;
  if (!RegisterFrameClass()) return 0;
  g_frame = CreateWindowExA(0, kFrameClass, "", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                            GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                            nullptr, g_instance, nullptr);
  if (g_frame == nullptr) return 0;
  EnableMenuItem(GetSystemMenu(g_frame, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  MsSetupSetFrameWindow(g_frame);  // the owner of the toolkit's message boxes
  ShowWindow(g_frame, SW_SHOW);
  UpdateWindow(g_frame);
  // A positive number that stands for this frame.
  const int handle = static_cast<int>(reinterpret_cast<UINT_PTR>(g_frame) & 0x7FFFFFFF);
  return handle > 0 ? handle : 1;
}

HWND WINAPI HwndFrame(void) { return g_frame; }

HINSTANCE WINAPI HinstFrame(void) { return g_instance; }

BOOL WINAPI TerminateFrame(void) {
  if (g_frame != nullptr) {
    MsSetupSetFrameWindow(nullptr);
    DestroyWindow(g_frame);
    g_frame = nullptr;
  }
  if (g_bitmap != nullptr) {
    DeleteObject(g_bitmap);
    g_bitmap = nullptr;
  }
  if (!MsSetupIsQuiet()) UnregisterClassA(kFrameClass, g_instance);  // quiet: never registered
  if (g_toolkitStarted) {
    MsSetupStop();
    g_toolkitStarted = false;
  }
  return TRUE;
}

// The bitmap is copied out of the library, which is released again; a
// missing library or bitmap keeps the bitmap shown so far. Only its resources
// are wanted, so it is mapped as data: none of its code runs.
BOOL WINAPI FSetBitmap(LPCSTR library, INT bitmapId) {
  if (library == nullptr || *library == '\0' || bitmapId <= 0 || bitmapId > 0xFFFF) return FALSE;
  HMODULE module = MsSetupLoadLibrary(library, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return FALSE;
  if (g_frame == nullptr && MsSetupIsQuiet()) {
    // Nothing shows it: the bitmap is only looked for, not made, since making
    // one starts the display (under Wine, the desktop's own process).
    const bool found = FindResourceA(module, MAKEINTRESOURCEA(bitmapId), RT_BITMAP) != nullptr;
    FreeLibrary(module);
    return found ? TRUE : FALSE;
  }
  HANDLE image =
      LoadImageA(module, MAKEINTRESOURCEA(bitmapId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  // A run-length encoded bitmap (the dialog library's is one) may not make a
  // DIB section everywhere; a bitmap for the display shows it as well.
  if (image == nullptr)
    image = LoadImageA(module, MAKEINTRESOURCEA(bitmapId), IMAGE_BITMAP, 0, 0, 0);
  FreeLibrary(module);
  if (image == nullptr) return FALSE;
  if (g_bitmap != nullptr) DeleteObject(g_bitmap);
  g_bitmap = static_cast<HBITMAP>(image);
  if (g_frame != nullptr) InvalidateRect(g_frame, nullptr, FALSE);
  return TRUE;
}

BOOL WINAPI FSetSymbolValue(LPCSTR name, LPCSTR value) { return MsSetupSetSymbol(name, value); }

// Without a frame (a quiet run) there is no cursor to change: loading one
// would start the display for nothing.
HCURSOR WINAPI HShowWaitCursor(void) {
  ++g_waitDepth;
  if (g_frame == nullptr && MsSetupIsQuiet()) return nullptr;
  return SetCursor(LoadCursorA(nullptr, IDC_WAIT));
}

BOOL WINAPI FRestoreCursor(HCURSOR previous) {
  if (g_waitDepth > 0) --g_waitDepth;
  if (g_frame == nullptr && MsSetupIsQuiet()) return TRUE;
  SetCursor(previous != nullptr ? previous : LoadCursorA(nullptr, IDC_ARROW));
  return TRUE;
}

}  // extern "C"
