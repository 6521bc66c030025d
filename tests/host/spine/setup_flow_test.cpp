// The entry routine: start-up, configuration, the choice of screens and
// components, the installations in order, the restart prompt and the end.
#include <string>
#include <vector>

#include "tests/host/fakes/fake_reboot.h"
#include "tests/host/spine/spine_fixture.h"
#include "toolkit/toolkit_api.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using Strings = std::vector<std::string>;

class SetupFlow : public SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    ScriptSampleConfiguration();
  }

  static int RunSetup(const char* commandLine = "") {
    std::string text = commandLine;
    return RunToExit([&] { WinMain(nullptr, nullptr, text.data(), 1); });
  }

  // What the flow installed, in order.
  static Strings Installs() {
    return CallTexts({"BuildUtilityFileList", "InstallUtilityFiles", "InstallDisplayDriver",
                      "SetupPromptReboot"});
  }
};

TEST_F(SetupFlow, StartUpSequence) {
  ScriptDialog(6200, {Folder("C:\\Util")});
  User().screenWidth = 1280;
  User().screenHeight = 1024;
  ASSERT_EQ(RunSetup("/answers \"a b.ini\""), static_cast<int>(kExitRestartNeeded));
  const Strings start = CallTexts();
  ASSERT_GE(start.size(), 12u);
  // The DLL search is restricted before the toolkit, the first DLL that is
  // not the system's, is called.
  EXPECT_THAT(
      Strings(start.begin(), start.begin() + 12),
      ElementsAre("RestrictDllSearch()", "GetModuleFileNameA(<null>,256)",
                  "InitializeFrame(/answers \"a b.ini\")",
                  "FInitializeInstall(instance,frame)",
                  // one installation at a time, before anything changes
                  "TakeInstallationGuard()", "GetSystemMetrics(0)",
                  "GetSystemMetrics(1)", "SetWindowPos(frame,<null>,0,0,1280,1024,0x4)",
                  "ProSetPos(-1,-1)", "SetSizeCheckMode(0)", "FOpenInf(D:\\SETUP\\setupNT.ini,1,0)",
                  "CbGetSymbolValue(APP_BITMAP,255)"));
  EXPECT_THAT(
      CallTexts({"FSetBitmap", "SetWindowTextA"}),
      ElementsAre("FSetBitmap(mscuistf.dll,1)", "SetWindowTextA(frame,Display Adapter Setup)"));
}

TEST_F(SetupFlow, ReadsTheConfigurationInOrderWithItsBounds) {
  Toolkit().symbols["APP_PROGRAM_ITEM_NAME2"] = "Readme";
  Toolkit().symbols["APP_PROGRAM_ITEM_FILE2"] = "readme.txt";
  ScriptDialog(6200, {Folder("C:\\Util")});
  RunSetup();
  Strings reads;
  for (const RecordedCall& call : CallsOf("CbGetSymbolValue")) {
    if (call.args[0] != "DLGEVENT" && call.args[0] != "EditTextOut")
      reads.push_back(call.args[0] + "/" + call.args[1]);
  }
  EXPECT_THAT(
      reads,
      ElementsAre("APP_BITMAP/255", "APP_TITLE/255", "APP_DEST_PATH/255", "STF_SRCDIR/255",
                  "APP_PROGRAM_GROUP/255", "APP_PROGRAM_ITEM_NAME1/255",
                  "APP_PROGRAM_ITEM_FILE1/255", "APP_PROGRAM_ITEM_NAME2/255",
                  "APP_PROGRAM_ITEM_FILE2/255", "APP_PROGRAM_ITEM_NAME3/255", "APP_STARTUP/255",
                  "APP_INSTALL_UTILITY/10", "APP_INSTALL_DRIVER/10", "STF_SRCDIR/255"));
  // Whether the run is answered comes from the toolkit's session, not a symbol.
  EXPECT_THAT(CallTexts({"FGetRunAnswers"}), ElementsAre("FGetRunAnswers(255,255)"));
  EXPECT_EQ(SetupState.ItemCount, 2);
  EXPECT_STREQ(SetupState.ItemNames[1], "Readme");
  EXPECT_STREQ(SetupState.ItemFiles[1], "readme.txt");
  EXPECT_STREQ(SetupState.GroupName, "Display Utility");
  EXPECT_STREQ(SetupState.StartupFile, "disptray.exe");
}

