// dispmodes.exe: lists every display mode of the primary adapter in a window,
// the current one marked. "dispmodes /save FILE" writes the same list to FILE,
// one mode a line, and exits: 0 when written, 1 when not.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "medium/utility/display_modes.h"

namespace {

constexpr char kWindowClass[] = "DisplayModeLister";
constexpr char kWindowTitle[] = "Display Modes";

// The window's list box, made with the window.
HWND ModeList = nullptr;

// A rate of 0 or 1 is the hardware's default and matches any rate.
BOOL SameMode(const DEVMODEA* a, const DEVMODEA* b) {
  BOOL sameRate = a->dmDisplayFrequency <= 1 || b->dmDisplayFrequency <= 1 ||
                  a->dmDisplayFrequency == b->dmDisplayFrequency;
  return a->dmPelsWidth == b->dmPelsWidth && a->dmPelsHeight == b->dmPelsHeight &&
         a->dmBitsPerPel == b->dmBitsPerPel && sameRate;
}

// One line of the list: the mode, with " (current)" after the current one.
BOOL FormatModeLine(const DEVMODEA* mode, const DEVMODEA* current, char* line, std::size_t size) {
  char text[kModeTextSize];
  if (!FormatDisplayMode(mode, text, sizeof(text))) return FALSE;
  int n = std::snprintf(line, size, "%s%s", text, SameMode(mode, current) ? " (current)" : "");
  return n >= 0 && static_cast<std::size_t>(n) < size;
}

int SaveModes(const char* fileName) {
  FILE* file = std::fopen(fileName, "w");
  if (file == nullptr) return 1;
  DEVMODEA current;
  DEVMODEA mode;
  char line[kModeTextSize + 16];
  int result = GetCurrentDisplayMode(&current) ? 0 : 1;
  for (DWORD index = 0; result == 0 && GetDisplayModeAt(index, &mode); ++index) {
    if (!FormatModeLine(&mode, &current, line, sizeof(line)) ||
        std::fprintf(file, "%s\n", line) < 0)
      result = 1;
  }
  if (std::fclose(file) != 0) result = 1;
  return result;
}

void FillModeList(HWND list) {
  DEVMODEA current;
  DEVMODEA mode;
  char line[kModeTextSize + 16];
  if (!GetCurrentDisplayMode(&current)) std::memset(&current, 0, sizeof(current));
  for (DWORD index = 0; GetDisplayModeAt(index, &mode); ++index) {
    if (FormatModeLine(&mode, &current, line, sizeof(line)))
      SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
  }
}

LRESULT CALLBACK ListerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      ModeList = CreateWindowExA(WS_EX_CLIENTEDGE, "LISTBOX", "",
                                 WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 0, 0, 0,
                                 0, window, nullptr, GetModuleHandleA(nullptr), nullptr);
      if (ModeList == nullptr) return -1;
      SendMessageA(ModeList, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                   FALSE);
      FillModeList(ModeList);
      return 0;
    }
    case WM_SIZE:
      MoveWindow(ModeList, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

// The file name after "/save", without surrounding double quotes.
BOOL SaveTarget(const char* commandLine, char* fileName, std::size_t size) {
  while (*commandLine == ' ') ++commandLine;
  if (_strnicmp(commandLine, "/save", 5) != 0 || (commandLine[5] != ' ' && commandLine[5] != 0))
    return FALSE;
  const char* name = commandLine + 5;
  while (*name == ' ') ++name;
  std::size_t length = std::strlen(name);
  if (length >= 2 && name[0] == '"' && name[length - 1] == '"') {
    ++name;
    length -= 2;
  }
  if (length == 0 || length >= size) return FALSE;
  std::memcpy(fileName, name, length);
  fileName[length] = 0;
  return TRUE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showState) {
  char fileName[MAX_PATH];
  if (SaveTarget(commandLine, fileName, sizeof(fileName))) return SaveModes(fileName);

  WNDCLASSA windowClass;
  std::memset(&windowClass, 0, sizeof(windowClass));
  windowClass.lpfnWndProc = ListerWindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
  windowClass.lpszClassName = kWindowClass;
  if (!RegisterClassA(&windowClass)) return 1;

  HWND window = CreateWindowExA(0, kWindowClass, kWindowTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 320, 400, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  ShowWindow(window, showState);
  UpdateWindow(window);

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
