// A run that offers both components, accepts the folder with both boxes
// ticked: the utility is copied and registered, then the driver installed,
// then the restart offered, in that order.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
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
#include "toolkit/toolkit_api.h"

namespace {

constexpr char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

const char kDriverInf[] =
    "[Version]\r\nSignature = \"$Windows NT$\"\r\nClass = Display\r\nProvider = Example\r\n"
    "[Manufacturer]\r\nExample = Models\r\n"
    "[Models]\r\nExample VGA Adapter = vgadrv, PCI\\VEN_1234&DEV_5678\r\n"
    "[vgadrv]\r\nCopyFiles = vga.files\r\n"
    "[vgadrv.Services]\r\nAddService = vgasvc, 2, vgasvc_Service_Inst\r\n"
    "[vgadrv.SoftwareSettings]\r\nAddReg = vga.software\r\n";

constexpr char kEntryKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Display Utility";

class FullFlowTest : public testing::Test {
 protected:
  void SetUp() override { ScriptMedium(true); }

  static void ScriptMedium(bool withUninstaller) {
    ResetProgram();
    ScriptSampleConfiguration();
    ScriptDialog(6200, {FolderAnswer("C:\\Program Files\\Display Utility")});
    FakeProfileSetFile("D:\\SETUP\\vgadrv.inf", kDriverInf);
    FakeRegistryAddKey(HKEY_LOCAL_MACHINE, kRunKey);
    // The copy made the install folder: the uninstaller goes into it.
    Toolkit().lists["STF_CREATED_FOLDERS"] = {"C:\\Program Files\\Display Utility"};
    if (withUninstaller) FakeFilesPut("D:\\SETUP\\wemunins.exe", "MZ");
  }

  static int RunSetup() {
    std::string commandLine;
    return RunToExit([&] { WinMain(nullptr, nullptr, commandLine.data(), 1); });
  }

  static bool Shown(int dialog) {
    for (const RecordedCall& call : CallsOf("FDoDialogExt"))
      if (call.args[2] == std::to_string(dialog)) return true;
    return false;
  }

