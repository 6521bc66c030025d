// InstallDisplayDriver from the class lookup to the device installation:
// the calls in order with their arguments, the service name cut from the
// INF, the device created or opened, and every way the routine ends with 0.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/host/driver/driver_fixture.h"
#include "tests/host/fakes/call_log.h"
#include "tests/host/fakes/fake_error.h"
#include "tests/host/fakes/fake_profile.h"
#include "tests/host/fakes/fake_registry.h"
#include "tests/host/fakes/fake_setupapi.h"
#include "tests/host/table_test.h"

namespace {

// Expected log texts are plain strings, so the GUID, device ID and key path are spelled out here
// exactly as the routine must pass them. The device ID is in capitals while the key path below
// keeps the service name as the INF writes it.
const std::string kDisplayGuid = "{4D36E968-E325-11CE-BFC1-08002BE10318}";
const std::string kDevice = "ROOT\\LEGACY_VGASVC\\0000";
const std::string kDeviceKey = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\vgasvc\\Device0";
// The log shows the size member of each structure as a number. Both structures hold pointer-sized
// members, so the number differs between 32-bit and 64-bit builds and is taken from sizeof instead
// of being written out.
const std::string kParamsSize = std::to_string(sizeof(SP_DEVINSTALL_PARAMS_A));
const std::string kRecordSize = std::to_string(sizeof(SP_DEVINFO_DATA));

using InstallDisplayDriverTest = DriverTest;

TEST_F(InstallDisplayDriverTest, InstallsTheChosenDriverOnANewLegacyDevice) {
  const std::string details = std::to_string(sizeof(SP_DRVINFO_DETAIL_DATA_A));
  EXPECT_EQ(Run(), 1);
  std::vector<std::string> expected = {
      "SetupDiClassGuidsFromNameA(Display,ptr,1,ptr)",
      "SetupDiGetClassDevsA(" + kDisplayGuid + ",<null>,0x1234,0x2)",
      TraceText("modify devinstall para"),
      "SetupDiGetDeviceInstallParamsA(set1,<null>," + kParamsSize + ")",
      "SetupDiSetDeviceInstallParamsA(set1,<null>," + kParamsSize + ",0x200,Z:\\medium\\)",
      TraceText("call :SetupDiSelectDevice"),
      "SetupDiCallClassInstaller(0x1,set1,<null>)",
      "SetupDiGetSelectedDriverA(set1,<null>," + std::to_string(sizeof(SP_DRVINFO_DATA_V1_A)) + ")",
      TraceText("Driver selected for HdevInfo"),
      "SetupDiGetDriverInfoDetailA(set1,<null>,ptr," + details + "," + details + ",ptr)",
      "GetPrivateProfileStringA(vgadrv.Services,AddService,vgadrv,ptr,128,Z:\\medium\\vgadrv.inf)",
      TraceText("Z:\\medium\\vgadrv.inf", "vgasvc, 2, vgasvc_Service_Inst"),
      TraceText("Z:\\medium\\vgadrv.inf", "vgasvc"),
      "CharUpperA(Root\\LEGACY_vgasvc\\0000)",
      "SetupDiCreateDeviceInfoA(set1," + kDevice + "," + kDisplayGuid +
          ",Example VGA Adapter,0x1234,0x2," + kRecordSize + ")",
      TraceText("call SetupDiRegisterDeviceInfo"),
      "SetupDiRegisterDeviceInfo(set1," + kDevice + ",0x1,<null>,<null>,<null>)",
      TraceText("SetupDiRegisterDeviceInfo OK!"),
      TraceText("call SetupDiSetSelectedDevice"),
      "SetupDiSetSelectedDevice(set1," + kDevice + ")",
      TraceText("call SetupDi_INSTALLDEVICE   CALL TESTDELECTED WITH deviceInfodata"),
      TraceText("modify devinstall para"),
      "SetupDiGetDeviceInstallParamsA(set1," + kDevice + "," + kParamsSize + ")",
      "SetupDiSetDeviceInstallParamsA(set1," + kDevice + "," + kParamsSize + ",0x280,Z:\\medium\\)",
      "SetupDiCallClassInstaller(0x2,set1," + kDevice + ")",
      TraceText("Call install services"),
      "SetupOpenInfFileA(Z:\\medium\\vgadrv.inf,<null>,0x2,<null>)",
      TraceText("vgadrv", "Install services :Service Section name"),
      "SetupInstallServicesFromInfSectionA(Z:\\medium\\vgadrv.inf,vgadrv,0x2)",
      "RegOpenKeyExA(HKLM,SYSTEM\\CurrentControlSet\\Services\\vgasvc\\Device0,0,0xF003F,ptr)",
      "RegCreateKeyExA(HKLM,SYSTEM\\CurrentControlSet\\Services\\vgasvc\\Device0,0,,0x0," +
          std::string("0xF003F,<null>,ptr,ptr)"),
      "SetupDiGetDeviceRegistryPropertyA(set1," + kDevice + ",0x0,ptr,ptr,128,ptr)",
      TraceText("Example VGA Adapter", "Driver description"),
      "RegSetValueExA(" + kDeviceKey + ",Device Description,0,1,Example VGA Adapter\\0,20)",
      TraceText("vgadrv.SoftwareSettings", "SoftwareSettings Section name"),
      "SetupInstallFromInfSectionA(0x1234,Z:\\medium\\vgadrv.inf,vgadrv.SoftwareSettings,0x6," +
          kDeviceKey + ",Z:\\medium\\,0x0,<null>,<null>,<null>,<null>)",
      TraceText("vgadrv.OpenGLSoftwareSettings", "SoftwareSettings Section name"),
      "SetupInstallFromInfSectionA(0x1234,Z:\\medium\\vgadrv.inf," +
          std::string("vgadrv.OpenGLSoftwareSettings,0x6,") + kDeviceKey +
          ",Z:\\medium\\,0x0,<null>,<null>,<null>,<null>)",
      "GetPrivateProfileIntA(vgadrv.GeneralConfigData,MaximumDeviceMemoryConfiguration,0," +
          std::string(kInfPath) + ")",
      "RegOpenKeyExA(HKLM," + std::string(kMemoryKey) + ",0,0x2,ptr)",
      "RegSetValueExA(HKLM\\" + std::string(kMemoryKey) + ",SystemPages,0,4,3072,4)",
      "RegCloseKey(HKLM\\" + std::string(kMemoryKey) + ")",
      "SetupDiGetDeviceRegistryPropertyA(set1," + kDevice + ",0x4,ptr,ptr,256,<null>)",
      "SetupDiEnumDeviceInfo(set1,0," + kRecordSize + ")",
      "CM_Get_DevNode_Status(ptr,ptr," + kDevice + ",0x0)",
      "SetupDiGetDeviceRegistryPropertyA(set1," + kDevice + ",0x4,ptr,ptr,256,<null>)",
      "SetupDiEnumDeviceInfo(set1,1," + kRecordSize + ")",
      "RegCloseKey(" + kDeviceKey + ")",
      "SetupCloseInfFile(Z:\\medium\\vgadrv.inf)",
      "SetupDiDestroyDeviceInfoList(set1)",
  };
  EXPECT_EQ(CallTexts(), expected);

  FakeDevice device;
  ASSERT_TRUE(FakeSetupFindDevice(kDevice, &device));
  EXPECT_TRUE(device.registered);
  EXPECT_EQ(device.installedDriver, "Example VGA Adapter");
  EXPECT_EQ(std::string(DeviceInstanceId), kDevice);
  ASSERT_EQ(FakeSetupSelections().size(), 1u);
  EXPECT_EQ(FakeSetupSelections()[0].owner, FrameWindow());
  EXPECT_EQ(FakeSetupSelections()[0].drivers, std::vector<std::string>{"Example VGA Adapter"});
}

// The parameters must be read, changed and written back, not built afresh. Bits preset in both
// flag words show this: 0x10 has to survive next to the routine's own 0x200, and 0x40 in FlagsEx
// has to come back untouched.
TEST_F(InstallDisplayDriverTest, InstallParametersGainTheirFlagsAndKeepEverythingElse) {
  FakeSetupPresetInstallFlags(0x10, 0x40);
  EXPECT_EQ(Run(), 1);
  SP_DEVINSTALL_PARAMS_A set = FakeSetupSetInstallParams();
  // 0x10 preset plus 0x200 added gives 0x210.
  EXPECT_EQ(set.Flags, 0x210u);
  EXPECT_EQ(set.FlagsEx, 0x40u);
  EXPECT_EQ(set.hwndParent, FrameWindow());
  EXPECT_STREQ(set.DriverPath, kSourceDir);
  SP_DEVINSTALL_PARAMS_A device = FakeSetupDeviceInstallParams(kDevice);
  // The device's parameters gain 0x80 on top of what the set's gain: 0x10 + 0x200 + 0x80 = 0x290.
  EXPECT_EQ(device.Flags, 0x290u);
  EXPECT_EQ(device.FlagsEx, 0x40u);
  EXPECT_STREQ(device.DriverPath, kSourceDir);
  // The selection was shown with the set's parameters in force.
  ASSERT_EQ(FakeSetupSelections().size(), 1u);
  EXPECT_EQ(FakeSetupSelections()[0].driverPath, kSourceDir);
  EXPECT_EQ(FakeSetupSelections()[0].flags, 0x210u);
}

// The AddService value, the install section it falls back to, and what the
// service name and the device instance ID come out as.
struct ServiceCase {
  const char* name;
  std::string installSection;
  std::string servicesLines;  // the services section, or nothing
  // The text as the profile lookup returns it: quotes around the whole value are already gone, and
  // the install section stands in when the key is not found.
  std::string tracedValue;
  std::string serviceName;  // as traced after the cut
  std::string usedName;     // after the fallback
  std::string instanceId;
};
// Google Test finds this overload by the argument's namespace and prints the case name in failure
// messages; without it the structure would be shown as raw bytes.
void PrintTo(const ServiceCase& c, std::ostream* os) { *os << c.name; }

// DriverTest already is a test fixture, so the parameter comes from WithParamInterface.
// TestWithParam would bring in testing::Test a second time.
class ServiceNameTest : public DriverTest, public testing::WithParamInterface<ServiceCase> {};

// The name is what stands before the first comma, with its spaces removed: "vga svc ,2" is cut to
// "vga svc " and becomes "vgasvc". If nothing is left, the install section takes its place. The
// result goes into the instance ID in capitals and into the key path as it is.
TEST_P(ServiceNameTest, CutsTheServiceNameFromAddService) {
  const ServiceCase& c = GetParam();
  FakeProfileSetFile(kInfPath, DriverInf(c.installSection, c.servicesLines));
  EXPECT_EQ(Run(), 1);
  std::vector<std::string> traces = Traces();
  // The uncut value and the cut name are traced one right after the other. Searching for the pair
  // as a sequence checks that order without fixing where in the log it stands.
  std::vector<std::string> naming = {TraceText(kInfPath, c.tracedValue),
                                     TraceText(kInfPath, c.serviceName)};
  EXPECT_NE(std::search(traces.begin(), traces.end(), naming.begin(), naming.end()), traces.end());
  EXPECT_EQ(std::string(DeviceInstanceId), c.instanceId);
  // The service name keeps its case in the key path.
  EXPECT_TRUE(FakeRegistryKeyExists(
      HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\" + c.usedName + "\\Device0"));
  // Windows looks up registry keys without regard to case, so the recorded argument is what pins
  // the spelling. The device key is the first key the routine opens, hence index 0.
  EXPECT_EQ(CallsOf("RegOpenKeyExA")[0].args[1],
            "SYSTEM\\CurrentControlSet\\Services\\" + c.usedName + "\\Device0");
}

// Two ways lead to the install section and they differ. Where the section or key is not found, the
// install section is the lookup's default and passes through the cut, so "vga drv" loses its
// space. Where the value is found but cuts to nothing, as ",2,x_Inst" does, the fallback happens
// after the cut. In QuotesStay the quotes enclose part of the value, so the profile lookup leaves
// them in place and they become part of the name.
INSTANTIATE_TEST_SUITE_P(
    AddService, ServiceNameTest,
    testing::Values(
        ServiceCase{"Sample", "vgadrv", "[vgadrv.Services]\r\nAddService = vgasvc, 2, x_Inst\r\n",
                    "vgasvc, 2, x_Inst", "vgasvc", "vgasvc", "ROOT\\LEGACY_VGASVC\\0000"},
        ServiceCase{"SpacesInside", "vgadrv", "[vgadrv.Services]\r\nAddService = vga svc ,2\r\n",
                    "vga svc ,2", "vgasvc", "vgasvc", "ROOT\\LEGACY_VGASVC\\0000"},
        ServiceCase{"BlanksInFront", "vgadrv",
                    "[vgadrv.Services]\r\nAddService = \"   vga svc ,2\"\r\n", "   vga svc ,2",
                    "vgasvc", "vgasvc", "ROOT\\LEGACY_VGASVC\\0000"},
        ServiceCase{
            "QuotesStay", "vgadrv", "[vgadrv.Services]\r\nAddService = \"vgasvc\", 2, x_Inst\r\n",
            "\"vgasvc\", 2, x_Inst", "\"vgasvc\"", "\"vgasvc\"", "ROOT\\LEGACY_\"VGASVC\"\\0000"},
        ServiceCase{"CaseKept", "vgadrv", "[vgadrv.Services]\r\nAddService = VgaSvc,2\r\n",
                    "VgaSvc,2", "VgaSvc", "VgaSvc", "ROOT\\LEGACY_VGASVC\\0000"},
        ServiceCase{"LeadingComma", "vgadrv", "[vgadrv.Services]\r\nAddService = ,2,x_Inst\r\n",
                    ",2,x_Inst", "", "vgadrv", "ROOT\\LEGACY_VGADRV\\0000"},
        ServiceCase{"OnlySpaces", "vgadrv", "[vgadrv.Services]\r\nAddService = \"   \"\r\n", "   ",
                    "", "vgadrv", "ROOT\\LEGACY_VGADRV\\0000"},
        ServiceCase{"NoServicesSection", "vga drv", "", "vga drv", "vgadrv", "vgadrv",
                    "ROOT\\LEGACY_VGADRV\\0000"},
        ServiceCase{"NoAddServiceKey", "vgadrv", "[vgadrv.Services]\r\nOther = 1\r\n", "vgadrv",
                    "vgadrv", "vgadrv", "ROOT\\LEGACY_VGADRV\\0000"}),
    CaseName());

// The fallback is the install section unchanged, its space included, and the
// device installer refuses an instance ID with a space in it.
TEST_F(InstallDisplayDriverTest, TheFallbackKeepsTheInstallSectionUnchanged) {
  // ",2" cuts to an empty name, so "vga drv" is used after the spaces were dropped and keeps its
  // own. The same section reached as the lookup's default would have installed as "vgadrv".
  FakeProfileSetFile(kInfPath, DriverInf("vga drv", "[vga drv.Services]\r\nAddService = ,2\r\n"));
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(CallsOf("SetupDiCreateDeviceInfoA")[0].args[1], "ROOT\\LEGACY_VGA DRV\\0000");
  EXPECT_EQ(Traces().back(), TraceText("CreateDeviceInfo error"));
}

// The cut removes spaces and no other blanks, so the tab reaches the instance ID. The refusal
// comes from the device creation, by which time DeviceInstanceId has been filled in.
TEST_F(InstallDisplayDriverTest, ATabStaysInTheNameAndTheDeviceInstallerRefusesTheId) {
  FakeProfileSetFile(kInfPath,
                     DriverInf("vgadrv", "[vgadrv.Services]\r\nAddService = \"vga\tsvc,2\"\r\n"));
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(std::string(DeviceInstanceId), "ROOT\\LEGACY_VGA\tSVC\\0000");
  std::vector<std::string> traces = Traces();
  EXPECT_EQ(traces.back(), TraceText("CreateDeviceInfo error"));
  EXPECT_FALSE(Called("SetupDiSetSelectedDevice"));
}

// What creating the device meets, and how the routine goes on.
struct DeviceCase {
  const char* name;
  bool existing;         // the device is in the tree already
  bool existingPresent;  // ... and present, so already in the set
  const char* failCall;  // a call that fails, or nothing
  DWORD error;
  std::vector<std::string> traces;  // between the naming and the selected device
  int result;
};
void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.name; }

class CreateDeviceTest : public DriverTest, public testing::WithParamInterface<DeviceCase> {};

// Creation has three outcomes. A new device is registered and selected; one that exists already is
// opened and selected without registration; any other failure, or a failed open, ends the routine
// before the selection.
TEST_P(CreateDeviceTest, CreatesOrOpensTheDevice) {
  const DeviceCase& c = GetParam();
  if (c.existing) FakeSetupAddDevice(kDevice, "vgasvc", 0, c.existingPresent);
  if (c.failCall) FakeSetupFailCall(c.failCall, c.error);
  EXPECT_EQ(Run(), c.result);
  std::vector<std::string> traces = Traces();
  // Matches the trace of the cut name and not that of the whole value before it, which reads
  // "vgasvc, 2, ..." in the standard INF. What follows belongs to the device.
  auto named = std::find(traces.begin(), traces.end(), TraceText(kInfPath, "vgasvc"));
  ASSERT_NE(named, traces.end());
  std::vector<std::string> after(named + 1, traces.end());
  // Traces beyond the expected ones are dropped, since a successful run goes on tracing. Taking
  // the smaller size keeps resize from padding a short list with empty strings, which would blur
  // the failure message.
  after.resize(std::min(after.size(), c.traces.size()));
  EXPECT_EQ(after, c.traces);
  // Only a created device is registered; a record that names no device goes
  // no further.
  EXPECT_EQ(Called("SetupDiRegisterDeviceInfo"), !c.existing && c.failCall == nullptr);
  EXPECT_EQ(Called("SetupDiOpenDeviceInfoA"), c.existing);
  // The result alone does not tell whether a device was selected: ExistingInTheSet selects its
  // device and still ends with 0, because the installation that follows fails.
  bool named_device = c.result == 1 || c.existingPresent;
  EXPECT_EQ(Called("SetupDiSetSelectedDevice"), named_device);
}

// In the two cases where the device exists and can be opened, the traces are the same although the
// results differ; what separates them is whether the device was in the set when the driver was
// selected.
INSTANTIATE_TEST_SUITE_P(
    Device, CreateDeviceTest,
    testing::Values(DeviceCase{"Created",
                               false,
                               false,
                               nullptr,
                               0,
                               {TraceText("call SetupDiRegisterDeviceInfo"),
                                TraceText("SetupDiRegisterDeviceInfo OK!"),
                                TraceText("call SetupDiSetSelectedDevice")},
                               1},
                    DeviceCase{"ExistingOpened",
                               true,
                               false,
                               nullptr,
                               0,
                               {TraceText("CreateDeviceInfo : Get a Already Exist DEvinst"),
                                TraceText("call SetupDiSetSelectedDevice")},
                               1},
                    // Already in the set, the device inherits no driver: the installer has
                    // none to install.
                    DeviceCase{"ExistingInTheSet",
                               true,
                               true,
                               nullptr,
                               0,
                               {TraceText("CreateDeviceInfo : Get a Already Exist DEvinst"),
                                TraceText("call SetupDiSetSelectedDevice")},
                               0},
                    DeviceCase{"ExistingNotOpened",
                               true,
                               false,
                               "SetupDiOpenDeviceInfoA",
                               ERROR_INVALID_PARAMETER,
                               {TraceText("CreateDeviceInfo : Get a Already Exist DEvinst")},
                               0},
                    DeviceCase{"CreateFailedOtherwise",
                               false,
                               false,
                               "SetupDiCreateDeviceInfoA",
                               ERROR_INVALID_PARAMETER,
                               {TraceText("CreateDeviceInfo error")},
                               0}),
    CaseName());

// An early end still has to release the device set, so the destroying call is the last one logged.
// The single read of the install parameters is the one for the set; the device's own read is never
// reached.
TEST_F(InstallDisplayDriverTest, ARecordThatNamesNoDeviceEndsTheRoutineAtItsTrace) {
  FakeSetupFailCall("SetupDiCreateDeviceInfoA", ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Traces().back(), TraceText("CreateDeviceInfo error"));
  EXPECT_EQ(CallNames().back(), "SetupDiDestroyDeviceInfoList");
  EXPECT_EQ(CallsOf("SetupDiGetDeviceInstallParamsA").size(), 1u);
}

struct RegisterCase {
  const char* name;
  // The error the registration ends with; 0 lets it succeed.
  DWORD error;
  const char* trace;
};
void PrintTo(const RegisterCase& c, std::ostream* os) { *os << c.name; }

class RegisterDeviceTest : public DriverTest, public testing::WithParamInterface<RegisterCase> {};

// A failed registration is traced but does not stop the routine. Two class installer calls, the
// selection and then the installation, show that it went on to the end.
TEST_P(RegisterDeviceTest, AnyOutcomeOfTheRegistrationGoesOn) {
  FakeSetupSetRegisterError(GetParam().error);
  EXPECT_EQ(Run(), 1);
  std::vector<std::string> traces = Traces();
  auto at = std::find(traces.begin(), traces.end(), TraceText("call SetupDiRegisterDeviceInfo"));
  ASSERT_NE(at, traces.end());
  // Guards the at[1] below in case the announcing trace is the last one.
  ASSERT_NE(at + 1, traces.end());
  EXPECT_EQ(at[1], TraceText(GetParam().trace));
  EXPECT_EQ(CallsOf("SetupDiCallClassInstaller").size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Registration, RegisterDeviceTest,
    testing::Values(RegisterCase{"Registered", 0, "SetupDiRegisterDeviceInfo OK!"},
                    RegisterCase{"Duplicate", ERROR_DUPLICATE_FOUND,
                                 "SetupDiRegisterDeviceInfo Find a Duplicate DevInst"},
                    RegisterCase{"OtherFailure", ERROR_INVALID_PARAMETER,
                                 "SetupDiRegisterDeviceInfo error"}),
    CaseName());

// Error 0x4C7 is ERROR_CANCELLED. Its text is traced ahead of the routine's own message, and the
// buffer that FormatMessageA allocated is handed back with LocalFree. GetLastError has to come
// straight after the failed call, before another call can change the value.
TEST_F(InstallDisplayDriverTest, ACancelledSelectionEndsWithTheSystemsTextAndResult0) {
  FakeSetupCancelSelection(ERROR_CANCELLED);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Traces(), (std::vector<std::string>{
                          TraceText("modify devinstall para"),
                          TraceText("call :SetupDiSelectDevice"),
                          TraceText("The operation was cancelled.\r\n"),
                          TraceText("error:SetupDi_SELECTDEVICE"),
                      }));
  EXPECT_EQ(CallTexts({"SetupDiCallClassInstaller", "GetLastError", "FormatMessageA", "LocalFree"}),
            (std::vector<std::string>{
                "SetupDiCallClassInstaller(0x1,set1,<null>)",
                "GetLastError(0x4C7)",
                "FormatMessageA(0x1100,<null>,0x4C7,0x400,ptr,0,<null>)",
                "LocalFree(ptr)",
            }));
  EXPECT_FALSE(Called("SetupDiCreateDeviceInfoA"));
}

// When the system has no message for a code, FormatMessageA allocates no buffer. There is then
// nothing to trace and nothing to free, and the routine's own message follows directly.
TEST_F(InstallDisplayDriverTest, AnErrorWithoutATextIsNeitherTracedNorReleased) {
  FakeSetupCancelSelection(0xE000020F);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Traces(), (std::vector<std::string>{
                          TraceText("modify devinstall para"),
                          TraceText("call :SetupDiSelectDevice"),
                          TraceText("error:SetupDi_SELECTDEVICE"),
                      }));
  EXPECT_FALSE(Called("LocalFree"));
}

TEST_F(InstallDisplayDriverTest, AFailedInstallationEndsWithTheSystemsTextAlone) {
  // The 2 makes the second class installer call fail. The first is the selection, which must
  // succeed for the routine to get as far as the installation.
  FakeSetupFailCall("SetupDiCallClassInstaller", ERROR_NO_DRIVER_SELECTED, 2);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Traces().back(), TraceText("No driver is selected.\r\n"));
  // The services are installed from the INF after the device, so a failed installation never opens
  // it.
  EXPECT_FALSE(Called("SetupOpenInfFileA"));
}

