// A run that offers both components, accepts the folder with both boxes
// ticked: the utility is copied and registered, then the driver installed,
// then the restart offered, in that order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "setup/setup_state.h"
#include "tests/host/fakes/call_log.h"
#include "tests/host/fakes/fake_files.h"
#include "tests/host/fakes/fake_kernel.h"
#include "tests/host/fakes/fake_profile.h"
#include "tests/host/fakes/fake_registry.h"
#include "tests/host/fakes/fake_setupapi.h"
#include "tests/host/fakes/fake_toolkit.h"
#include "tests/host/fakes/sample_setup.h"
#include "toolkit/setup_session.h"

namespace {

constexpr char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

const char kDriverInf[] =
    "[Version]\r\nSignature = \"$Windows NT$\"\r\nClass = Display\r\nProvider = Example\r\n"
    "[Manufacturer]\r\nExample = Models\r\n"
    "[Models]\r\nExample VGA Adapter = vgadrv, PCI\\VEN_1234&DEV_5678\r\n"
    "[vgadrv]\r\nCopyFiles = vga.files\r\n"
    "[vgadrv.Services]\r\nAddService = vgasvc, 2, vgasvc_Service_Inst\r\n"
    "[vgadrv.SoftwareSettings]\r\nAddReg = vga.software\r\n";

class FullFlowTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetProgram();
    ScriptSampleConfiguration();
    ScriptDialog(6200, {FolderAnswer("C:\\Program Files\\Display Utility")});
    FakeProfileSetFile("D:\\SETUP\\vgadrv.inf", kDriverInf);
    FakeRegistryAddKey(HKEY_LOCAL_MACHINE, kRunKey);
    FakeFilesPut("D:\\SETUP\\wemunins.exe", "MZ");
  }
};

TEST_F(FullFlowTest, CopiesRegistersTheUtilityThenInstallsTheDriverAndOffersARestart) {
  std::string commandLine;
  // Installed; the restart prompt returned without a restart begun.
  EXPECT_EQ(RunToExit([&] { WinMain(nullptr, nullptr, commandLine.data(), 1); }), 3010);

  std::vector<std::string> order;
  for (const std::string& name :
       CallNames({"GrcCopyFilesInCopyList", "FCreateProgManGroup", "FCreateProgManItem",
                  "WritePrivateProfileStringA", "RegSetValueExA", "SetupDiCallClassInstaller",
                  "SetupDiCreateDeviceInfoA", "SetupPromptReboot", "ExitProcess"}))
    if (order.empty() || order.back() != name) order.push_back(name);
  EXPECT_EQ(order, (std::vector<std::string>{
                       "GrcCopyFilesInCopyList", "FCreateProgManGroup", "FCreateProgManItem",
                       // the install log, the logon value, then the installed-programs
                       // entry with the install record
                       "WritePrivateProfileStringA", "RegSetValueExA", "SetupDiCallClassInstaller",
                       "SetupDiCreateDeviceInfoA", "SetupDiCallClassInstaller", "RegSetValueExA",
                       "SetupPromptReboot", "ExitProcess"}));

  ASSERT_EQ(Toolkit().copies.size(), 1u);
  EXPECT_EQ(Toolkit().copies[0][0].destDir, "C:\\Program Files\\Display Utility\\");
  FakeRegistryValue logon;
  ASSERT_TRUE(FakeRegistryReadValue(HKEY_LOCAL_MACHINE, kRunKey, "Display Utility", &logon));
  EXPECT_EQ(logon.data, std::string("\"C:\\Program Files\\Display Utility\\disptray.exe\"") + '\0');
  EXPECT_NE(FakeProfileFileText("C:\\WINNT\\wemsetup.log")
                .find("path=C:\\Program Files\\Display "
                      "Utility\\"),
            std::string::npos);
  FakeRegistryValue uninstall;
  ASSERT_TRUE(FakeRegistryReadValue(HKEY_LOCAL_MACHINE,
                                    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
                                    "Display Utility",
                                    "UninstallString", &uninstall));
  EXPECT_EQ(uninstall.data,
            std::string("\"C:\\Program Files\\Display Utility\\wemunins.exe\"") + '\0');
  FakeDevice device;
  ASSERT_TRUE(FakeSetupFindDevice("ROOT\\LEGACY_VGASVC\\0000", &device));
  EXPECT_EQ(device.installedDriver, "Example VGA Adapter");
  EXPECT_EQ(CallTexts({"SetupPromptReboot"}),
            std::vector<std::string>{"SetupPromptReboot(<null>,frame,0)"});
}

