// MSINSSTF.dll: the install engine's start and end, its settings and the
// copy list reset. The copy list itself lives in MSCOMSTF.dll.
#include <windows.h>

#include "mssetup/win32/MSINSSTF/install_state.h"
#include "mssetup/win32/toolkit_internal.h"
#include "toolkit/toolkit_api.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace mssetup {

InstallSettings& Settings() {
  static InstallSettings settings = {nullptr, nullptr, -1, -1, 0};
  return settings;
}

HINSTANCE ThisModule() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

HWND OwnerWindow() {
  HWND frame = Settings().frame;
  return (frame != nullptr && IsWindow(frame)) ? frame : nullptr;
}

mssetup::LeadByteTest AnsiLeadBytes() {
  return [](unsigned char c) { return IsDBCSLeadByte(c) != FALSE; };
}

bool IsExistingFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsExistingFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string SystemErrorText(DWORD error) {
  char text[512];
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                error, 0, text, sizeof(text), nullptr);
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' ||
                        text[length - 1] == ' ' || text[length - 1] == '.')) {
    --length;
  }
  if (length == 0) return "Error " + std::to_string(error);
  return std::string(text, length);
}

}  // namespace mssetup

// ---------------------------------------------------------------------------
// FInitializeInstall: remembers the frame as the owner of the gauge and the
// engine's message boxes. The common controls are readied by the gauge, when
// a copy first needs them: nothing of them loads before the first screen.
BOOL WINAPI FInitializeInstall(HINSTANCE instance, HWND frame) {
  mssetup::Settings().instance = instance;
  mssetup::Settings().frame = frame;
  return TRUE;
}

// ---------------------------------------------------------------------------
// TerminateInstall: forgets the frame; the engine holds nothing else between
// calls (the gauge lives only while a copy runs).
BOOL WINAPI TerminateInstall(void) {
  mssetup::Settings().frame = nullptr;
  mssetup::Settings().instance = nullptr;
  return TRUE;
}

// ---------------------------------------------------------------------------
// ResetCopyList: empties the copy list kept by MSCOMSTF.
VOID WINAPI ResetCopyList(void) { MsSetupClearCopyList(); }

// ---------------------------------------------------------------------------
// ProSetPos: where the next gauge appears, as an offset from the frame's
// top-left corner (the screen's without a frame); -1, -1 centres it. The
// gauge is always kept on screen. Returns 1.
INT WINAPI ProSetPos(INT x, INT y) {
  mssetup::Settings().gaugeX = x;
  mssetup::Settings().gaugeY = y;
  return 1;
}

// ---------------------------------------------------------------------------
// SetSizeCheckMode: 0 copies without looking at free space; any other value
// makes GrcCopyFilesInCopyList check, before it copies anything, that every
// destination drive has room for the files. Returns the previous mode.
INT WINAPI SetSizeCheckMode(INT mode) {
  const int previous = mssetup::Settings().sizeCheckMode;
  mssetup::Settings().sizeCheckMode = mode;
  return previous;
}
