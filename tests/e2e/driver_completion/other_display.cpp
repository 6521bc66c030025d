// Registers a second display device driven by another service, as a system
// with a display driver already installed has one:
//   other_display.exe INSTANCE_ID SERVICE
// Everything here is Wine's own device installer.

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: other_display INSTANCE_ID SERVICE\n", stderr);
    return 2;
  }
  GUID display;
  DWORD count = 0;
  if (!SetupDiClassGuidsFromNameA("Display", &display, 1, &count) || count != 1) return 1;
  HDEVINFO set = SetupDiCreateDeviceInfoList(&display, nullptr);
  if (set == INVALID_HANDLE_VALUE) return 1;
  SP_DEVINFO_DATA device;
  std::memset(&device, 0, sizeof device);
  device.cbSize = sizeof device;
  bool made = SetupDiCreateDeviceInfoA(set, argv[1], &display, "Other Display Adapter", nullptr, 0,
                                       &device) &&
              SetupDiRegisterDeviceInfo(set, &device, 0, nullptr, nullptr, nullptr) &&
              SetupDiSetDeviceRegistryPropertyA(set, &device, SPDRP_SERVICE,
                                                reinterpret_cast<const BYTE*>(argv[2]),
                                                static_cast<DWORD>(std::strlen(argv[2]) + 1));
  if (!made)
    std::fprintf(stderr, "other_display: error 0x%08lX\n",
                 static_cast<unsigned long>(GetLastError()));
  SetupDiDestroyDeviceInfoList(set);
  return made ? 0 : 1;
}
