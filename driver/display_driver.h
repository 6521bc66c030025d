// Installing the display driver through the system's device installer.
#pragma once

#include "platform/platform.h"

// Lets the user choose the driver from the INF files in sourceDir, registers
// and installs a root-enumerated legacy display device for it, writes its
// settings and disables the other running display drivers. 1 on success, 0
// when a step of the selection or installation failed. owner owns every
// window the device installer shows.
int InstallDisplayDriver(HWND owner, LPCSTR sourceDir);

// The chosen driver as the device installer describes it. Each field holds
// the whole of its field in the driver details, so no name is ever cut.
struct DriverSelection {
  char InfPath[MAX_PATH];
  char InstallSection[LINE_LEN];
  char DriverDescription[LINE_LEN];
};

// Reads the driver selected for device of set (null: for the set as a whole)
// into selection. 1 when a selected driver and its details were read, else 0.
int GetSelectedDriver(HDEVINFO set, PSP_DEVINFO_DATA device, DriverSelection* selection);

// Sets the memory manager's "SystemPages" from the INF's
// "MaximumDeviceMemoryConfiguration" when that value is not 0.
void ApplyMemoryConfiguration(LPCSTR infPath, LPCSTR installSection);

// Disables, in all hardware profiles, every running display device of set
// whose service is not the service of device.
void DisableOtherDisplayServices(HDEVINFO set, PSP_DEVINFO_DATA device);

// The instance ID of the driver's legacy device, upper-cased; it keeps its
// text until the process ends.
extern char DeviceInstanceId[MAX_DEVICE_ID_LEN];
