// disptray.exe: the utility's logon program. Puts an icon in the notification
// area whose tip shows the current display mode and whose menu opens the
// control panel or the mode list from the utility's folder.
#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include <cstdio>
#include <cstring>

#include "medium/utility/display_modes.h"

namespace {

constexpr char kWindowClass[] = "DisplayTrayIcon";
constexpr UINT kTrayMessage = WM_APP + 1;
constexpr UINT kIconId = 1;
constexpr UINT kOpenPanel = 10;
constexpr UINT kOpenModes = 11;
constexpr UINT kExit = 12;

constexpr char kSettingsFile[] = "disptray.ini";  // in the Windows directory
constexpr char kTitle[] = "Display Utility";

void FillTip(NOTIFYICONDATAA* icon) {
  static_assert(sizeof(kTitle) <= sizeof(icon->szTip), "the title fits the tip");
  if (GetPrivateProfileIntA("Tray", "ShowModeInTip", 1, kSettingsFile) == 0) {
    std::memcpy(icon->szTip, kTitle, sizeof(kTitle));
    return;
  }
  DEVMODEA current;
  char mode[kModeTextSize];
  if (!GetCurrentDisplayMode(&current) || !FormatDisplayMode(&current, mode, sizeof(mode)))
    std::strcpy(mode, "unknown mode");
  int n = std::snprintf(icon->szTip, sizeof(icon->szTip), "Display: %s", mode);
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof(icon->szTip)) icon->szTip[0] = 0;
}

void SetTrayIcon(HWND window, DWORD action) {
  NOTIFYICONDATAA icon;
  std::memset(&icon, 0, sizeof(icon));
  icon.cbSize = sizeof(icon);
  icon.hWnd = window;
  icon.uID = kIconId;
  icon.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
  icon.uCallbackMessage = kTrayMessage;
  icon.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  FillTip(&icon);
  Shell_NotifyIconA(action, &icon);
}

// Starts a program that lies in this program's own folder.
void RunSibling(HWND window, const char* fileName) {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
  if (length == 0 || length >= sizeof(path)) return;
  char* slash = std::strrchr(path, '\\');
  if (slash == nullptr) return;
  std::size_t folder = static_cast<std::size_t>(slash + 1 - path);
  std::size_t nameSize = std::strlen(fileName) + 1;
  if (folder + nameSize > sizeof(path)) return;
  std::memcpy(slash + 1, fileName, nameSize);
  ShellExecuteA(window, "open", path, nullptr, nullptr, SW_SHOWNORMAL);
}

void ShowTrayMenu(HWND window) {
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return;
  AppendMenuA(menu, MF_STRING, kOpenPanel, "Display &Control Panel...");
  AppendMenuA(menu, MF_STRING, kOpenModes, "Display &Modes...");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, kExit, "E&xit");
  POINT where;
  GetCursorPos(&where);
  SetForegroundWindow(window);
  TrackPopupMenu(menu, TPM_RIGHTBUTTON, where.x, where.y, 0, window, nullptr);
  DestroyMenu(menu);
}

LRESULT CALLBACK TrayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      SetTrayIcon(window, NIM_ADD);
      return 0;
    case WM_DISPLAYCHANGE:
      SetTrayIcon(window, NIM_MODIFY);
      return 0;
    case kTrayMessage:
      if (lParam == WM_LBUTTONDBLCLK) RunSibling(window, "dispcpl.exe");
      if (lParam == WM_RBUTTONUP) ShowTrayMenu(window);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kOpenPanel) RunSibling(window, "dispcpl.exe");
      if (LOWORD(wParam) == kOpenModes) RunSibling(window, "dispmodes.exe");
      if (LOWORD(wParam) == kExit) DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      SetTrayIcon(window, NIM_DELETE);
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // One icon per session: a second start finds the first and leaves.
  if (FindWindowA(kWindowClass, nullptr) != nullptr) return 0;

  WNDCLASSA windowClass;
  std::memset(&windowClass, 0, sizeof(windowClass));
  windowClass.lpfnWndProc = TrayWindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kWindowClass;
  if (!RegisterClassA(&windowClass)) return 1;
  // A hidden top-level window: it receives the icon's messages and WM_DISPLAYCHANGE.
  if (CreateWindowExA(0, kWindowClass, "", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr, instance,
                      nullptr) == nullptr)
    return 1;

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
