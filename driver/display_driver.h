// Installing the display driver through the system's device installer.
#pragma once

#include "platform/platform.h"

// Lets the user choose the driver from the INF files in sourceDir, registers
// and installs a root-enumerated legacy display device for it, writes its
// settings and disables the other running display drivers. 1 on success, 0
// when a step of the selection or installation failed. owner owns every
// window the device installer shows.
int InstallDisplayDriver(HWND owner, LPCSTR sourceDir);