TEST_F(SetupFlow, ItemCountStopsAtTheFirstEmptyName) {
  struct Case {
    int named;     // names 1..named present
    int gapAfter;  // further names present after a gap (never read)
    int count;
  };
  for (const Case c : {Case{0, 0, 0}, Case{3, 2, 3}, Case{10, 0, 10}, Case{9, 0, 9}}) {
    SetUp();
    auto& symbols = Toolkit().symbols;
    symbols.erase("APP_PROGRAM_ITEM_NAME1");
    for (int n = 1; n <= c.named; ++n) {
      symbols["APP_PROGRAM_ITEM_NAME" + std::to_string(n)] = "Item " + std::to_string(n);
      symbols["APP_PROGRAM_ITEM_FILE" + std::to_string(n)] = "f" + std::to_string(n) + ".exe";
    }
    for (int n = c.named + 2; n < c.named + 2 + c.gapAfter; ++n)
      symbols["APP_PROGRAM_ITEM_NAME" + std::to_string(n)] = "Late";
    ScriptDialog(6200, {Folder("C:\\Util")});
    RunSetup();
    EXPECT_EQ(SetupState.ItemCount, c.count) << c.named;
    int nameReads = 0;
    for (const RecordedCall& call : CallsOf("CbGetSymbolValue"))
      if (call.args[0].rfind("APP_PROGRAM_ITEM_NAME", 0) == 0) ++nameReads;
    EXPECT_EQ(nameReads, c.count < 10 ? c.count + 1 : 10) << c.named;
    EXPECT_EQ(SetupState.ItemFiles[c.count > 0 ? c.count - 1 : 0][0] != '\0', c.count > 0);
  }
}

struct ModeCase {
  const char* name;
  const char* utilityOption;
  const char* driverOption;
  std::map<int, std::vector<DialogAnswer>> answers;
  Strings trail;
  Strings installs;
  UINT exit = kExitDone;  // the process's exit status
};

