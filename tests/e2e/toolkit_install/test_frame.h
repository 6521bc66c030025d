// A stand-in for the setup frame (MSSHLSTF's InitializeFrame) for programs
// that drive the install engine alone: a plain window the gauge sits on.
#pragma once

#include <windows.h>

inline HWND MakeTestFrame(HINSTANCE instance) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
  windowClass.lpszClassName = "EngineTestFrame";
  RegisterClassA(&windowClass);
  HWND frame = CreateWindowA("EngineTestFrame", "Engine Test Frame", WS_OVERLAPPEDWINDOW, 0, 0, 900,
                             700, nullptr, nullptr, instance, nullptr);
  ShowWindow(frame, SW_SHOWNORMAL);
  UpdateWindow(frame);
  return frame;
}
