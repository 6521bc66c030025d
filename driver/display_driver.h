// Installing the display driver through the system's device installer.
#pragma once

#include <cstring>

#include "platform/platform.h"

// The driver an answered run installs, as the answer file names it: the INF
// file on the medium (its file name) and the model, the driver's description
// or one of its hardware IDs, both compared without regard to ASCII case.
// Empty texts: the answer file names no driver.
struct DriverAnswer {
  LPCSTR infName;
  LPCSTR model;
};

// How an installation that returned 0 ended: why, as a short phrase for the
// user ("the device installer could not install the driver: ..."), and
// whether it was the user's own cancel of the driver selection. The program
// tells the user; this subsystem shows nothing.
struct DriverOutcome {
  char reason[512];
  int cancelled;
};

// Lets the user choose the driver from the INF files in sourceDir (or takes
// the answered one from that list when answer is given, showing nothing and
// asking the device installer for a quiet installation), registers and
// installs a root-enumerated legacy display device for it, writes its
// settings and disables the other running display drivers. 1 on success, 0
// when a step of the selection or installation failed; outcome, when given,
// then says why (it is emptied first). owner owns every window the device
// installer shows.
int InstallDisplayDriver(HWND owner, LPCSTR sourceDir, const DriverAnswer* answer,
                         DriverOutcome* outcome);

// The chosen driver as the device installer describes it. Each field holds
// the whole of its field in the driver details, so no name is ever cut.
struct DriverSelection {
  char InfPath[MAX_PATH];
  char InstallSection[LINE_LEN];
  char DriverDescription[LINE_LEN];
};

// Answered run: makes the answered driver, found in the device installer's
// driver list for the set (built from the INF files in DriverPath), the set's
// selected driver. 1 when it was found and selected, else 0 with the reason
// in outcome.
int SelectAnsweredDriver(HDEVINFO set, const DriverAnswer& answer, DriverOutcome* outcome);

// Every failure of the installation ends here: the reason (phrase, and
// ": detail" when a detail is given) into outcome when there is one. Always
// 0, for the step to return.
int DriverFails(DriverOutcome* outcome, LPCSTR phrase, LPCSTR detail);

// Reads the driver selected for device of set (null: for the set as a whole)
// into selection. 1 when a selected driver and its details were read, else 0.
int GetSelectedDriver(HDEVINFO set, PSP_DEVINFO_DATA device, DriverSelection* selection);

// Sets the memory manager's "SystemPages" from the INF's
// "MaximumDeviceMemoryConfiguration" when that value is not 0.
void ApplyMemoryConfiguration(LPCSTR infPath, LPCSTR installSection);

// Disables, in all hardware profiles, every running display device of set
// whose service is not the service of device.
void DisableOtherDisplayServices(HDEVINFO set, PSP_DEVINFO_DATA device);

// The class install parameters that disable a device in all hardware
// profiles: set on the device, then carried out by SetupDiChangeState.
inline SP_PROPCHANGE_PARAMS GlobalDisableRequest() {
  SP_PROPCHANGE_PARAMS change;
  std::memset(&change, 0, sizeof change);
  change.ClassInstallHeader.cbSize = sizeof change.ClassInstallHeader;
  change.ClassInstallHeader.InstallFunction = DIF_PROPERTYCHANGE;
  change.StateChange = DICS_DISABLE;
  change.Scope = DICS_FLAG_GLOBAL;
  change.HwProfile = 0;
  return change;
}

// The instance ID of the driver's legacy device, upper-cased; it keeps its
// text until the process ends.
extern char DeviceInstanceId[MAX_DEVICE_ID_LEN];