TEST_F(SetupFlow, ModeTable) {
  const char* driver = "InstallDisplayDriver(frame,D:\\SETUP\\,asks)";
  const char* reboot = "SetupPromptReboot(<null>,frame,0)";
  const ModeCase cases[] = {
      {"no utility, driver offered",
       "0",
       "1",
       {{100, {Event("CONTINUE")}}},
       {"100", "pop 1"},
       {driver, reboot},
       kExitRestartNeeded},
      {"no utility, driver withheld", "", "0", {{100, {Event("CONTINUE")}}}, {"100", "pop 1"}, {}},
      {"both offered, both ticked",
       "1",
       "1",
       {{6200, {Folder("C:\\Util")}}},
       {"6200", "pop 1"},
       {"BuildUtilityFileList()", "InstallUtilityFiles()", driver, reboot},
       kExitRestartNeeded},
      {"both offered, utility only",
       "1",
       "",
       {{6200, {Folder("C:\\Util", "ON", "OFF")}}},
       {"6200", "pop 1"},
       {"BuildUtilityFileList()", "InstallUtilityFiles()"}},
      {"both offered, driver only",
       "1x",
       "10",
       {{6200, {Folder("C:\\Util", "OFF", "ON")}}},
       {"6200", "pop 1"},
       {driver, reboot},
       kExitRestartNeeded},
      {"both offered, none ticked",
       "1",
       "1",
       {{6200, {Folder("C:\\Util", "OFF", "OFF")}}},
       {"6200", "pop 1"},
       {}},
      {"driver withheld: 6201, never the driver",
       "1",
       "0",
       {{6201, {Folder("C:\\Util", "ON", "ON")}}},
       {"6201", "pop 1"},
       {"BuildUtilityFileList()", "InstallUtilityFiles()"}},
      {"driver withheld, utility unticked",
       "123",
       "0xyz",
       {{6201, {Folder("C:\\Util", "OFF", "ON")}}},
       {"6201", "pop 1"},
       {}},
      {"leave from the welcome screen",
       "0",
       "1",
       {{100, {Event("EXIT")}}, {200, {Event("EXIT")}}},
       {"100", "200", "pop -1"},
       {},
       kExitUserQuit},
      {"leave from the custom screen",
       "1",
       "1",
       {{6200, {Event("EXIT")}}, {200, {Event("EXIT")}}},
       {"6200", "200", "pop -1"},
       {},
       kExitUserQuit},
  };
  for (const ModeCase& c : cases) {
    SetUp();
    Toolkit().symbols["APP_INSTALL_UTILITY"] = c.utilityOption;
    Toolkit().symbols["APP_INSTALL_DRIVER"] = c.driverOption;
    for (const auto& [dialog, answers] : c.answers) ScriptDialog(dialog, answers);
    EXPECT_EQ(RunSetup(), static_cast<int>(c.exit)) << c.name;
    EXPECT_EQ(Toolkit().transcript.back(), "setup ended with exit status " + std::to_string(c.exit))
        << c.name;
    EXPECT_EQ(DialogTrail(), c.trail) << c.name;
    EXPECT_EQ(Installs(), c.installs) << c.name;
    // The entry's values are judged before any screen, and only when the
    // utility is on offer.
    EXPECT_EQ(Count("CheckEntrySymbols"), c.utilityOption[0] == '1' ? 1 : 0) << c.name;
    if (c.utilityOption[0] == '1') {
      EXPECT_EQ(CallNames({"CheckEntrySymbols", "FDoDialogExt"})[0], "CheckEntrySymbols")
          << c.name;
    }
    EXPECT_EQ(FailureExitActive, 0) << c.name;
    EXPECT_THAT(CallNames({"TerminateFrame", "TerminateInstall", "ExitProcess"}),
                ElementsAre("TerminateFrame", "TerminateInstall", "ExitProcess"))
        << c.name;
  }
}

// A driver-only medium never makes the group: an empty group name, and no
// items, lead to the welcome screen and the driver path all the same.
TEST_F(SetupFlow, ADriverOnlyMediumWithAnEmptyGroupNameReachesTheDriver) {
  Toolkit().symbols["APP_INSTALL_UTILITY"] = "0";
  Toolkit().symbols["APP_PROGRAM_GROUP"] = "";
  Toolkit().symbols.erase("APP_PROGRAM_ITEM_NAME1");
  ScriptDialog(100, {Event("CONTINUE")});
  EXPECT_EQ(RunSetup(), static_cast<int>(kExitRestartNeeded));
  EXPECT_EQ(DialogTrail(), (Strings{"100", "pop 1"}));
  EXPECT_EQ(Installs(), (Strings{"InstallDisplayDriver(frame,D:\\SETUP\\,asks)",
                                 "SetupPromptReboot(<null>,frame,0)"}));
  EXPECT_EQ(FailureExitActive, 0);
}

