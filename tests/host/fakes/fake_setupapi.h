// Double of the device installer (SetupAPI) and of the Configuration
// Manager's device status. It keeps a device tree that outlives the device
// information sets, builds driver lists from the INF files of the profile
// double's folders, and lets a test script the user's driver choice, the
// outcome of a registration and the failure of any call.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

// The GUID of the class "Display".
extern const GUID kFakeDisplayClass;

// Adds a device to the tree; a present one is found by SetupDiGetClassDevsA
// with DIGCF_PRESENT. An empty service means the device has none.
DEVINST FakeSetupAddDevice(const std::string& instanceId, const std::string& service, ULONG status,
                           bool present = true);

struct FakeDevice {
  std::string instanceId;
  std::string service;
  std::string description;
  ULONG status;
  bool present;
  bool registered;
  std::string installedDriver;  // description of the driver installed on it, if any
};
// The device of the tree (or one created in a set) with this instance ID,
// compared without regard to case.
bool FakeSetupFindDevice(const std::string& instanceId, FakeDevice* device);

// The user's answer to the driver selection: the driver listed with this
// description (by default the first one listed), or a cancel that leaves
// `error` as the last error.
void FakeSetupChooseDriver(const std::string& description);
void FakeSetupCancelSelection(DWORD error);

struct FakeSelection {
  std::string driverPath;  // the folder the list was built from
  DWORD flags;             // the install parameters' flags
  HWND owner;
  std::vector<std::string> drivers;  // descriptions, in the order listed
  bool shown = true;                 // the selection window; false for a list built without one
};
// Every driver selection shown and every driver list built, in order.
const std::vector<FakeSelection>& FakeSetupSelections();

// How SetupDiClassGuidsFromNameA answers for "Display": the number of
// classes of that name (1 unless set).
void FakeSetupSetClassCount(DWORD count);
// The result SetupDiGetSelectedDriverA gives when a driver is selected.
void FakeSetupSetSelectedDriverResult(BOOL result);
// The driver details name no INF file, as for a driver that the class
// installer listed without one.
void FakeSetupOmitDetailsInfName();
// The outcome of SetupDiRegisterDeviceInfo: 0 registers the device, any
// other value fails with it as the last error (ERROR_DUPLICATE_FOUND ...).
void FakeSetupSetRegisterError(DWORD error);
// The status a device has once a driver is installed on it (DN_STARTED
// unless set).
void FakeSetupSetInstalledStatus(ULONG status);
// The Flags and FlagsEx that fresh install parameters start with.
void FakeSetupPresetInstallFlags(DWORD flags, DWORD flagsEx);

// The call fails, with `error` as the last error (or as its result for
// CM_Get_DevNode_Status): its occurrence-th call counted from 1, or every
// call when occurrence is 0.
void FakeSetupFailCall(const std::string& call, DWORD error, int occurrence = 0);

struct FakeStateChange {
  std::string instanceId;
  DWORD stateChange;
  DWORD scope;
  DWORD hwProfile;
};
// Every state change carried out, in order.
const std::vector<FakeStateChange>& FakeSetupStateChanges();

// Install parameters of the set's own level (the last set made) and of a
// device in it, as they stand.
SP_DEVINSTALL_PARAMS_A FakeSetupSetInstallParams();
SP_DEVINSTALL_PARAMS_A FakeSetupDeviceInstallParams(const std::string& instanceId);

// Sets and INF handles not yet released.
int FakeSetupOpenSets();
int FakeSetupOpenInfs();
