// The one place that names the operating system.
//
// On Windows this pulls in the mingw-w64 headers for the window, kernel,
// registry, device-installer and Configuration Manager services. On the Linux
// host it pulls in our own declarations of the same names (platform/host/),
// which the test doubles in tests/host/ define.
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <setupapi.h>
#include <cfgmgr32.h>
#else
#include "platform/host/win_types.h"
#include "platform/host/win_kernel.h"
#include "platform/host/win_user.h"
#include "platform/host/win_registry.h"
#include "platform/host/win_setupapi.h"
#endif