// The driver path's outcomes: the restart prompt only after an installed
// driver, a message for a driver not installed, and the exit status of each.
TEST_F(SetupFlow, DriverOutcomesAndTheirExitStatus) {
  struct Case {
    const char* name;
    int driverResult;
    int cancelled;
    INT promptResult;  // what the restart prompt returns
    Strings installs;
    Strings messages;  // DoMsgBox texts
    Strings transcript;
    UINT exit;
  };
  const char* driver = "InstallDisplayDriver(frame,D:\\SETUP\\,asks)";
  const char* reboot = "SetupPromptReboot(<null>,frame,0)";
  const Case cases[] = {
      {"installed, restart later",
       1,
       0,
       0,
       {driver, reboot},
       {},
       {"driver installed", "restart needed: asked",
        "restart needed: not done, the user chose to restart later",
        "setup ended with exit status 3010"},
       kExitRestartNeeded},
      {"installed, prompt recommends a restart",
       1,
       0,
       SPFILEQ_REBOOT_RECOMMENDED,
       {driver, reboot},
       {},
       {},
       kExitRestartNeeded},
      {"installed, restart begun",
       1,
       0,
       SPFILEQ_REBOOT_IN_PROGRESS | SPFILEQ_REBOOT_RECOMMENDED,
       {driver, reboot},
       {},
       {"driver installed", "restart needed: asked", "restart needed: restarting",
        "setup ended with exit status 0"},
       kExitDone},
      {"installed, prompt failed", 1, 0, -1, {driver, reboot}, {}, {}, kExitRestartNeeded},
      {"not installed",
       0,
       0,
       0,
       {driver},
       {"DoMsgBox(The display driver was not installed: the device installer failed. The "
        "transcript of this run is in C:\\TEMP\\setup-transcript.txt.,Display Adapter Setup,48)"},
       {"driver not installed: the device installer failed", "setup ended with exit status 1603"},
       kExitFailed},
      {"selection cancelled",
       0,
       1,
       0,
       {driver},
       {},  // the user just chose it: no message
       {"driver not installed: the driver selection was cancelled",
        "setup ended with exit status 1602"},
       kExitUserQuit},
  };
  for (const Case& c : cases) {
    SetUp();
    FakeDriverResult = c.driverResult;
    FakeDriverCancelled = c.cancelled;
    Restart().promptResult = c.promptResult;
    Toolkit().symbols["STF_TRANSCRIPT"] = "C:\\TEMP\\setup-transcript.txt";
    ScriptDialog(6200, {Folder("C:\\Util")});
    EXPECT_EQ(RunSetup(), static_cast<int>(c.exit)) << c.name;
    Strings installs = {"BuildUtilityFileList()", "InstallUtilityFiles()"};
    installs.insert(installs.end(), c.installs.begin(), c.installs.end());
    EXPECT_EQ(Installs(), installs) << c.name;
    EXPECT_EQ(CallTexts({"DoMsgBox"}), c.messages) << c.name;
    if (!c.transcript.empty()) {
      EXPECT_EQ(Toolkit().transcript, c.transcript) << c.name;
    }
    EXPECT_EQ(FailureExitActive, 0) << c.name;
  }
}

// An answered run hands the answered driver on, offers no restart prompt and
// restarts only when the answer file says so.
TEST_F(SetupFlow, AnsweredRunNamesTheDriverAndAnswersTheRestart) {
  struct Case {
    const char* name;
    const char* inf;
    const char* model;
    INT restart;  // the session's restart answer
    bool restartStarts;
    const char* installed;  // the recorded call
    Strings restartCalls;
    const char* restartLine;
    UINT exit;
  };
  const Strings restartCalls = {"OpenProcessToken", "LookupPrivilegeValueA",
                                "AdjustTokenPrivileges", "CloseHandle", "ExitWindowsEx"};
  const Case cases[] = {
      {"Restart = no",
       "wemdisp.inf",
       "WEM Display",
       kRestartNo,
       true,
       "InstallDisplayDriver(frame,D:\\SETUP\\,answered wemdisp.inf/WEM Display)",
       {},
       "restart needed: not done, the answer file says Restart = no",
       kExitRestartNeeded},
      {"no Restart given",
       "wemdisp.inf",
       "WEM Display",
       kRestartNotAnswered,
       true,
       "InstallDisplayDriver(frame,D:\\SETUP\\,answered wemdisp.inf/WEM Display)",
       {},
       "restart needed: not done, the answer file gives no Restart",
       kExitRestartNeeded},
      {"Restart = yes", "wemdisp.inf", "WEM Display", kRestartYes, true,
       "InstallDisplayDriver(frame,D:\\SETUP\\,answered wemdisp.inf/WEM Display)", restartCalls,
       "restart needed: restarting, the answer file says Restart = yes", kExitDone},
      {"Restart = yes, refused", "wemdisp.inf", "WEM Display", kRestartYes, false,
       "InstallDisplayDriver(frame,D:\\SETUP\\,answered wemdisp.inf/WEM Display)", restartCalls,
       "restart needed: not done, the restart could not be started", kExitRestartNeeded},
      {"no driver named",
       "",
       "",
       kRestartNo,
       true,
       "InstallDisplayDriver(frame,D:\\SETUP\\,answered /)",
       {},
       "restart needed: not done, the answer file says Restart = no",
       kExitRestartNeeded},
  };
  for (const Case& c : cases) {
    SetUp();
    Toolkit().runAnswers = {true, c.inf, c.model, c.restart};
    Restart().restartStarts = c.restartStarts;
    ScriptDialog(6200, {Folder("C:\\Util", "OFF", "ON")});
    EXPECT_EQ(RunSetup("/answers a.ini"), static_cast<int>(c.exit)) << c.name;
    EXPECT_THAT(Installs(), ElementsAre(c.installed)) << c.name;  // no restart prompt
    EXPECT_EQ(CallNames({"OpenProcessToken", "LookupPrivilegeValueA", "AdjustTokenPrivileges",
                         "CloseHandle", "ExitWindowsEx"}),
              c.restartCalls)
        << c.name;
    EXPECT_THAT(Toolkit().transcript, Contains(c.restartLine)) << c.name;
    EXPECT_EQ(Restart().openTokens, 0) << c.name;
  }
}

