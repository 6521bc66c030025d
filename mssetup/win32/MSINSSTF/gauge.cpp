#include "mssetup/win32/MSINSSTF/gauge.h"

#include <commctrl.h>

#include <vector>

#include "mssetup/install/copy_system.h"
#include "mssetup/install/install_rules.h"
#include "mssetup/win32/MSINSSTF/install_state.h"
#include "mssetup/win32/toolkit_internal.h"

namespace mssetup {
namespace {

const char kGaugeClass[] = "MsSetupCopyGauge";
// The window's title and texts are kept byte for byte: tools and people match on them.
const char kGaugeTitle[] = "Copying Files";
// The bar counts steps from 0 to 1000, not bytes: its range takes 32-bit limits, while the totals
// are 64-bit.
const int kBarScale = 1000;
const DWORD kPumpIntervalMs = 100;
// How long a copy runs before the gauge shows. Making, painting and removing
// it costs tens of milliseconds under Wine, as much as copying a large file
// from a fast disk, and a gauge up for less than this could not be read.
const DWORD kShowDelayMs = 300;

// Client layout, in pixels at 96 dpi.
const int kClientWidth = 440;
const int kClientHeight = 126;
const int kMargin = 16;

enum ControlId { kNameId = 100, kFolderId, kBarId, kBytesId };

struct OwnedSearch {
  HWND owner;
  std::vector<SysWindow>* found;
};

// Windows that are already disabled are left out, so that Close does not enable one the gauge
// never touched. Returning TRUE keeps the enumeration going.
BOOL CALLBACK CollectOwnedWindow(HWND window, LPARAM data) {
  const OwnedSearch* search = reinterpret_cast<const OwnedSearch*>(data);
  if (GetWindow(window, GW_OWNER) == search->owner && IsWindowEnabled(window)) {
    search->found->push_back(window);
  }
  return TRUE;
}

mssetup::Rect ToRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// The one gauge, of the copy that runs.
Gauge& CopyGauge() {
  static Gauge gauge;
  return gauge;
}

}  // namespace

LRESULT CALLBACK Gauge::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null while CreateWindowExA is still running and again once Close has cleared it; such messages
  // get the default handling.
  Gauge* gauge = reinterpret_cast<Gauge*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (gauge != nullptr) {
    // The button and the Esc key both arrive as IDCANCEL. Only a flag is set here, and returning 0
    // for WM_CLOSE keeps DefWindowProcA from destroying the window in mid-copy.
    if ((message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) || message == WM_CLOSE) {
      gauge->cancelAsked_ = true;
      return 0;
    }
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

bool Gauge::RegisterWindowClass() {
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  if (GetClassInfoExA(ThisModule(), kGaugeClass, &windowClass)) return true;
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = &Gauge::WindowProc;
  windowClass.hInstance = ThisModule();
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kGaugeClass;
  return RegisterClassExA(&windowClass) != 0;
}

void Gauge::Create() {
  if (!RegisterWindowClass()) return;
  // Registers the progress bar's class, without which the bar's CreateWindowExA below would fail.
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  HWND frame = OwnerWindow();
  // On the frame the gauge is a child: no top-level window comes and goes
  // (which some X11 window managers make slow) and it stays above the
  // frame's dialogs. Without a frame it is a window of its own on the screen.
  const DWORD style = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN |
                      (frame != nullptr ? WS_CHILD | WS_CLIPSIBLINGS : WS_POPUP);
  const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  // Converts 96 dpi pixels to the screen's: at 120 dpi the client width of 440 becomes 550.
  auto scale = [dpi](int pixels) { return MulDiv(pixels, dpi, 96); };

  RECT outer = {0, 0, scale(kClientWidth), scale(kClientHeight)};
  // Grows the client size by caption and borders. The rectangle's left and top turn negative, so
  // the outer size is taken from differences.
  AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  const long width = outer.right - outer.left;
  const long height = outer.bottom - outer.top;

  RECT area;  // the frame's client area, or the screen's work area
  if (frame != nullptr) {
    GetClientRect(frame, &area);
  } else {
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  }
  // A child is placed relative to its parent's client area and a popup relative to the screen;
  // area is in the matching coordinates either way.
  const mssetup::Point origin = mssetup::GaugeOrigin(Settings().gaugeX, Settings().gaugeY, width,
                                                     height, ToRect(area), ToRect(area));

  window_ = CreateWindowExA(exStyle, kGaugeClass, kGaugeTitle, style, origin.x, origin.y, width,
                            height, frame, nullptr, ThisModule(), nullptr);
  if (window_ == nullptr) return;
  SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

  NONCLIENTMETRICSA metrics = {};
  metrics.cbSize = sizeof(metrics);
  if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
    font_ = CreateFontIndirectA(&metrics.lfMessageFont);
  }

  auto child = [&](const char* cls, const char* text, DWORD childStyle, int x, int y, int w, int h,
                   int id) {
    HWND control = CreateWindowExA(
        0, cls, text, WS_CHILD | WS_VISIBLE | childStyle, scale(x), scale(y), scale(w), scale(h),
        window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ThisModule(), nullptr);
    if (control != nullptr && font_ != nullptr) {
      SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    }
    return control;
  };
  // 440 - 2 * 16 = 408. The byte count takes 408 - 116 = 292 of it and ends at x = 308, which
  // leaves 16 before the button at 324.
  const int inner = kClientWidth - 2 * kMargin;
  nameText_ =
      child("STATIC", "", SS_LEFT | SS_ENDELLIPSIS | SS_NOPREFIX, kMargin, 12, inner, 18, kNameId);
  folderText_ = child("STATIC", "", SS_LEFT | SS_PATHELLIPSIS | SS_NOPREFIX, kMargin, 32, inner, 18,
                      kFolderId);
  bar_ = child(PROGRESS_CLASSA, "", PBS_SMOOTH, kMargin, 58, inner, 18, kBarId);
  bytesText_ = child("STATIC", "", SS_LEFT | SS_NOPREFIX, kMargin, 92, inner - 116, 18, kBytesId);
  cancelButton_ = child("BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP,
                        kClientWidth - kMargin - 100, 86, 100, 26, IDCANCEL);
  if (bar_ != nullptr) SendMessageA(bar_, PBM_SETRANGE32, 0, kBarScale);

  // The style lacks WS_VISIBLE, so the window appears only now, with its controls in place and
  // raised above its sibling dialogs.
  SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ShowWindow(window_, SW_SHOWNORMAL);
  if (cancelButton_ != nullptr) SetFocus(cancelButton_);
}

void Gauge::Open(uint64_t totalBytes) {
  total_ = totalBytes;
  done_ = 0;
  cancelAsked_ = false;
  cancelled_ = false;
  open_ = true;
  created_ = false;
  openedAt_ = GetTickCount();
  lastPump_ = openedAt_;
}

void Gauge::Close() {
  open_ = false;
  if (window_ != nullptr) {
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
    window_ = nullptr;
  }
  if (font_ != nullptr) {
    DeleteObject(font_);
    font_ = nullptr;
  }
}

HWND Gauge::Owner() const { return window_ != nullptr ? window_ : OwnerWindow(); }

void Gauge::BeginFile(const std::string& destination) {
  name_ = mssetup::NameOf(destination);
  folder_ = mssetup::WorkingFolderOf(destination);
  Advance(0);
}

bool Gauge::Advance(uint64_t bytes) {
  done_ += bytes;
  const DWORD now = GetTickCount();
  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x60 gives 112,
  // which is due.
  if (now - lastPump_ < kPumpIntervalMs) return !cancelled_;
  lastPump_ = now;
  // Until the gauge shows, the frame is still kept painted.
  if (created_ || now - openedAt_ >= kShowDelayMs) Refresh();
  return Pump();
}

// Stops at zero, since an unsigned count would wrap to a huge one: 500 less 200 is 300, 500 less
// 800 is 0.
void Gauge::Rewind(uint64_t bytes) { done_ = bytes > done_ ? 0 : done_ - bytes; }

void Gauge::Refresh() {
  if (open_ && !created_) {
    // Set before the attempt, so a quiet run or a failed Create is not tried again at each
    // refresh.
    created_ = true;
    if (!MsSetupIsQuiet()) Create();  // a quiet run shows no progress
  }
  ShowTexts();
}

void Gauge::ShowTexts() {
  if (window_ == nullptr) return;
  SetWindowTextA(nameText_, ("Copying " + name_).c_str());
  SetWindowTextA(folderText_, ("to " + folder_).c_str());
  SetWindowTextA(bytesText_, mssetup::ProgressText(done_, total_).c_str());
  SendMessageA(bar_, PBM_SETPOS, mssetup::ProgressPosition(done_, total_, kBarScale), 0);
}

bool Gauge::Pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Someone asked the process to end: stop copying and leave the quit
      // for the program's own loop.
      PostQuitMessage(static_cast<int>(message.wParam));
      cancelled_ = true;
      return false;
    }
    // Escape asks to stop copying wherever the keyboard focus lies: on the
    // gauge, or on the frame (whose other windows are disabled meanwhile),
    // which has it when the setup window was activated after the gauge came.
    if (window_ != nullptr && message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
      cancelAsked_ = true;
      continue;
    }
    if (window_ != nullptr && IsDialogMessageA(window_, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  if (cancelAsked_ && !cancelled_) {
    cancelAsked_ = false;
    const int answer = MessageBoxA(Owner(),
                                   "Do you want to stop copying files?\n\n"
                                   "Setup is not complete. The files copied so far stay in place.",
                                   kGaugeTitle, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer == IDYES) cancelled_ = true;
  }
  return !cancelled_;
}

}  // namespace mssetup

