// Host declarations of the window and message services: the entry point,
// screen metrics, window position and title, the message queue and the
// code page's character stepping and upper-casing.
#pragma once

#include "platform/host/win_types.h"

#define WM_NULL 0x0000
#define WM_PAINT 0x000F
#define WM_QUIT 0x0012
#define WM_USER 0x0400

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// Each flag makes SetWindowPos ignore the matching arguments: with SWP_NOSIZE, width and height
// may be 0 without shrinking the window.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1

#define MB_OK 0x00000000L
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONINFORMATION 0x00000040L

typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG, *LPMSG, *PMSG;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                   int showCommand);

int WINAPI GetSystemMetrics(int index);
BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height,
                         UINT flags);
BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text);

// Returns at once, with FALSE when no message waits. PM_REMOVE takes the message off the queue;
// with PM_NOREMOVE the next call finds it again.
BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax,
                         UINT removeFlags);
BOOL WINAPI TranslateMessage(const MSG* message);
LRESULT WINAPI DispatchMessageA(const MSG* message);

// At the terminating NUL it returns the same pointer, so loops such as LastCharacter's test for
// the NUL themselves.
LPSTR WINAPI CharNextA(LPCSTR text);
LPSTR WINAPI CharUpperA(LPSTR text);
// Judges the byte value alone; a second byte can have a lead byte's value, so text has to be
// stepped from its start.
BOOL WINAPI IsDBCSLeadByte(BYTE testChar);

#define EWX_REBOOT 0x00000002
#define SHTDN_REASON_MAJOR_SOFTWARE 0x00030000
#define SHTDN_REASON_MINOR_INSTALLATION 0x00000002
#define SHTDN_REASON_FLAG_PLANNED 0x80000000
// Needs SE_SHUTDOWN_NAME enabled in the process token first. TRUE means only that the shutdown has
// begun, so the caller keeps running for a while.
BOOL WINAPI ExitWindowsEx(UINT flags, DWORD reason);