// Whether the run is answered, and its answers, are the toolkit's session's:
// symbols of the run's state that a file could have tried to set change
// nothing, neither in a person's run nor in an answered one.
TEST_F(SetupFlow, TheRunsAnswersComeFromTheSessionNotFromItsSymbols) {
  struct Case {
    const char* name;
    const char* commandLine;
    RunAnswers session;
    std::map<std::string, std::string> symbols;
    Strings installs;
    const char* restartLine;
    UINT exit;
  };
  const std::map<std::string, std::string> fileSymbols = {{"STF_UNATTENDED", "1"},
                                                          {"STF_ANSWER_DRIVER_INF", "vga.inf"},
                                                          {"STF_ANSWER_DRIVER_MODEL", "VGA"},
                                                          {"STF_ANSWER_RESTART", "YES"}};
  const Case cases[] = {
      {"a person's run with answered symbols",
       "",
       {},
       fileSymbols,
       {"InstallDisplayDriver(frame,D:\\SETUP\\,asks)", "SetupPromptReboot(<null>,frame,0)"},
       "restart needed: asked",
       kExitRestartNeeded},
      {"an answered run whose symbols say otherwise",
       "/answers a.ini",
       {true, "wemdisp.inf", "WEM Display", kRestartNo},
       fileSymbols,
       {"InstallDisplayDriver(frame,D:\\SETUP\\,answered wemdisp.inf/WEM Display)"},
       "restart needed: not done, the answer file says Restart = no",
       kExitRestartNeeded},
      {"an answered run whose symbols say it is not",
       "/answers a.ini",
       {true, "wemdisp.inf", "WEM Display", kRestartNotAnswered},
       {{"STF_UNATTENDED", ""}, {"STF_ANSWER_RESTART", "NO"}},
       {"InstallDisplayDriver(frame,D:\\SETUP\\,answered wemdisp.inf/WEM Display)"},
       "restart needed: not done, the answer file gives no Restart",
       kExitRestartNeeded},
  };
  for (const Case& c : cases) {
    SetUp();
    Toolkit().runAnswers = c.session;
    for (const auto& [name, value] : c.symbols) Toolkit().symbols[name] = value;
    ScriptDialog(6200, {Folder("C:\\Util", "OFF", "ON")});
    EXPECT_EQ(RunSetup(c.commandLine), static_cast<int>(c.exit)) << c.name;
    EXPECT_EQ(Installs(), c.installs) << c.name;
    EXPECT_THAT(Toolkit().transcript, Contains(c.restartLine)) << c.name;
    EXPECT_EQ(CallNames({"ExitWindowsEx"}).size(), 0u) << c.name;
    for (const RecordedCall& call : CallsOf("CbGetSymbolValue"))
      EXPECT_EQ(fileSymbols.count(call.args[0]), 0u) << c.name << ": " << call.args[0];
  }
}

