// What the pieces of MSINSSTF.dll share: the install engine's settings from
// FInitializeInstall, ProSetPos and SetSizeCheckMode, and small helpers over
// the system (code page, file tests, error texts).
#pragma once

#include <windows.h>

#include <string>

#include "mssetup/install/install_rules.h"

namespace mssetup {

struct InstallSettings {
  HINSTANCE instance;  // the frame's instance
  HWND frame;          // owner of the gauge and of the engine's message boxes
  int gaugeX;          // ProSetPos: -1, -1 centres the gauge
  int gaugeY;
  int sizeCheckMode;  // SetSizeCheckMode: 0 no free-space check, else check first
};
InstallSettings& Settings();

// This DLL's own module, where the gauge's window class lives.
HINSTANCE ThisModule();

// The frame when it is a live window, else null.
HWND OwnerWindow();

// The ANSI code page's lead-byte test, for the portable rules.
mssetup::LeadByteTest AnsiLeadBytes();

bool IsExistingFile(const std::string& path);
bool IsExistingFolder(const std::string& path);

// The system's text for an error code, without its trailing line break.
std::string SystemErrorText(DWORD error);

}  // namespace mssetup
