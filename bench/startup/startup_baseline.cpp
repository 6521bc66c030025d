// The least a Windows program does before a person sees it: register a class,
// create and show a window, paint it once, and end. setup.exe's time to its
// first dialog is measured against this in the same Wine prefix.
#include <windows.h>

namespace {

LRESULT CALLBACK BaselineWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = BaselineWindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = "StartupBaseline";
  RegisterClassA(&windowClass);
  HWND window = CreateWindowA("StartupBaseline", "Baseline", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                              0, 640, 480, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  return 0;
}