  static bool Transcribed(const std::string& line) {
    const std::vector<std::string>& lines = Toolkit().transcript;
    return std::find(lines.begin(), lines.end(), line) != lines.end();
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
                       // the run note before anything is made
                       "RegSetValueExA", "GrcCopyFilesInCopyList", "FCreateProgManGroup", "FCreateProgManItem",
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
  // A person's run: the flags exactly as they always were, no quiet installation.
  EXPECT_EQ(FakeSetupSetInstallParams().Flags, static_cast<DWORD>(DI_NOBROWSE));
  EXPECT_EQ(FakeSetupDeviceInstallParams("ROOT\\LEGACY_VGASVC\\0000").Flags,
            static_cast<DWORD>(DI_NOBROWSE | DI_NEEDRESTART));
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
// The install parameters of the set and of the device ask for a quiet
// installation besides what a person's run sets, whatever the restart answer.
TEST_F(FullFlowTest, AnsweredRunInstallsTheNamedDriverAndAnswersTheRestart) {
  struct Case {
    INT restart;  // the session's restart answer
    int exit;
    bool restarts;
  };
  for (const Case c : {Case{kRestartNo, 3010, false}, Case{kRestartNotAnswered, 3010, false},
                       Case{kRestartYes, 0, true}}) {
    SetUp();
    Toolkit().runAnswers = {true, "VGADRV.INF", "pci\\ven_1234&dev_5678", c.restart};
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
    EXPECT_EQ(FakeSetupSetInstallParams().Flags, static_cast<DWORD>(DI_NOBROWSE | DI_QUIETINSTALL))
        << c.restart;
    EXPECT_EQ(FakeSetupDeviceInstallParams("ROOT\\LEGACY_VGASVC\\0000").Flags,
              static_cast<DWORD>(DI_NOBROWSE | DI_NEEDRESTART | DI_QUIETINSTALL))
        << c.restart;
    EXPECT_EQ(std::string(FakeSetupSetInstallParams().DriverPath), "D:\\SETUP\\") << c.restart;
    EXPECT_EQ(CallNames({"DoMsgBox"}).size(), 0u) << c.restart;
  }
}

// A person's run stays a person's whatever the symbol table says about the
// run's answers (a file could have tried to set them): the system's driver
// selection is shown, the install flags are the plain run's and the restart
// is asked for. Only the toolkit's session makes a run answered.
TEST_F(FullFlowTest, APersonsRunWithAnsweredSymbolsShowsTheSelectionAndThePrompt) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> symbols;
  };
  const Case cases[] = {
      {"no such symbols", {}},
      {"the answered run's symbols",
       {{"STF_UNATTENDED", "1"},
        {"STF_ANSWER_DRIVER_INF", "VGADRV.INF"},
        {"STF_ANSWER_DRIVER_MODEL", "pci\\ven_1234&dev_5678"},
        {"STF_ANSWER_RESTART", "YES"}}},
  };
  for (const Case& c : cases) {
    SetUp();
    for (const auto& [name, value] : c.symbols) Toolkit().symbols[name] = value;
    EXPECT_EQ(RunSetup(), 3010) << c.name;
    // The selection (DIF_SELECTDEVICE), then the installation on the device.
    EXPECT_EQ(
        CallTexts({"SetupDiCallClassInstaller"}),
        (std::vector<std::string>{"SetupDiCallClassInstaller(0x1,set1,<null>)",
                                  "SetupDiCallClassInstaller(0x2,set1,ROOT\\LEGACY_VGASVC\\0000)"}))
        << c.name;
    ASSERT_EQ(FakeSetupSelections().size(), 1u) << c.name;
    EXPECT_TRUE(FakeSetupSelections()[0].shown) << c.name;
    EXPECT_EQ(FakeSetupSetInstallParams().Flags, static_cast<DWORD>(DI_NOBROWSE)) << c.name;
    EXPECT_EQ(FakeSetupDeviceInstallParams("ROOT\\LEGACY_VGASVC\\0000").Flags,
              static_cast<DWORD>(DI_NOBROWSE | DI_NEEDRESTART))
        << c.name;
    EXPECT_EQ(CallTexts({"SetupPromptReboot"}),
              std::vector<std::string>{"SetupPromptReboot(<null>,frame,0)"})
        << c.name;
    EXPECT_EQ(CallNames({"ExitWindowsEx"}).size(), 0u) << c.name;
    EXPECT_FALSE(Transcribed("driver answered: VGADRV.INF / pci\\ven_1234&dev_5678")) << c.name;
  }
}

// A medium laid out without the uninstaller installs as the plain setup
// does: the utility, then the driver when it is ticked, and no
// installed-programs entry; the transcript says why.
TEST_F(FullFlowTest, AMediumWithoutTheUninstallerInstallsTheUtilityThenTheDriverWithoutAnEntry) {
  struct Case {
    const char* driverBox;
    int exit;
  };
  for (const Case c : {Case{"OFF", 0}, Case{"ON", 3010}}) {
    ScriptMedium(false);
    ScriptDialog(6200, {FolderAnswer("C:\\Program Files\\Display Utility", "ON", c.driverBox)});
    EXPECT_EQ(RunSetup(), c.exit) << c.driverBox;
    EXPECT_EQ(FailureExitActive, 0) << c.driverBox;
    EXPECT_EQ(Toolkit().copies.size(), 1u) << c.driverBox;
    EXPECT_EQ(CallNames({"FCreateProgManItem"}).size(), 1u) << c.driverBox;
    FakeRegistryValue logon;
    EXPECT_TRUE(FakeRegistryReadValue(HKEY_LOCAL_MACHINE, kRunKey, "Display Utility", &logon))
        << c.driverBox;
    EXPECT_FALSE(FakeRegistryKeyExists(HKEY_LOCAL_MACHINE, kEntryKey)) << c.driverBox;
    EXPECT_TRUE(Transcribed(
        "installed-programs entry not made: the medium has no wemunins.exe beside setup.exe"))
        << c.driverBox;
    FakeDevice device;
    EXPECT_EQ(FakeSetupFindDevice("ROOT\\LEGACY_VGASVC\\0000", &device), c.exit == 3010)
        << c.driverBox;
  }
}

// The entry's values from setupNT.ini are judged when the medium is opened:
// one of 255 characters (its bound) stops setup with the "Buffer Overflow"
// box before any screen and before anything is copied; one of 254 is
// installed as given.
TEST_F(FullFlowTest, AnEntryValueTooLongStopsSetupBeforeTheCopy) {
  struct Case {
    const char* symbol;
    const char* value;  // the entry's value it becomes
  };
  for (const Case c : {Case{"APP_DISPLAY_NAME", "DisplayName"},
                       Case{"APP_VERSION", "DisplayVersion"}, Case{"APP_PUBLISHER", "Publisher"}}) {
    for (size_t length : {size_t{254}, size_t{255}}) {
      SetUp();
      Toolkit().symbols[c.symbol] = std::string(length, 'v');
      const bool fits = length < 255;
      EXPECT_EQ(RunSetup(), fits ? 3010 : 1603) << c.symbol << length;
      EXPECT_EQ(Shown(6200), fits) << c.symbol << length;
      EXPECT_EQ(CallNames({"GrcCopyFilesInCopyList"}).size(), fits ? 1u : 0u) << c.symbol << length;
      EXPECT_EQ(CallNames({"FCreateProgManGroup"}).size(), fits ? 1u : 0u) << c.symbol << length;
      EXPECT_EQ(CallTexts({"DoMsgBox"}),
                fits ? std::vector<std::string>{}
                     : std::vector<std::string>{"DoMsgBox(Buffer Overflow,MS-Setup Error,16)"})
          << c.symbol << length;
      FakeRegistryValue value;
      EXPECT_EQ(FakeRegistryReadValue(HKEY_LOCAL_MACHINE, kEntryKey, c.value, &value), fits)
          << c.symbol << length;
      if (fits) {
        EXPECT_EQ(value.data, std::string(length, 'v') + '\0') << c.symbol;
      }
    }
  }
}

// The longest folder the utility fits in is installed whole, to the driver;
// one character longer goes to the bad-path screen before anything is copied.
TEST_F(FullFlowTest, TheLongestFolderTheUtilityFitsInNeverFailsAfterTheCopy) {
  // The logon command is the longest: 243 characters and "disptray.exe".
  const std::string longest = "C:\\" + std::string(239, 'd');
  const std::string tooLong = longest + "e";
  ScriptDialog(6200, {FolderAnswer(tooLong), FolderAnswer(longest)});
  ScriptDialog(6400, {[] {
                 DialogAnswer answer;
                 answer.event = "CONTINUE";
                 return answer;
               }()});
  EXPECT_EQ(RunSetup(), 3010);
  EXPECT_EQ(FailureExitActive, 0);
  EXPECT_TRUE(Shown(6400));
  ASSERT_EQ(Toolkit().copies.size(), 1u);
  EXPECT_EQ(Toolkit().copies[0][0].destDir, longest + "\\");
  FakeRegistryValue logon;
  ASSERT_TRUE(FakeRegistryReadValue(HKEY_LOCAL_MACHINE, kRunKey, "Display Utility", &logon));
  EXPECT_EQ(logon.data, longest + "\\disptray.exe" + '\0');
  EXPECT_TRUE(FakeRegistryKeyExists(HKEY_LOCAL_MACHINE, kEntryKey));
  FakeDevice device;
  EXPECT_TRUE(FakeSetupFindDevice("ROOT\\LEGACY_VGASVC\\0000", &device));
}

}  // namespace