// The install parameters' read or write failing, for the set or for the device.
struct ParamsCase {
  const char* name;
  const char* call;
  // Which call of that name fails: the first is for the set, the second for the device.
  int occurrence;
  const char* trace;
  bool deviceMade;
};
void PrintTo(const ParamsCase& c, std::ostream* os) { *os << c.name; }

class InstallParamsTest : public DriverTest, public testing::WithParamInterface<ParamsCase> {};

// Reading and writing the parameters happens once for the set and once for the device, with the
// same traces. The trace cannot tell the two apart, so the calls around it do: a failure for the
// set comes before the selection, one for the device after the device was created.
TEST_P(InstallParamsTest, AFailureEndsTheRoutineWith0) {
  FakeSetupFailCall(GetParam().call, ERROR_INVALID_PARAMETER, GetParam().occurrence);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Traces().back(), TraceText(GetParam().trace));
  EXPECT_EQ(Called("SetupDiCreateDeviceInfoA"), GetParam().deviceMade);
  // A failure for the device leaves one class installer call, the selection; the installation is
  // not requested.
  EXPECT_EQ(CallsOf("SetupDiCallClassInstaller").size(), GetParam().deviceMade ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    InstallParams, InstallParamsTest,
    testing::Values(ParamsCase{"ReadOfTheSet", "SetupDiGetDeviceInstallParamsA", 1,
                               "error:SetupDiGetDeviceInstallParams", false},
                    ParamsCase{"WriteOfTheSet", "SetupDiSetDeviceInstallParamsA", 1,
                               "error:SetupDiSetDeviceInstallParams", false},
                    ParamsCase{"ReadOfTheDevice", "SetupDiGetDeviceInstallParamsA", 2,
                               "error:SetupDiGetDeviceInstallParams", true},
                    ParamsCase{"WriteOfTheDevice", "SetupDiSetDeviceInstallParamsA", 2,
                               "error:SetupDiSetDeviceInstallParams", true}),
    CaseName());

