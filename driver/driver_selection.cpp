// GetSelectedDriver: the driver the user chose in the device installer's
// selection, with its INF, install section and description.
#include <cstddef>
#include <cstring>

#include "driver/display_driver.h"
#include "driver/driver_text.h"
#include "driver/trace.h"

#if defined(_WIN32) && !defined(_WIN64)
// The 32-bit device installer takes byte-packed records of exactly these
// sizes; the details end with one byte of the hardware-ID list.
static_assert(sizeof(SP_DRVINFO_DATA_V1_A) == 780, "driver record of the first form");
static_assert(sizeof(SP_DRVINFO_DETAIL_DATA_A) == 797, "driver details");
#endif
static_assert(sizeof(SP_DRVINFO_DETAIL_DATA_A) > offsetof(SP_DRVINFO_DETAIL_DATA_A, HardwareID),
              "the details hold their fixed part");

int GetSelectedDriver(HDEVINFO set, PSP_DEVINFO_DATA device, DriverSelection* selection) {
  // The record's first form: no driver date or version is needed.
  SP_DRVINFO_DATA_V1_A driver;
  std::memset(&driver, 0, sizeof driver);
  driver.cbSize = sizeof driver;
  if (SetupDiGetSelectedDriverA(set, device, reinterpret_cast<PSP_DRVINFO_DATA_A>(&driver)) != 1)
    return 0;
  Trace("Driver selected for HdevInfo", nullptr);

  // The hardware-ID list is not needed, so the call may well report that it
  // did not fit; the fixed part is filled all the same. A read that filled
  // nothing leaves the fields empty.
  SP_DRVINFO_DETAIL_DATA_A details;
  std::memset(&details, 0, sizeof details);
  details.cbSize = sizeof details;
  DWORD requiredSize = 0;
  SetupDiGetDriverInfoDetailA(set, device, reinterpret_cast<PSP_DRVINFO_DATA_A>(&driver), &details,
                              sizeof details, &requiredSize);

  bool read = CopyField(selection->InstallSection, sizeof selection->InstallSection,
                        details.SectionName, sizeof details.SectionName) &&
              CopyField(selection->InfPath, sizeof selection->InfPath, details.InfFileName,
                        sizeof details.InfFileName) &&
              CopyField(selection->DriverDescription, sizeof selection->DriverDescription,
                        details.DrvDescription, sizeof details.DrvDescription);
  // Without an INF and an install section there is no driver to install.
  if (!read || selection->InstallSection[0] == '\0' || selection->InfPath[0] == '\0') return 0;
  return 1;
}
