// GetSelectedDriver: the driver the user chose in the device installer's
// selection, with its INF, install section and description; and, in an
// answered run, SelectAnsweredDriver, which chooses it in the user's stead.
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "driver/display_driver.h"
#include "driver/driver_text.h"
#include "driver/trace.h"
#include "platform/format_text.h"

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

namespace {

// Driver details with room for a long hardware-ID list.
union DriverDetails {
  SP_DRVINFO_DETAIL_DATA_A details;
  char bytes[4096];
};

// Whether the listed driver is the answered one: its INF file is the named
// file of the medium, and the model is its description or one of the IDs in
// its hardware-ID list.
bool IsAnsweredDriver(HDEVINFO set, SP_DRVINFO_DATA_V1_A* driver, const DriverAnswer& answer) {
  DriverDetails found;
  std::memset(&found, 0, sizeof found);
  found.details.cbSize = sizeof found.details;
  DWORD requiredSize = 0;
  // A list too long for the buffer leaves the fixed part filled all the same.
  SetupDiGetDriverInfoDetailA(set, nullptr, reinterpret_cast<PSP_DRVINFO_DATA_A>(driver),
                              &found.details, sizeof found.bytes - 1, &requiredSize);
  found.bytes[sizeof found.bytes - 1] = '\0';
  if (strnlen(found.details.InfFileName, sizeof found.details.InfFileName) ==
          sizeof found.details.InfFileName ||
      !SameAsciiText(FileNamePart(found.details.InfFileName), answer.infName))
    return false;
  if (strnlen(driver->Description, sizeof driver->Description) < sizeof driver->Description &&
      SameAsciiText(driver->Description, answer.model))
    return true;
  const char* end = found.bytes + sizeof found.bytes - 1;
  for (const char* id = found.details.HardwareID; id < end && *id != '\0';
       id += std::strlen(id) + 1)
    if (SameAsciiText(id, answer.model)) return true;
  return false;
}

}  // namespace

int SelectAnsweredDriver(HDEVINFO set, const DriverAnswer& answer, DriverOutcome* outcome) {
  Trace("answered driver choice", answer.model);
  if (answer.infName == nullptr || answer.infName[0] == '\0' || answer.model == nullptr ||
      answer.model[0] == '\0') {
    Trace("error: no driver answered", nullptr);
    return DriverFails(outcome, "the answer file names no driver to install", nullptr);
  }
  if (!SetupDiBuildDriverInfoList(set, nullptr, SPDIT_CLASSDRIVER)) {
    Trace("error: SetupDiBuildDriverInfoList", nullptr);
    return DriverFails(outcome, "the device installer could not list the drivers on the medium",
                       nullptr);
  }
  SP_DRVINFO_DATA_V1_A driver;
  for (DWORD index = 0;; ++index) {
    std::memset(&driver, 0, sizeof driver);
    driver.cbSize = sizeof driver;
    if (!SetupDiEnumDriverInfoA(set, nullptr, SPDIT_CLASSDRIVER, index,
                                reinterpret_cast<PSP_DRVINFO_DATA_A>(&driver))) {
      Trace("error: answered driver not on the medium", answer.infName);
      char named[sizeof DriverOutcome::reason];
      const bool fits =
          Formed(FormatText(named, sizeof named, "%s in %s", answer.model, answer.infName),
                 sizeof named);
      return DriverFails(outcome, "the driver that the answer file names is not on the medium",
                         fits ? named : nullptr);
    }
    if (IsAnsweredDriver(set, &driver, answer)) break;
  }
  if (!SetupDiSetSelectedDriverA(set, nullptr, reinterpret_cast<PSP_DRVINFO_DATA_A>(&driver))) {
    Trace("error: SetupDiSetSelectedDriver", nullptr);
    return DriverFails(outcome, "the device installer did not take the answered driver", nullptr);
  }
  Trace("answered driver selected", driver.Description);
  return 1;
}