// Early ends: the class, the set and the selected driver.
struct EarlyCase {
  const char* name;
  const char* call;  // a call that fails, or nothing
  // The number of classes the lookup reports. The lookup can succeed and still report 0, which has
  // to end the routine as a failed lookup does.
  DWORD classCount;
  // What fetching the selected driver returns. The routine accepts exactly 1, so 2 ends it
  // although it is not zero.
  BOOL selectedResult;
  std::vector<std::string> traces;
  // What the chosen driver's details give: its install section, and whether
  // they name its INF file.
  std::string installSection = "vgadrv";
  // These last two members have defaults, so rows that do not concern the driver's details can
  // leave them out.
  bool infNamed = true;
};
void PrintTo(const EarlyCase& c, std::ostream* os) { *os << c.name; }

class EarlyEndTest : public DriverTest, public testing::WithParamInterface<EarlyCase> {};

TEST_P(EarlyEndTest, EndsWith0BeforeAnyDeviceIsMade) {
  const EarlyCase& c = GetParam();
  if (c.call) FakeSetupFailCall(c.call, ERROR_INVALID_PARAMETER);
  FakeSetupSetClassCount(c.classCount);
  FakeSetupSetSelectedDriverResult(c.selectedResult);
  FakeProfileSetFile(kInfPath, DriverInf(c.installSection, ""));
  if (!c.infNamed) FakeSetupOmitDetailsInfName();
  EXPECT_EQ(Run(), 0);
  // The complete list is compared, so a trace beyond the point where the routine should have ended
  // fails the case.
  EXPECT_EQ(Traces(), c.traces);
  EXPECT_FALSE(Called("GetPrivateProfileStringA"));
  EXPECT_FALSE(Called("SetupDiCreateDeviceInfoA"));
}