namespace mssetup {

HWND GaugeOwner() { return CopyGauge().Owner(); }

void SysGaugeOpen(uint64_t totalBytes) { CopyGauge().Open(totalBytes); }
void SysGaugeClose() { CopyGauge().Close(); }
void SysGaugeBeginFile(const std::string& destination) { CopyGauge().BeginFile(destination); }
bool SysGaugeAdvance(uint64_t bytes) { return CopyGauge().Advance(bytes); }
void SysGaugeRewind(uint64_t bytes) { CopyGauge().Rewind(bytes); }
bool SysGaugeCancelled() { return CopyGauge().Cancelled(); }
void SysGaugeRefresh() { CopyGauge().Refresh(); }

// The frame's dialogs, children or owned windows, that take input now (the
// gauge's own window, a child too, never comes before the copy starts).
std::vector<SysWindow> SysFrameWindowsEnabled() {
  std::vector<SysWindow> windows;
  HWND frame = OwnerWindow();
  if (frame == nullptr) return windows;
  for (HWND child = GetWindow(frame, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (!CopyGauge().IsOwnWindow(child) && IsWindowEnabled(child)) windows.push_back(child);
  }
  OwnedSearch search = {frame, &windows};
  EnumThreadWindows(GetCurrentThreadId(), CollectOwnedWindow, reinterpret_cast<LPARAM>(&search));
  return windows;
}

void SysEnableWindow(SysWindow window, bool enable) {
  EnableWindow(static_cast<HWND>(window), enable ? TRUE : FALSE);
}

bool SysIsWindow(SysWindow window) { return IsWindow(static_cast<HWND>(window)) != FALSE; }

}  // namespace mssetup
