// DisableOtherDisplayServices, run as the last working step of the
// installation: which devices of the set are disabled, in which scope, and
// with which traces.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "tests/host/driver/driver_fixture.h"
#include "tests/host/fakes/call_log.h"
#include "tests/host/fakes/fake_profile.h"
#include "tests/host/fakes/fake_setupapi.h"
#include "tests/host/table_test.h"

namespace {

struct PresentDevice {
  std::string instanceId;
  std::string service;
  ULONG status;
};

struct WalkCase {
  const char* name;
  std::vector<PresentDevice> devices;  // present before the installation
  const char* failCall;                // a call that fails, or nothing
  int occurrence;
  std::vector<std::string> traces;    // the walk's traces
  std::vector<std::string> disabled;  // instance IDs, in order
  DWORD enumerations;                 // SetupDiEnumDeviceInfo calls
};
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

const char kFound[] = "FOund a Previous service other than this , disable it";

class OtherDisplayServicesTest : public DriverTest, public testing::WithParamInterface<WalkCase> {};

TEST_P(OtherDisplayServicesTest, DisablesRunningDevicesOfOtherServicesEverywhere) {
  const WalkCase& c = GetParam();
  for (const PresentDevice& device : c.devices)
    FakeSetupAddDevice(device.instanceId, device.service, device.status);
  if (c.failCall) FakeSetupFailCall(c.failCall, ERROR_INVALID_PARAMETER, c.occurrence);
  EXPECT_EQ(Run(), 1);

  std::vector<std::string> traces = Traces();
  auto walk =
      std::find(traces.begin(), traces.end(),
                TraceText("vgadrv.OpenGLSoftwareSettings", "SoftwareSettings Section name"));
  ASSERT_NE(walk, traces.end());
  EXPECT_EQ(std::vector<std::string>(walk + 1, traces.end()), c.traces);

  std::vector<std::string> disabled;
  for (const FakeStateChange& change : FakeSetupStateChanges()) {
    disabled.push_back(change.instanceId);
    EXPECT_EQ(change.stateChange, static_cast<DWORD>(DICS_DISABLE));
    EXPECT_EQ(change.scope, static_cast<DWORD>(DICS_FLAG_GLOBAL));
    EXPECT_EQ(change.hwProfile, 0u);
  }
  EXPECT_EQ(disabled, c.disabled);
  EXPECT_EQ(CallsOf("SetupDiEnumDeviceInfo").size(), c.enumerations);
}

const PresentDevice kOldRunning{"PCI\\VEN_1111&DEV_2222\\3&0", "oldvga", DN_STARTED};
const PresentDevice kOldStopped{"PCI\\VEN_1111&DEV_2222\\3&1", "oldvga", 0};
const PresentDevice kSameOtherCase{"PCI\\VEN_3333&DEV_4444\\3&0", "VGASVC", DN_STARTED | 0x2};
const PresentDevice kNoService{"PCI\\VEN_5555&DEV_6666\\3&0", "", DN_STARTED};

// Device order in the set: the present devices, then the new device.
INSTANTIATE_TEST_SUITE_P(
    Walk, OtherDisplayServicesTest,
    testing::Values(WalkCase{"OnlyTheNewDevice", {}, nullptr, 0, {}, {}, 2},
                    WalkCase{"NotRunning", {kOldStopped}, nullptr, 0, {}, {}, 3},
                    WalkCase{"SameServiceInAnotherCase", {kSameOtherCase}, nullptr, 0, {}, {}, 3},
                    WalkCase{"AnotherServiceRunning",
                             {kOldRunning},
                             nullptr,
                             0,
                             {TraceText(kFound, "oldvga"), TraceText("change state OK")},
                             {kOldRunning.instanceId},
                             3},
                    WalkCase{"ParametersNotAttached",
                             {kOldRunning},
                             "SetupDiSetClassInstallParamsA",
                             0,
                             {TraceText(kFound, "oldvga")},
                             {},
                             3},
                    WalkCase{"StateNotChanged",
                             {kOldRunning},
                             "SetupDiChangeState",
                             0,
                             {TraceText(kFound, "oldvga")},
                             {},
                             3},
                    // The second enumeration fails: the walk ends there.
                    WalkCase{"EndsAtTheFirstFailedEnumeration",
                             {kOldStopped, kOldRunning},
                             "SetupDiEnumDeviceInfo",
                             2,
                             {},
                             {},
                             2},
                    // A service that cannot be read is an empty text, never the one read
                    // for the device before.
                    WalkCase{"UnreadableServiceIsEmpty",
                             {kOldRunning, kNoService},
                             nullptr,
                             0,
                             {TraceText(kFound, "oldvga"), TraceText("change state OK"),
                              TraceText(kFound, ""), TraceText("change state OK")},
                             {kOldRunning.instanceId, kNoService.instanceId},
                             4},
                    // A status that cannot be read counts as not running.
                    WalkCase{"StatusNotRead", {kOldRunning}, "CM_Get_DevNode_Status", 1, {}, {}, 3},
                    // The new device's own service is not read at the start (the
                    // description is the first property read): the new device is still
                    // left running, the other one is disabled.
                    WalkCase{"OwnServiceUnreadable",
                             {kOldRunning},
                             "SetupDiGetDeviceRegistryPropertyA",
                             2,
                             {TraceText(kFound, "oldvga"), TraceText("change state OK")},
                             {kOldRunning.instanceId},
                             3}),
    CaseName());

// The new driver's service against a running device's: the letters A to Z
// count equal to a to z in either text, and the ASCII signs that lie 0x20
// apart as letters do are told apart. (A device installer takes only ASCII in
// an instance ID, so the new device's service is ASCII here; the bytes above
// it are held to the comparison in driver_text_test.cpp.)
struct ServiceCompareCase {
  const char* name;
  std::string ownService;    // as the INF's AddService names it
  std::string otherService;  // of the running device
  bool disabled;
};
void PrintTo(const ServiceCompareCase& c, std::ostream* os) { *os << c.name; }

class ServiceCompareTest : public DriverTest,
                           public testing::WithParamInterface<ServiceCompareCase> {};

TEST_P(ServiceCompareTest, OnlyAsciiLettersCompareWithoutCase) {
  const ServiceCompareCase& c = GetParam();
  FakeProfileSetFile(
      kInfPath,
      DriverInf("vgadrv", "[vgadrv.Services]\r\nAddService = " + c.ownService + ", 2, x_Inst\r\n"));
  FakeSetupAddDevice(kOldRunning.instanceId, c.otherService, DN_STARTED);
  EXPECT_EQ(Run(), 1);
  std::vector<std::string> disabled;
  std::transform(FakeSetupStateChanges().begin(), FakeSetupStateChanges().end(),
                 std::back_inserter(disabled),
                 [](const FakeStateChange& change) { return change.instanceId; });
  EXPECT_EQ(disabled, c.disabled ? std::vector<std::string>{kOldRunning.instanceId}
                                 : std::vector<std::string>{});
  EXPECT_EQ(CallTexts({"Trace"}).back(), c.disabled ? TraceText("change state OK")
                                                    : TraceText("vgadrv.OpenGLSoftwareSettings",
                                                                "SoftwareSettings Section name"));
}

INSTANTIATE_TEST_SUITE_P(
    Services, ServiceCompareTest,
    testing::Values(ServiceCompareCase{"OtherInCapitals", "vgasvc", "VGASVC", false},
                    ServiceCompareCase{"OwnInCapitals", "VGASVC", "vgasvc", false},
                    ServiceCompareCase{"BothMixed", "VgaSvc", "vGAsVC", false},
                    ServiceCompareCase{"AtAgainstBacktick", "vga@svc", "vga`svc", true},
                    ServiceCompareCase{"BracketAgainstBrace", "vga{svc", "VGA[SVC", true},
                    ServiceCompareCase{"OtherLonger", "vgasvc", "vgasvc2", true},
                    ServiceCompareCase{"OwnLonger", "vgasvc2", "VGASVC", true}),
    CaseName());

TEST_F(DriverTest, AnOwnServiceThatCannotBeReadIsComparedAsEmpty) {
  // The INF names no service, so the new device has none to read.
  FakeProfileSetFile(kInfPath, DriverInf("vgadrv", ""));
  FakeSetupAddDevice(kOldRunning.instanceId, "oldvga", DN_STARTED);
  FakeSetupAddDevice(kNoService.instanceId, "", DN_STARTED);
  EXPECT_EQ(Run(), 1);
  ASSERT_EQ(FakeSetupStateChanges().size(), 1u);
  EXPECT_EQ(FakeSetupStateChanges()[0].instanceId, kOldRunning.instanceId);
  FakeDevice device;
  ASSERT_TRUE(FakeSetupFindDevice(kOldRunning.instanceId, &device));
  EXPECT_EQ(device.status & DN_STARTED, 0u);
}

}  // namespace
