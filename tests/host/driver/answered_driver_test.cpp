// The driver choice of an answered run: the driver the answer file names is
// taken from the device installer's list for the medium and made the set's
// selected driver, without the selection window; a driver that is not there,
// or none named, ends the driver path at the selection step. And the reason
// every way the path ends with 0 gives the user.
#include <string>
#include <vector>

#include "tests/host/driver/driver_fixture.h"
#include "tests/host/fakes/call_log.h"
#include "tests/host/fakes/fake_error.h"
#include "tests/host/fakes/fake_profile.h"
#include "tests/host/fakes/fake_setupapi.h"
#include "tests/host/table_test.h"

namespace {

using Strings = std::vector<std::string>;

// A second INF on the medium, with two models of its own.
const char kOtherInf[] =
    "[Version]\r\nSignature = \"$Windows NT$\"\r\nClass = Display\r\nProvider = Other\r\n"
    "[Manufacturer]\r\nOther = Models\r\n"
    "[Models]\r\n\"Other Adapter\" = othdrv, PCI\\VEN_9999&DEV_0001\r\n"
    "\"Other Adapter Pro\" = othpro, PCI\\VEN_9999&DEV_0002, PCI\\CC_0300\r\n"
    "[othdrv]\r\n[othdrv.Services]\r\nAddService = othsvc, 2, oth_Inst\r\n"
    "[othpro]\r\n[othpro.Services]\r\nAddService = prosvc, 2, pro_Inst\r\n";

struct AnswerCase {
  const char* name;
  const char* infName;
  const char* model;
  int result;
  const char* installedOn;  // the device the driver went on, "" for none
  const char* driver;       // its description
  const char* reason;       // the outcome's reason
  Strings traces;           // of the selection step
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class AnsweredDriverTest : public DriverTest, public testing::WithParamInterface<AnswerCase> {};

TEST_P(AnsweredDriverTest, TakesTheNamedDriverOrEndsAtTheSelection) {
  const AnswerCase& c = GetParam();
  FakeProfileSetFile("Z:\\medium\\other.inf", kOtherInf);
  const DriverAnswer answer = {c.infName, c.model};
  EXPECT_EQ(InstallDisplayDriver(FrameWindow(), kSourceDir, &answer, &outcome), c.result);
  EXPECT_STREQ(outcome.reason, c.reason);
  EXPECT_EQ(outcome.cancelled, 0);

  // The device installer's selection window never opens.
  for (const std::string& call : CallTexts({"SetupDiCallClassInstaller"}))
    EXPECT_NE(call, "SetupDiCallClassInstaller(0x1,set1,<null>)");
  for (const FakeSelection& list : FakeSetupSelections()) {
    EXPECT_FALSE(list.shown);
    EXPECT_EQ(list.driverPath, kSourceDir);  // the list is the medium's
  }

  Strings traces;
  for (const std::string& trace : Traces()) {
    if (trace.find("answered") != std::string::npos || trace.find("error") != std::string::npos ||
        trace.find("Driver selected") != std::string::npos)
      traces.push_back(trace);
  }
  EXPECT_EQ(traces, c.traces);

  FakeDevice device;
  if (c.installedOn[0] != '\0') {
    ASSERT_TRUE(FakeSetupFindDevice(c.installedOn, &device));
    EXPECT_EQ(device.installedDriver, c.driver);
  } else {
    EXPECT_FALSE(Called("SetupDiCreateDeviceInfoA"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AnsweredDriverTest,
    testing::Values(
        AnswerCase{"ByDescription",
                   "vgadrv.inf",
                   "Example VGA Adapter",
                   1,
                   "ROOT\\LEGACY_VGASVC\\0000",
                   "Example VGA Adapter",
                   "",
                   {TraceText("answered driver choice", "Example VGA Adapter"),
                    TraceText("answered driver selected", "Example VGA Adapter"),
                    TraceText("Driver selected for HdevInfo")}},
        // The INF's name and the model are compared without regard to case;
        // a compatible ID of the list names the driver as well.
        AnswerCase{"ByHardwareIdInTheSecondInf",
                   "OTHER.INF",
                   "pci\\cc_0300",
                   1,
                   "ROOT\\LEGACY_PROSVC\\0000",
                   "Other Adapter Pro",
                   "",
                   {TraceText("answered driver choice", "pci\\cc_0300"),
                    TraceText("answered driver selected", "Other Adapter Pro"),
                    TraceText("Driver selected for HdevInfo")}},
        AnswerCase{"ModelNotInThatInf",
                   "vgadrv.inf",
                   "Other Adapter",
                   0,
                   "",
                   "",
                   "the driver that the answer file names is not on the medium: Other Adapter in "
                   "vgadrv.inf",
                   {TraceText("answered driver choice", "Other Adapter"),
                    TraceText("error: answered driver not on the medium", "vgadrv.inf")}},
        AnswerCase{"InfNotOnTheMedium",
                   "wemdisp.inf",
                   "Example VGA Adapter",
                   0,
                   "",
                   "",
                   "the driver that the answer file names is not on the medium: Example VGA "
                   "Adapter in wemdisp.inf",
                   {TraceText("answered driver choice", "Example VGA Adapter"),
                    TraceText("error: answered driver not on the medium", "wemdisp.inf")}},
        AnswerCase{
            "NoDriverNamed",
            "",
            "",
            0,
            "",
            "",
            "the answer file names no driver to install",
            {TraceText("answered driver choice", ""), TraceText("error: no driver answered")}}),
    CaseName());

TEST_F(DriverTest, NoDriverNamedAsksTheDeviceInstallerNothing) {
  const DriverAnswer answer = {"", ""};
  EXPECT_EQ(InstallDisplayDriver(FrameWindow(), kSourceDir, &answer, &outcome), 0);
  EXPECT_FALSE(Called("SetupDiBuildDriverInfoList"));
  EXPECT_FALSE(Called("SetupDiCallClassInstaller"));
}

// An answered run asks the device installer for a quiet installation, on the
// set's parameters and on the device's, so that what would ask a person
// fails instead of waiting; a person's run gains exactly the flags it always
// did. Every other bit and field stays as read.
struct QuietCase {
  const char* name;
  bool answered;
  DWORD setFlags;
  DWORD deviceFlags;
};
void PrintTo(const QuietCase& c, std::ostream* os) { *os << c.name; }

class QuietInstallTest : public DriverTest, public testing::WithParamInterface<QuietCase> {};

TEST_P(QuietInstallTest, OnlyAnAnsweredRunAsksForAQuietInstallation) {
  const QuietCase& c = GetParam();
  FakeSetupPresetInstallFlags(0x10, 0x40);
  const DriverAnswer answer = {"vgadrv.inf", "Example VGA Adapter"};
  EXPECT_EQ(
      InstallDisplayDriver(FrameWindow(), kSourceDir, c.answered ? &answer : nullptr, &outcome), 1);
  SP_DEVINSTALL_PARAMS_A set = FakeSetupSetInstallParams();
  EXPECT_EQ(set.Flags, c.setFlags);
  EXPECT_EQ(set.FlagsEx, 0x40u);
  EXPECT_STREQ(set.DriverPath, kSourceDir);
  SP_DEVINSTALL_PARAMS_A device = FakeSetupDeviceInstallParams("ROOT\\LEGACY_VGASVC\\0000");
  EXPECT_EQ(device.Flags, c.deviceFlags);
  EXPECT_EQ(device.FlagsEx, 0x40u);
  // The parameters were in force when the driver was installed.
  FakeDevice installed;
  ASSERT_TRUE(FakeSetupFindDevice("ROOT\\LEGACY_VGASVC\\0000", &installed));
  EXPECT_EQ(installed.installedDriver, "Example VGA Adapter");
}

INSTANTIATE_TEST_SUITE_P(
    Flags, QuietInstallTest,
    testing::Values(QuietCase{"PersonsRun", false, 0x10 | DI_NOBROWSE,
                              0x10 | DI_NOBROWSE | DI_NEEDRESTART},
                    QuietCase{"AnsweredRun", true, 0x10 | DI_NOBROWSE | DI_QUIETINSTALL,
                              0x10 | DI_NOBROWSE | DI_NEEDRESTART | DI_QUIETINSTALL}),
    CaseName());

// What the user is told when the path ends with 0, for each kind of ending;
// only the user's cancel of the selection counts as that.
struct EndCase {
  const char* name;
  std::function<void()> script;
  const char* reason;
  int cancelled;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class EndWithZeroTest : public DriverTest, public testing::WithParamInterface<EndCase> {};

TEST_P(EndWithZeroTest, GivesItsReasonAndALaterSuccessClearsIt) {
  const EndCase& c = GetParam();
  c.script();
  EXPECT_EQ(Run(), 0);
  EXPECT_STREQ(outcome.reason, c.reason);
  EXPECT_EQ(outcome.cancelled, c.cancelled);
  // A later success leaves no reason behind.
  TearDown();
  SetUp();
  EXPECT_EQ(Run(), 1);
  EXPECT_STREQ(outcome.reason, "");
  EXPECT_EQ(outcome.cancelled, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, EndWithZeroTest,
    testing::Values(
        EndCase{"NoClass", [] { FakeSetupSetClassCount(0); },
                "the device installer does not know the class Display", 0},
        EndCase{"NoSet", [] { FakeSetupFailCall("SetupDiGetClassDevsA", ERROR_INVALID_DATA); },
                "the device installer could not list the display devices", 0},
        EndCase{
            "SetParameters",
            [] { FakeSetupFailCall("SetupDiGetDeviceInstallParamsA", ERROR_INVALID_PARAMETER, 1); },
            "the device installer's parameters could not be read", 0},
        EndCase{"SelectionCancelled", [] { FakeSetupCancelSelection(ERROR_CANCELLED); },
                "the driver selection was cancelled", 1},
        EndCase{"SelectionFailed", [] { FakeSetupCancelSelection(ERROR_NO_DRIVER_SELECTED); },
                "the driver selection failed: No driver is selected", 0},
        EndCase{"InstallationFailed",
                [] { FakeSetupFailCall("SetupDiCallClassInstaller", ERROR_NO_DRIVER_SELECTED, 2); },
                "the device installer could not install the driver: No driver is selected", 0},
        EndCase{
            "DeviceParameters",
            [] { FakeSetupFailCall("SetupDiSetDeviceInstallParamsA", ERROR_INVALID_PARAMETER, 2); },
            "the device installer's parameters could not be set", 0}),
    CaseName());

}  // namespace