// A copy that does not complete ends at the failure screen: no group, log or
// logon value, no driver and no restart offer.
TEST_F(FullFlowTest, ACopyThatDoesNotCompleteInstallsNothingMore) {
  for (int result : {1, 48}) {
    SetUp();
    Toolkit().copyResult = result;
    std::string commandLine;
    EXPECT_EQ(RunToExit([&] { WinMain(nullptr, nullptr, commandLine.data(), 1); }),
              result == 48 ? 1602 : 1603)
        << result;
    EXPECT_EQ(
        CallNames({"GrcCopyFilesInCopyList", "FCreateProgManGroup", "WritePrivateProfileStringA",
                   "RegOpenKeyExA", "SetupDiCreateDeviceInfoA", "SetupDiCallClassInstaller",
                   "SetupPromptReboot", "TerminateFrame", "TerminateInstall", "ExitProcess"}),
        (std::vector<std::string>{"GrcCopyFilesInCopyList", "TerminateFrame", "TerminateInstall",
                                  "ExitProcess"}))
        << result;
    EXPECT_EQ(FailureExitActive, 1) << result;
  }
}

// An answered run that names the driver: the driver is taken from the
// device installer's list for the medium without its selection window, the
// installation goes on as for a person's choice, no restart prompt is shown,
// and the run ends with 3010 unless the answer file asks for the restart.
// The install parameters of the set and of the device are as a person's run
// leaves them, whatever the restart answer.
TEST_F(FullFlowTest, AnsweredRunInstallsTheNamedDriverAndAnswersTheRestart) {
  struct Case {
    const char* restart;  // STF_ANSWER_RESTART
    int exit;
    bool restarts;
  };
  for (const Case c : {Case{"NO", 3010, false}, Case{"", 3010, false}, Case{"YES", 0, true}}) {
    SetUp();
    Toolkit().symbols["STF_UNATTENDED"] = "1";
    Toolkit().symbols["STF_ANSWER_DRIVER_INF"] = "VGADRV.INF";
    Toolkit().symbols["STF_ANSWER_DRIVER_MODEL"] = "pci\\ven_1234&dev_5678";
    Toolkit().symbols["STF_ANSWER_RESTART"] = c.restart;
    std::string commandLine = "/answers D:\\answers.ini";
    EXPECT_EQ(RunToExit([&] { WinMain(nullptr, nullptr, commandLine.data(), 1); }), c.exit)
        << c.restart;

    FakeDevice device;
    ASSERT_TRUE(FakeSetupFindDevice("ROOT\\LEGACY_VGASVC\\0000", &device)) << c.restart;
    EXPECT_EQ(device.installedDriver, "Example VGA Adapter") << c.restart;
    // Nothing waits for a person: no selection window, no restart prompt.
    EXPECT_EQ(
        CallTexts({"SetupDiCallClassInstaller"}),
        std::vector<std::string>{"SetupDiCallClassInstaller(0x2,set1,ROOT\\LEGACY_VGASVC\\0000)"})
        << c.restart;
    for (const FakeSelection& list : FakeSetupSelections()) EXPECT_FALSE(list.shown) << c.restart;
    EXPECT_EQ(CallNames({"SetupPromptReboot"}).size(), 0u) << c.restart;
    EXPECT_EQ(CallNames({"ExitWindowsEx"}).size(), c.restarts ? 1u : 0u) << c.restart;
    EXPECT_EQ(FakeSetupSetInstallParams().Flags, static_cast<DWORD>(DI_NOBROWSE)) << c.restart;
    EXPECT_EQ(FakeSetupDeviceInstallParams("ROOT\\LEGACY_VGASVC\\0000").Flags,
              static_cast<DWORD>(DI_NOBROWSE | DI_NEEDRESTART))
        << c.restart;
    EXPECT_EQ(std::string(FakeSetupSetInstallParams().DriverPath), "D:\\SETUP\\") << c.restart;
    EXPECT_EQ(CallNames({"DoMsgBox"}).size(), 0u) << c.restart;
  }
}

}  // namespace