// Two of the cases, a selected driver that cannot be fetched and a result other than 1, end right
// here without a trace of their own.
const std::vector<std::string> kUpToTheSelection = {TraceText("modify devinstall para"),
                                                    TraceText("call :SetupDiSelectDevice")};
// Works on a copy, so the shared list stays as it is for the other rows.
std::vector<std::string> UpToTheSelectionAnd(std::vector<std::string> more) {
  std::vector<std::string> traces = kUpToTheSelection;
  traces.insert(traces.end(), more.begin(), more.end());
  return traces;
}

INSTANTIATE_TEST_SUITE_P(
    BeforeAnyDevice, EarlyEndTest,
    testing::Values(
        EarlyCase{"NoClass",
                  "SetupDiClassGuidsFromNameA",
                  1,
                  TRUE,
                  {TraceText("error: SetupDiClassGuidsFromName")}},
        EarlyCase{"ClassLookupFindsNone",
                  nullptr,
                  0,
                  TRUE,
                  {TraceText("error: SetupDiClassGuidsFromName")}},
        EarlyCase{"NoSet", "SetupDiGetClassDevsA", 1, TRUE, {TraceText("error: DiGetClassDevs")}},
        EarlyCase{"NoSelectedDriver", "SetupDiGetSelectedDriverA", 1, TRUE, kUpToTheSelection},
        EarlyCase{"SelectedDriverResultNot1", nullptr, 1, 2, kUpToTheSelection},
        EarlyCase{"NoDriverDetails", "SetupDiGetDriverInfoDetailA", 1, TRUE,
                  UpToTheSelectionAnd({TraceText("Driver selected for HdevInfo")})},
        // Without an install section or an INF there is no driver to install.
        EarlyCase{"NoInstallSection", nullptr, 1, TRUE,
                  UpToTheSelectionAnd({TraceText("Driver selected for HdevInfo")}), ""},
        EarlyCase{"NoInfFile", nullptr, 1, TRUE,
                  UpToTheSelectionAnd({TraceText("Driver selected for HdevInfo")}), "vgadrv",
                  false}),
    CaseName());

