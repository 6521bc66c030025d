// Display modes of the primary adapter: formatting and enumeration.
#include "medium/utility/display_modes.h"

#include <cstdio>
#include <cstring>

BOOL FormatDisplayMode(const DEVMODEA* mode, char* text, std::size_t size) {
  int n;
  if (mode->dmDisplayFrequency > 1) {
    n = std::snprintf(text, size, "%lu x %lu, %lu bits, %lu Hz", mode->dmPelsWidth,
                      mode->dmPelsHeight, mode->dmBitsPerPel, mode->dmDisplayFrequency);
  } else {
    // 0 and 1 mean the hardware's default rate.
    n = std::snprintf(text, size, "%lu x %lu, %lu bits", mode->dmPelsWidth, mode->dmPelsHeight,
                      mode->dmBitsPerPel);
  }
  return n >= 0 && static_cast<std::size_t>(n) < size;
}

BOOL GetCurrentDisplayMode(DEVMODEA* mode) {
  std::memset(mode, 0, sizeof(*mode));
  mode->dmSize = sizeof(*mode);
  return EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, mode);
}

BOOL GetAdapterName(char* text, std::size_t size) {
  DISPLAY_DEVICEA device;
  std::memset(&device, 0, sizeof(device));
  device.cb = sizeof(device);
  for (DWORD index = 0; EnumDisplayDevicesA(nullptr, index, &device, 0); ++index) {
    if (device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) {
      int n = std::snprintf(text, size, "%s", device.DeviceString);
      return n >= 0 && static_cast<std::size_t>(n) < size;
    }
  }
  return FALSE;
}

BOOL GetDisplayModeAt(DWORD index, DEVMODEA* mode) {
  std::memset(mode, 0, sizeof(*mode));
  mode->dmSize = sizeof(*mode);
  return EnumDisplaySettingsA(nullptr, index, mode);
}
