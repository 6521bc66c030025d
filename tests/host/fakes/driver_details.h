// The details record of a driver, filled the way the device installer fills
// it, for the two stand-ins that answer SetupDiGetDriverInfoDetailA: the
// host double and the test completion of Wine's device installer.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"

// The driver's own texts; hardwareIds is a multi-string with its two NULs.
struct DriverDetailTexts {
  const char* section;
  const char* infPath;
  const char* description;
  const std::string& hardwareIds;
};

// Fills details (size bytes, may be null) and *requiredSize: the fixed part
// whenever the buffer holds it, the hardware-ID list only whole. 0, or the
// error the call fails with.
inline DWORD FillDriverDetails(const DriverDetailTexts& texts, PSP_DRVINFO_DETAIL_DATA_A details,
                               DWORD size, PDWORD requiredSize) {
  if (details != nullptr && (details->cbSize != sizeof *details || size < sizeof *details))
    return ERROR_INVALID_USER_BUFFER;
  const DWORD needed = static_cast<DWORD>(offsetof(SP_DRVINFO_DETAIL_DATA_A, HardwareID) +
                                          texts.hardwareIds.size());
  if (requiredSize != nullptr) *requiredSize = needed;
  if (details == nullptr) return ERROR_INSUFFICIENT_BUFFER;
  details->CompatIDsOffset = 0;
  details->CompatIDsLength = 0;
  (void)std::snprintf(details->SectionName, sizeof details->SectionName, "%s", texts.section);
  (void)std::snprintf(details->InfFileName, sizeof details->InfFileName, "%s", texts.infPath);
  (void)std::snprintf(details->DrvDescription, sizeof details->DrvDescription, "%s",
                      texts.description);
  if (needed > size) return ERROR_INSUFFICIENT_BUFFER;
  std::memcpy(details->HardwareID, texts.hardwareIds.data(), texts.hardwareIds.size());
  return 0;
}