// The session's driver answer fits its 255-byte field with the NUL, or the
// run ends through the failure screen before the driver path.
TEST_F(SetupFlow, ADriverAnswerTooLongForItsFieldEndsSetup) {
  struct Case {
    size_t infLength, modelLength;
    bool fits;
  };
  for (const Case c : {Case{254, 254, true}, Case{255, 1, false}, Case{1, 255, false}}) {
    SetUp();
    Toolkit().runAnswers = {true, std::string(c.infLength, 'i'), std::string(c.modelLength, 'm'),
                            kRestartNo};
    ScriptDialog(6200, {Folder("C:\\Util", "OFF", "ON")});
    EXPECT_EQ(RunSetup("/answers a.ini"),
              static_cast<int>(c.fits ? kExitRestartNeeded : kExitFailed))
        << c.infLength << "/" << c.modelLength;
    EXPECT_EQ(CallNames({"InstallDisplayDriver"}).size(), c.fits ? 1u : 0u)
        << c.infLength << "/" << c.modelLength;
    EXPECT_EQ(FailureExitActive, c.fits ? 0 : 1) << c.infLength << "/" << c.modelLength;
    if (!c.fits) {
      EXPECT_EQ(Toolkit().symbols["STF_FAILURE_REASON"],
                "The answer file's driver is named too long for its field.");
    }
  }
}

TEST_F(SetupFlow, SourceDirIsReadAgainBeforeTheDriver) {
  ScriptDialog(6200, {Folder("C:\\Util", "OFF", "ON")});
  Toolkit().symbols["STF_SRCDIR"] = "E:\\MEDIUM\\";
  RunSetup();
  EXPECT_THAT(Installs(), ElementsAre("InstallDisplayDriver(frame,E:\\MEDIUM\\,asks)",
                                      "SetupPromptReboot(<null>,frame,0)"));
  // Read last before the driver path, then whether the run is answered.
  const Strings reads = CallTexts({"CbGetSymbolValue", "FGetRunAnswers"});
  ASSERT_GE(reads.size(), 2u);
  EXPECT_EQ(reads[reads.size() - 2], "CbGetSymbolValue(STF_SRCDIR,255)");
  EXPECT_EQ(reads.back(), "FGetRunAnswers(255,255)");
}

TEST_F(SetupFlow, BitmapNumberConversion) {
  struct Case {
    const char* text;
    const char* passed;
  };
  const Case cases[] = {{"7", "7"},
                        {"  42", "42"},
                        {"\t-3", "-3"},
                        {"+5x", "5"},
                        {"abc", "0"},
                        {"", "0"},
                        {"- 4", "0"},
                        {"12 34", "12"},
                        {"99999999999", "2147483647"},
                        {"-99999999999", "-2147483648"}};
  for (const Case c : cases) {
    SetUp();
    Toolkit().symbols["APP_BITMAP"] = c.text;
    ScriptDialog(6200, {Folder("C:\\Util")});
    RunSetup();
    EXPECT_THAT(CallTexts({"FSetBitmap"}),
                ElementsAre(std::string("FSetBitmap(mscuistf.dll,") + c.passed + ")"))
        << c.text;
  }
}

