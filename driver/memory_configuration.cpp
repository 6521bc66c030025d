// ApplyMemoryConfiguration: the system pages the driver asks for in its INF.
#include <cstdio>

#include "driver/display_driver.h"
#include "driver/driver_text.h"
#include "platform/format_text.h"

void ApplyMemoryConfiguration(LPCSTR infPath, LPCSTR installSection) {
  char section[LINE_LEN + sizeof(".GeneralConfigData") - 1];
  if (!Formed(FormatText(section, sizeof section, "%s.%s", installSection, "GeneralConfigData"),
              sizeof section))
    return;

  UINT configuration =
      GetPrivateProfileIntA(section, "MaximumDeviceMemoryConfiguration", 0, infPath);
  if (configuration == 0) return;

  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                    "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management", 0,
                    KEY_SET_VALUE, &key) != ERROR_SUCCESS)
    return;
  // 1536 pages for each unit, in 32 bits like the value itself.
  DWORD systemPages = (static_cast<DWORD>(configuration) * 3u) << 9;
  RegSetValueExA(key, "SystemPages", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&systemPages),
                 sizeof systemPages);
  RegCloseKey(key);
}