// The "AddService" value is read into 128 bytes, so at most 127 characters
// of it arrive. A value that filled them before any "," may have been cut,
// and a name cut from it would be another service's: refused before any
// device is made. The default, the install section, passes the same cut.
struct ServiceValueCase {
  const char* name;
  std::string installSection;
  std::string value;  // the AddService line's value; empty: no services section
  int result;
  std::string service;  // the service installed, or the detail of the refusal's trace
};
void PrintTo(const ServiceValueCase& c, std::ostream* os) { *os << c.name; }

class ServiceValueTest : public InstallDisplayDriverTest,
                         public testing::WithParamInterface<ServiceValueCase> {};

TEST_P(ServiceValueTest, ReadsAtMost127CharactersAndRefusesAValueThatMayHaveBeenCut) {
  const ServiceValueCase& c = GetParam();
  FakeProfileSetFile(
      kInfPath, DriverInf(c.installSection,
                          c.value.empty() ? ""
                                          : "[" + c.installSection +
                                                ".Services]\r\nAddService = " + c.value + "\r\n"));
  EXPECT_EQ(Run(), c.result);
  EXPECT_EQ(CallsOf("GetPrivateProfileStringA")[0].args[4], "128");
  if (c.result == 1) {
    EXPECT_TRUE(FakeRegistryKeyExists(
        HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\" + c.service + "\\Device0"));
    return;
  }
  EXPECT_EQ(Traces().back(), TraceText("error: name too long", c.service));
  EXPECT_STREQ(outcome.reason, "the driver's service name is too long");
  EXPECT_FALSE(Called("CharUpperA"));
  EXPECT_FALSE(Called("SetupDiCreateDeviceInfoA"));
}

INSTANTIATE_TEST_SUITE_P(
    Cut, ServiceValueTest,
    testing::Values(ServiceValueCase{"LongestNameBeforeAComma", "vgadrv",
                                     std::string(126, 's') + ",", 1, std::string(126, 's')},
                    ServiceValueCase{"OneShortOfTheBuffer", "vgadrv", std::string(126, 'v'), 1,
                                     std::string(126, 'v')},
                    ServiceValueCase{"FillsTheBuffer", "vgadrv", std::string(127, 'v'), 0,
                                     std::string(127, 'v')},
                    ServiceValueCase{"LongerThanTheBuffer", "vgadrv", std::string(600, 'v'), 0,
                                     std::string(127, 'v')},
                    ServiceValueCase{"CommaInsideTheBuffer", "vgadrv",
                                     "vgasvc, 2, " + std::string(600, 'x'), 1, "vgasvc"},
                    ServiceValueCase{"LongInstallSectionAsDefault", std::string(LINE_LEN - 1, 'i'),
                                     "", 0, std::string(127, 'i')},
                    ServiceValueCase{"InstallSectionAsDefaultThatFits", std::string(126, 'i'), "",
                                     1, std::string(126, 'i')}),
    CaseName());

// The section itself is within limits, but the names built from it pass 255 characters: 240 plus
// 17 for ".SoftwareSettings", 23 for ".OpenGLSoftwareSettings" and 18 for ".GeneralConfigData". A
// name cut short would point at a different section.
TEST_F(InstallDisplayDriverTest, ALongInstallSectionWithAShortServiceInstallsWithWholeNames) {
  std::string section(240, 'i');
  FakeProfileSetFile(kInfPath,
                     DriverInf(section, "[" + section + ".Services]\r\nAddService = vgasvc,2\r\n"));
  EXPECT_EQ(Run(), 1);
  std::vector<RecordedCall> applied = CallsOf("SetupInstallFromInfSectionA");
  ASSERT_EQ(applied.size(), 2u);
  EXPECT_EQ(applied[0].args[2], section + ".SoftwareSettings");
  EXPECT_EQ(applied[1].args[2], section + ".OpenGLSoftwareSettings");
  EXPECT_EQ(CallsOf("GetPrivateProfileIntA")[0].args[0], section + ".GeneralConfigData");
}

TEST_F(InstallDisplayDriverTest, AnInfPathLongerThan255CharactersIsUsedWhole) {
  std::string folder = "Z:\\" + std::string(244, 'm') + "\\";
  std::string inf = folder + "vgadrv.inf";
  ASSERT_GT(inf.size(), 255u);
  FakeProfileSetFile(inf, StandardInf());
  EXPECT_EQ(InstallDisplayDriver(FrameWindow(), folder.c_str(), nullptr, &outcome), 1);
  EXPECT_EQ(CallsOf("GetPrivateProfileStringA")[0].args[5], inf);
  EXPECT_EQ(CallsOf("SetupOpenInfFileA")[0].args[0], inf);
  EXPECT_EQ(CallsOf("GetPrivateProfileIntA")[0].args[3], inf);
}

TEST_F(InstallDisplayDriverTest, ASourceFolderLongerThanDriverPathIsNeverHandedOnCut) {
  std::string folder = "Z:\\" + std::string(MAX_PATH, 'm') + "\\";
  EXPECT_EQ(InstallDisplayDriver(FrameWindow(), folder.c_str(), nullptr, &outcome), 0);
  EXPECT_EQ(Traces().back(), TraceText("error:SetupDiSetDeviceInstallParams"));
  EXPECT_FALSE(Called("SetupDiSetDeviceInstallParamsA"));
}

struct SeparatorCase {
  const char* name;
  std::string servicesLines;
  std::string installSection;
  // The name as refused, after the cut and, where that left nothing, after the fallback.
  std::string serviceName;
};
void PrintTo(const SeparatorCase& c, std::ostream* os) { *os << c.name; }

class SeparatorTest : public DriverTest, public testing::WithParamInterface<SeparatorCase> {};

// The name becomes one component of both the instance ID and the key path, where a backslash would
// add levels of its own. The check therefore comes before the device is created and before a
// registry key is opened.
TEST_P(SeparatorTest, AServiceNameWithAPathSeparatorIsRefused) {
  FakeProfileSetFile(kInfPath, DriverInf(GetParam().installSection, GetParam().servicesLines));
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Traces().back(),
            TraceText("error: service name holds a path separator", GetParam().serviceName));
  EXPECT_FALSE(Called("SetupDiCreateDeviceInfoA"));
  EXPECT_FALSE(Called("RegOpenKeyExA"));
}

// InTheFallback shows that the check is made on the name finally used: ",2" cuts to nothing, and
// the slash arrives with the install section.
INSTANTIATE_TEST_SUITE_P(
    Refused, SeparatorTest,
    testing::Values(SeparatorCase{"Backslash",
                                  "[vgadrv.Services]\r\nAddService = ..\\..\\Evil,2\r\n", "vgadrv",
                                  "..\\..\\Evil"},
                    SeparatorCase{"Slash", "[vgadrv.Services]\r\nAddService = vga/svc,2\r\n",
                                  "vgadrv", "vga/svc"},
                    SeparatorCase{"InTheFallback", "[vga/drv.Services]\r\nAddService = ,2\r\n",
                                  "vga/drv", "vga/drv"}),
    CaseName());

}  // namespace
