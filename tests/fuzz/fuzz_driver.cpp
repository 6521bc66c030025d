// The driver installation on the doubles of the device installer, the
// registry and the profile files, with the medium's driver INF fuzzed. The
// input: a header of 4 bytes (what the system does: which call fails and
// when, the user's choice, devices already running), then the INF and, after
// a form feed, a second INF in the same folder. Whatever the INF holds and
// whichever call fails, the routine ends with 0 or 1, releases every set,
// INF handle, registry key and error text it took, opens no key but its
// service's Device0 key and the memory manager's, and reports success only
// for a device that the device installer was asked to install, registered
// unless the registration was scripted to fail.
#include <cstdint>

#include "driver/display_driver.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/host/fakes/call_log.h"
#include "tests/host/fakes/fake_error.h"
#include "tests/host/fakes/fake_profile.h"
#include "tests/host/fakes/fake_registry.h"
#include "tests/host/fakes/fake_setupapi.h"

namespace {

constexpr char kSourceDir[] = "Z:\\medium\\";
constexpr char kMemoryKey[] =
    "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management";

const char* const kFailingCalls[] = {
    "SetupDiClassGuidsFromNameA",
    "SetupDiGetClassDevsA",
    "SetupDiGetDeviceInstallParamsA",
    "SetupDiSetDeviceInstallParamsA",
    "SetupDiCallClassInstaller",
    "SetupDiGetSelectedDriverA",
    "SetupDiGetDriverInfoDetailA",
    "SetupDiCreateDeviceInfoA",
    "SetupDiOpenDeviceInfoA",
    "SetupDiEnumDeviceInfo",
    "CM_Get_DevNode_Status",
    "SetupOpenInfFileA",
    "SetupInstallServicesFromInfSectionA",
    "SetupInstallFromInfSectionA",
};
constexpr size_t kCallCount = sizeof kFailingCalls / sizeof kFailingCalls[0];

HWND Owner() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234)); }

void ScriptSystem(const uint8_t* header) {
  FakeRegistryAddKey(HKEY_LOCAL_MACHINE, kMemoryKey);
  FakeSetErrorText(ERROR_CANCELLED, "The operation was cancelled.\r\n");
  const uint8_t flags = header[0];
  if (header[1] % (kCallCount + 1) != 0)
    FakeSetupFailCall(kFailingCalls[header[1] % (kCallCount + 1) - 1], ERROR_ACCESS_DENIED,
                      header[2] % 4);
  if (flags & 0x01) FakeSetupCancelSelection(ERROR_CANCELLED);
  if (flags & 0x02) FakeSetupSetRegisterError(ERROR_DUPLICATE_FOUND);
  if (flags & 0x04) FakeSetupSetInstalledStatus(0);
  if (flags & 0x08) FakeSetupSetSelectedDriverResult(FALSE);
  if (flags & 0x10) FakeSetupSetClassCount(header[3] % 3);
  if (flags & 0x20) FakeRegistryFailSetValue(ERROR_ACCESS_DENIED);
  if (flags & 0x40) FakeSetupAddDevice("PCI\\VEN_1111&DEV_2222\\3&0", "oldvga", DN_STARTED);
  if (flags & 0x80) FakeSetupAddDevice("PCI\\VEN_3333&DEV_4444\\3&0", "VGASVC", DN_STARTED);
}

void PrintCalls() {
  for (const std::string& call : CallTexts()) (void)std::fprintf(stderr, "  %s\n", call.c_str());
}

// The keys the installation may open or create: the driver's Device0 key
// straight under its service, and the memory manager's.
bool IsExpectedKey(const std::string& path) {
  static const std::string kServices = "SYSTEM\\CurrentControlSet\\Services\\";
  static const std::string kDevice0 = "\\Device0";
  if (path == kMemoryKey) return true;
  if (path.compare(0, kServices.size(), kServices) != 0 ||
      path.size() <= kServices.size() + kDevice0.size() ||
      path.compare(path.size() - kDevice0.size(), kDevice0.size(), kDevice0) != 0)
    return false;
  const std::string service =
      path.substr(kServices.size(), path.size() - kServices.size() - kDevice0.size());
  return service.find_first_of("\\/") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::g_onFailure = PrintCalls;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  ResetAllFakes();
  ScriptSystem(data);
  const std::vector<std::string> infs = fuzz::Parts(fuzz::Bytes(data + 4, size - 4), 2);
  FakeProfileSetFile("Z:\\medium\\vgadrv.inf", infs[0]);
  if (!infs[1].empty()) FakeProfileSetFile("Z:\\medium\\other.inf", infs[1]);

  DriverOutcome outcome = {};
  const int result = InstallDisplayDriver(Owner(), kSourceDir, nullptr, &outcome);
  FUZZ_CHECK(result == 0 || result == 1);
  FUZZ_CHECK((result == 1) == (outcome.reason[0] == '\0'));
  FUZZ_CHECK(FakeSetupOpenSets() == 0);
  FUZZ_CHECK(FakeSetupOpenInfs() == 0);
  FUZZ_CHECK(FakeRegistryOpenHandles() == 0);
  FUZZ_CHECK(FakeOutstandingErrorTexts() == 0);
  for (const char* call : {"RegOpenKeyExA", "RegCreateKeyExA"})
    for (const RecordedCall& opened : CallsOf(call)) FUZZ_CHECK(IsExpectedKey(opened.args[1]));
  // A failed registration is traced and the installation goes on without it.
  if (result == 1 && (data[0] & 0x02) == 0) {
    FakeDevice device;
    FUZZ_CHECK(FakeSetupFindDevice(DeviceInstanceId, &device));
    FUZZ_CHECK(device.registered);
    FUZZ_CHECK(!CallsOf("SetupInstallFromInfSectionA").empty() ||
               !CallsOf("SetupDiCallClassInstaller").empty());
  }
  return 0;
}