TEST_F(SetupFlow, SymbolsAtTheirBoundOverflow) {
  struct Case {
    const char* symbol;
    size_t length;
    bool overflows;
  };
  const Case cases[] = {{"APP_TITLE", 254, false},         {"APP_TITLE", 255, true},
                        {"APP_DEST_PATH", 255, true},      {"APP_PROGRAM_ITEM_FILE1", 255, true},
                        {"APP_INSTALL_DRIVER", 9, false},  {"APP_INSTALL_DRIVER", 10, true},
                        {"APP_INSTALL_UTILITY", 10, true}, {"STF_SRCDIR", 255, true}};
  for (const Case c : cases) {
    SetUp();
    Toolkit().symbols[c.symbol] = std::string(c.length, '1');
    ScriptDialog(6200, {Folder("C:\\Util")});
    EXPECT_EQ(RunSetup(), static_cast<int>(c.overflows ? kExitFailed : kExitRestartNeeded))
        << c.symbol;
    EXPECT_EQ(Count("DoMsgBox"), c.overflows ? 1 : 0) << c.symbol << " " << c.length;
    EXPECT_EQ(FailureExitActive, c.overflows ? 1 : 0) << c.symbol;
    if (c.overflows) {
      EXPECT_THAT(Installs(), ElementsAre()) << c.symbol;
    }
  }
}

TEST_F(SetupFlow, FailedStartEndsWithoutAnyScreen) {
  for (int frameResult : {0, -1}) {
    SetUp();
    Toolkit().initializeFrameResult = frameResult;
    EXPECT_EQ(RunSetup(), static_cast<int>(kExitFailed));
    EXPECT_EQ(Count("FDoDialogExt"), 0);
    EXPECT_EQ(Count("FOpenInf"), 0);
    EXPECT_EQ(Count("TerminateFrame"), frameResult == 0 ? 1 : 0);
  }
}

TEST_F(SetupFlow, FailingOpenStillRemovesAllDialogsBeforeTheFailureScreen) {
  FailCall("FOpenInf");
  EXPECT_EQ(RunSetup(), static_cast<int>(kExitFailed));
  EXPECT_THAT(DialogTrail(), ElementsAre("pop -1", "400", "pop 1"));
  // Only the failure screen's event, beside the failure reason.
  EXPECT_THAT(
      CallTexts({"CbGetSymbolValue"}),
      ElementsAre("CbGetSymbolValue(STF_FAILURE_REASON,2)",
                  "CbGetSymbolValue(STF_FAILURE_REASON,1024)", "CbGetSymbolValue(DLGEVENT,15)"));
}

TEST_F(SetupFlow, ProgramPathsThatDoNotFitEndOnTheFailureScreen) {
  struct Case {
    const char* name;
    std::string path;
    bool fits;
  };
  const std::string dir248 = "D:\\" + std::string(244, 'd') + "\\";  // 248 characters
  const std::string dir249 = "D:\\" + std::string(245, 'd') + "\\";  // 249 characters
  const Case cases[] = {
      {"program path of 255 characters", "D:\\" + std::string(242, 'd') + "\\setup.exe", true},
      {"program path of 256 characters", "D:\\" + std::string(243, 'd') + "\\setup.exe", false},
      {"program path far longer than SourceDir", "D:\\" + std::string(300, 'd') + "\\setup.exe",
       false},
      {"setupNT.ini path of 259 characters", dir248 + "s.exe", true},
      {"setupNT.ini path of 260 characters", dir249 + "s.exe", false},
      {"no folder at all", "setup.exe", false},
  };
  for (const Case& c : cases) {
    SetUp();
    Kernel().moduleFileName = c.path;
    ScriptDialog(6200, {Folder("C:\\Util")});
    EXPECT_EQ(RunSetup(), static_cast<int>(c.fits ? kExitRestartNeeded : kExitFailed)) << c.name;
    EXPECT_EQ(Count("FOpenInf"), c.fits ? 1 : 0) << c.name;
    EXPECT_EQ(FailureExitActive, c.fits ? 0 : 1) << c.name;
    if (c.fits) {
      const std::string dir = c.path.substr(0, c.path.rfind('\\') + 1);
      EXPECT_EQ(CallsOf("FOpenInf")[0].args[0], dir + "setupNT.ini") << c.name;
    } else {
      EXPECT_THAT(DialogTrail(), ElementsAre("pop -1", "400", "pop 1")) << c.name;
    }
  }
}

}  // namespace
