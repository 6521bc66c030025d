#include "mssetup/win32/MSINSSTF/gauge.h"

#include <commctrl.h>

#include "mssetup/install/install_rules.h"
#include "mssetup/win32/MSINSSTF/install_state.h"

namespace msins {
namespace {

const char kGaugeClass[] = "MsSetupCopyGauge";
const char kGaugeTitle[] = "Copying Files";
const int kBarScale = 1000;
const DWORD kPumpIntervalMs = 40;

// Client layout, in pixels at 96 dpi.
const int kClientWidth = 440;
const int kClientHeight = 126;
const int kMargin = 16;

enum ControlId { kNameId = 100, kFolderId, kBarId, kBytesId };

mssetup::Rect ToRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

LRESULT CALLBACK Gauge::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Gauge* gauge = reinterpret_cast<Gauge*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (gauge != nullptr) {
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
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_DLGMODALFRAME;
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  auto scale = [dpi](int pixels) { return MulDiv(pixels, dpi, 96); };

  RECT outer = {0, 0, scale(kClientWidth), scale(kClientHeight)};
  AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  const long width = outer.right - outer.left;
  const long height = outer.bottom - outer.top;

  RECT workArea;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
  RECT anchor = workArea;
  HWND frame = OwnerWindow();
  if (frame != nullptr && IsWindowVisible(frame) && !IsIconic(frame)) GetWindowRect(frame, &anchor);
  const mssetup::Point origin = mssetup::GaugeOrigin(Settings().gaugeX, Settings().gaugeY, width,
                                                     height, ToRect(anchor), ToRect(workArea));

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

  // The frame takes no input while the copy runs, as under a modal dialog.
  if (frame != nullptr && IsWindowEnabled(frame)) {
    EnableWindow(frame, FALSE);
    disabledFrame_ = frame;
  }
  ShowWindow(window_, SW_SHOWNORMAL);
  if (cancelButton_ != nullptr) SetFocus(cancelButton_);
}

void Gauge::Open(uint64_t totalBytes) {
  total_ = totalBytes;
  done_ = 0;
  cancelAsked_ = false;
  cancelled_ = false;
  Create();
  Refresh();
  Pump();
  lastPump_ = GetTickCount();
}

void Gauge::Close() {
  // The frame is enabled before the gauge goes so that activation returns to it.
  if (disabledFrame_ != nullptr) {
    if (IsWindow(disabledFrame_)) EnableWindow(disabledFrame_, TRUE);
    disabledFrame_ = nullptr;
  }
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
  const mssetup::LeadByteTest lead = AnsiLeadBytes();
  name_ = mssetup::NameOf(destination, lead);
  folder_ = mssetup::WorkingFolderOf(destination, lead);
  Advance(0);
}

bool Gauge::Advance(uint64_t bytes) {
  done_ += bytes;
  const DWORD now = GetTickCount();
  if (now - lastPump_ < kPumpIntervalMs) return !cancelled_;
  lastPump_ = now;
  Refresh();
  return Pump();
}

void Gauge::Rewind(uint64_t bytes) { done_ = bytes > done_ ? 0 : done_ - bytes; }

void Gauge::Refresh() {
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

}  // namespace msins
