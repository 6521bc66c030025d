// The custom installation screen: what it offers the dialog, the folder tests
// in their order, and the component choices read once.
#include <cstdio>
#include <string>
#include <vector>

#include "setup/screens.h"
#include "tests/host/spine/spine_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;
using Strings = std::vector<std::string>;

class CustomInstall : public SpineTest {
 protected:
  void Prepare(const char* destDir, const char* sourceDir = "D:\\SETUP\\") {
    (void)std::snprintf(SetupState.DestDir, sizeof SetupState.DestDir, "%s", destDir);
    (void)std::snprintf(SetupState.SourceDir, sizeof SetupState.SourceDir, "%s", sourceDir);
  }
  std::string EditTextIn() { return Toolkit().symbols["EditTextIn"]; }
};

TEST_F(CustomInstall, OffersTheFolderWithoutItsBackslashAndBothBoxesTicked) {
  struct Case {
    const char* destDir;
    const char* offered;
  };
  for (const Case c : {Case{"C:\\Utility\\", "C:\\Utility"}, Case{"C:\\", "C:"}, Case{"", ""},
                       Case{"C:\\Utility", "C:\\Utility"}}) {
    SetUp();
    Prepare(c.destDir);
    ScriptDialog(6200, {Folder("C:\\Other")});
    ASSERT_EQ(RunCustomInstall(6200), 1);
    EXPECT_EQ(EditTextIn(), c.offered) << c.destDir;
  }
  EXPECT_THAT(
      CallTexts({"FSetSymbolValue", "FAddListItem"}),
      ElementsAre("FSetSymbolValue(EditTextIn,C:\\Utility)", "FSetSymbolValue(EditFocus,END)",
                  "FAddListItem(CheckItemsState,ON)", "FAddListItem(CheckItemsState,ON)",
                  "FAddListItem(StatusItemsText,Display Control Panel Utility)",
                  "FAddListItem(StatusItemsText,Windows NT Display Drivers)"));
}

struct FolderCase {
  const char* name;
  std::vector<DialogAnswer> custom;
  std::vector<DialogAnswer> badPath;
  const char* acceptedDestDir;
  Strings trail;
  Strings validated;  // the folders FValidDir was asked about
};

TEST_F(CustomInstall, FolderTestsInOrder) {
  const FolderCase cases[] = {
      {"accepted at once", {Folder("C:\\Util")}, {}, "C:\\Util\\", {"6200", "pop 1"}, {"C:\\Util"}},
      {"typed with its backslash",
       {Folder("C:\\Util\\")},
       {},
       "C:\\Util\\",
       {"6200", "pop 1"},
       {"C:\\Util\\"}},
      {"two backslashes kept",
       {Folder("C:\\Util\\\\")},
       {},
       "C:\\Util\\\\",
       {"6200", "pop 1"},
       {"C:\\Util\\\\"}},
      {"empty refused before the check",
       {Folder(""), Folder("C:\\Util")},
       {Event("CONTINUE")},
       "C:\\Util\\",
       {"6200", "6400", "pop 1", "6200", "pop 1"},
       {"C:\\Util"}},
      {"invalid refused",
       {Folder("bad"), Folder("C:\\Util")},
       {Event("CANCEL")},
       "C:\\Util\\",
       {"6200", "6400", "pop 1", "6200", "pop 1"},
       {"bad", "C:\\Util"}},
      {"the medium's folder refused",
       {Folder("D:\\SETUP"), Folder("D:\\SETUP\\"), Folder("d:\\setup")},
       {Event("CONTINUE"), Event("CONTINUE")},
       "d:\\setup\\",
       {"6200", "6400", "pop 1", "6200", "6400", "pop 1", "6200", "pop 1"},
       {"D:\\SETUP", "D:\\SETUP\\", "d:\\setup"}},
      {"cancel hands in the folder like continue",
       {Folder("C:\\Util", "ON", "ON", "CANCEL")},
       {},
       "C:\\Util\\",
       {"6200", "pop 1"},
       {"C:\\Util"}},
      {"an unknown event hands it in too",
       {Folder("C:\\Util", "ON", "ON", "??")},
       {},
       "C:\\Util\\",
       {"6200", "pop 1"},
       {"C:\\Util"}},
  };
  for (const FolderCase& c : cases) {
    SetUp();
    Prepare("C:\\Proposed\\");
    Toolkit().invalidDirs = {"bad"};
    ScriptDialog(6200, c.custom);
    ScriptDialog(6400, c.badPath);
    ASSERT_EQ(RunToExit([] { RunCustomInstall(6200); }), -1) << c.name;
    EXPECT_STREQ(SetupState.DestDir, c.acceptedDestDir) << c.name;
    EXPECT_EQ(DialogTrail(), c.trail) << c.name;
    Strings validated;
    for (const RecordedCall& call : CallsOf("FValidDir")) validated.push_back(call.args[0]);
    EXPECT_EQ(validated, c.validated) << c.name;
    // Symbols and lists are written once, before the first showing.
    EXPECT_EQ(Count("FSetSymbolValue"), 2) << c.name;
    EXPECT_EQ(Count("FAddListItem"), 4) << c.name;
    EXPECT_THAT(CallTexts({"CbGetSymbolValue"}).back(), "CbGetSymbolValue(EditTextOut,255)");
  }
}

// A folder too long for the utility's commands and record goes to the
// bad-path screen like the medium's own, and the transcript says why; the
// next folder that fits is taken.
TEST_F(CustomInstall, AFolderTooLongForTheUtilityIsRefusedBeforeAnythingIsCopied) {
  Prepare("C:\\Proposed\\");
  FakeFoldersTooLongForTheUtility = {"C:\\Long\\"};
  ScriptDialog(6200, {Folder("C:\\Long"), Folder("C:\\Util")});
  ScriptDialog(6400, {Event("CONTINUE")});
  ASSERT_EQ(RunToExit([] { RunCustomInstall(6200); }), -1);
  EXPECT_STREQ(SetupState.DestDir, "C:\\Util\\");
  EXPECT_EQ(DialogTrail(), (Strings{"6200", "6400", "pop 1", "6200", "pop 1"}));
  EXPECT_EQ(CallTexts({"UtilityFitsFolder"}),
            (Strings{"UtilityFitsFolder(C:\\Long\\)", "UtilityFitsFolder(C:\\Util\\)"}));
  EXPECT_EQ(Toolkit().transcript,
            Strings{"folder refused: the utility's commands or record would not fit in it"});
}

// A folder ending in a lead byte alone that a toolkit lets through: the
// backslash the screen adds would be that character's second byte, so the
// folder is refused as the toolkit should have. In 1252 the same byte is a
// letter.
TEST_F(CustomInstall, FolderEndingInALoneLeadByteIsRefusedEvenWhenTheToolkitTakesIt) {
  struct Case {
    unsigned codePage;
    const char* typed;
    const char* acceptedDestDir;
    Strings trail;
  };
  const Case cases[] = {
      {932, "C:\\Tools\x95", "C:\\Util\\", {"6200", "6400", "pop 1", "6200", "pop 1"}},
      {932, "C:\\Tools\x95\\", "C:\\Tools\x95\\\\", {"6200", "pop 1"}},
      {1252, "C:\\Tools\x95", "C:\\Tools\x95\\", {"6200", "pop 1"}},
  };
  for (const Case& c : cases) {
    SetUp();
    User().codePage = c.codePage;
    Prepare("C:\\Proposed\\");
    ScriptDialog(6200, {Folder(c.typed), Folder("C:\\Util")});
    ScriptDialog(6400, {Event("CONTINUE")});
    ASSERT_EQ(RunToExit([] { RunCustomInstall(6200); }), -1) << c.typed;
    EXPECT_STREQ(SetupState.DestDir, c.acceptedDestDir) << c.typed;
    EXPECT_EQ(DialogTrail(), c.trail) << c.typed;
  }
}

// Either dialog number is shown with the custom procedure and help 900, and
// with 6201 the second check state still sets InstallDriver.
TEST_F(CustomInstall, ShowsTheGivenDialogAndReadsBothChecks) {
  for (int dialog : {6200, 6201}) {
    SetUp();
    Prepare("C:\\Proposed\\");
    ScriptDialog(dialog, {Folder("C:\\Util", "OFF", "ON")});
    ASSERT_EQ(RunCustomInstall(dialog), 1);
    EXPECT_THAT(CallTexts({"FDoDialogExt"}),
                ElementsAre("FDoDialogExt(frame,mscuistf.dll," + std::to_string(dialog) +
                            ",FCustInstDlgProc,mscuistf.dll,900,FHelpDlgProc)"));
    EXPECT_EQ(CallTexts({"CbGetSymbolValue"})[0], "CbGetSymbolValue(DLGEVENT,15)") << dialog;
    EXPECT_EQ(SetupState.InstallUtility, 0) << dialog;
    EXPECT_EQ(SetupState.InstallDriver, 1) << dialog;
  }
}

TEST_F(CustomInstall, SourceDirWithoutBackslashNeverMatches) {
  Prepare("C:\\Proposed\\", "D:\\SETUP");
  ScriptDialog(6200, {Folder("D:\\SETUP")});
  RunCustomInstall(6200);
  EXPECT_STREQ(SetupState.DestDir, "D:\\SETUP\\");
  EXPECT_EQ(Count("FDoDialogExt"), 1);
}

TEST_F(CustomInstall, RefusedFolderStaysInDestDirUntilTheNextThatPassesTheFirstTests) {
  Prepare("C:\\Proposed\\");
  Toolkit().invalidDirs = {"bad"};
  ScriptDialog(6200, {Folder("D:\\SETUP"), Folder(""), Folder("bad")});
  ScriptDialog(6400, {Event("CONTINUE"), Event("CONTINUE"), Event("CONTINUE")});
  EXPECT_EQ(RunToExit([] { RunCustomInstall(6200); }), kExitFailed);  // the answers ran out
  EXPECT_STREQ(SetupState.DestDir, "D:\\SETUP\\");
  EXPECT_THAT(CallTexts({"FSetSymbolValue"}),  // no new EditTextIn
              ElementsAre(StartsWith("FSetSymbolValue(EditTextIn,"),
                          StartsWith("FSetSymbolValue(EditFocus,"),
                          "FSetSymbolValue(STF_FAILURE_REASON,Dialog 6200 cannot be shown.)"));
}

TEST_F(CustomInstall, ChecksAreReadOnceAndOnlyExactlyOnCounts) {
  struct Case {
    const char* utility;
    const char* driver;
    int installUtility;
    int installDriver;
  };
  const Case cases[] = {{"ON", "ON", 1, 1},   {"ON", "OFF", 1, 0}, {"OFF", "ON", 0, 1},
                        {"OFF", "OFF", 0, 0}, {"on", "On", 0, 0},  {"", "ON ", 0, 0}};
  for (const Case c : cases) {
    SetUp();
    Prepare("C:\\Proposed\\");
    ScriptDialog(6200, {Folder(""), Folder("C:\\Util", c.utility, c.driver)});
    ScriptDialog(6400, {Event("CONTINUE")});
    RunCustomInstall(6200);
    EXPECT_EQ(SetupState.InstallUtility, c.installUtility) << c.utility;
    EXPECT_EQ(SetupState.InstallDriver, c.installDriver) << c.driver;
    EXPECT_THAT(CallTexts({"CbGetListItem"}), ElementsAre("CbGetListItem(CheckItemsState,1,255)",
                                                          "CbGetListItem(CheckItemsState,2,255)"));
    // Read after the folder was accepted, before the dialog goes.
    EXPECT_THAT(CallNames({"FValidDir", "CbGetListItem", "FKillNDialogs"}),
                ElementsAre("FKillNDialogs", "FValidDir", "CbGetListItem", "CbGetListItem",
                            "FKillNDialogs"));
  }
}

TEST_F(CustomInstall, BothBoxesUntickedStillTestTheFolder) {
  Prepare("C:\\Proposed\\");
  ScriptDialog(6200, {Folder("", "OFF", "OFF"), Folder("C:\\Util", "OFF", "OFF")});
  ScriptDialog(6400, {Event("CONTINUE")});
  RunCustomInstall(6200);
  EXPECT_THAT(DialogsShown(), ElementsAre(6200, 6400, 6200));
  EXPECT_EQ(SetupState.InstallUtility, 0);
  EXPECT_EQ(SetupState.InstallDriver, 0);
}

TEST_F(CustomInstall, ExitAsksToQuitAndStaysOrLeaves) {
  Prepare("C:\\Proposed\\");
  ScriptDialog(6201, {Event("EXIT"), Folder("C:\\Util"), Event("EXIT")});
  ScriptDialog(200, {Event("CANCEL"), Event("EXIT")});
  ASSERT_EQ(RunToExit([] { RunCustomInstall(6201); }), -1);
  EXPECT_THAT(DialogTrail(), ElementsAre("6201", "200", "pop 1", "6201", "pop 1"));
  EXPECT_EQ(Count("CbGetSymbolValue"), 4);  // three events, one folder: no folder read after EXIT

  SetUp();
  Prepare("C:\\Proposed\\");
  ScriptDialog(6200, {Event("EXIT")});
  ScriptDialog(200, {Event("EXIT")});
  EXPECT_EQ(RunToExit([] { RunCustomInstall(6200); }), kExitUserQuit);
  EXPECT_THAT(DialogTrail(), ElementsAre("6200", "200", "pop -1"));
  EXPECT_EQ(Count("FValidDir"), 0);
  EXPECT_EQ(FailureExitActive, 0);
}

TEST_F(CustomInstall, LeavingFromTheAskQuitReachedFromTheBadPathScreen) {
  Prepare("C:\\Proposed\\");
  ScriptDialog(6200, {Folder("")});
  ScriptDialog(6400, {Event("EXIT")});
  ScriptDialog(200, {Event("EXIT")});
  EXPECT_EQ(RunToExit([] { RunCustomInstall(6200); }), kExitUserQuit);
  EXPECT_THAT(DialogTrail(), ElementsAre("6200", "6400", "200", "pop -1"));
  EXPECT_EQ(FailureExitActive, 0);
  EXPECT_EQ(Count("TerminateFrame"), 1);
}

TEST_F(CustomInstall, OverlongFolderOrCheckStateEndsThroughTheOverflowBox) {
  for (int which = 0; which < 2; ++which) {
    SetUp();
    Prepare("C:\\Proposed\\");
    const std::string longText(255, 'x');
    ScriptDialog(6200,
                 {which == 0 ? Folder(longText) : Folder("C:\\Util", "ON", longText.c_str())});
    EXPECT_EQ(RunToExit([] { RunCustomInstall(6200); }), kExitFailed);
    EXPECT_EQ(FailureReason(), which == 0 ? "The value of EditTextOut is too long for its field "
                                            "(at most 254 characters)."
                                          : "Item 2 of the list CheckItemsState is too long for "
                                            "its field (at most 254 characters).");
    EXPECT_THAT(CallTexts({"DoMsgBox"}),
                ElementsAre("DoMsgBox(Buffer Overflow,MS-Setup Error,16)"));
    EXPECT_THAT(DialogTrail(), ElementsAre("6200", "pop -1", "400", "pop 1"));
  }
}

TEST_F(CustomInstall, LongestFolderGetsItsBackslashInDestDir) {
  Prepare("C:\\Proposed\\");
  const std::string folder = "C:\\" + std::string(251, 'f');  // 254 characters
  ScriptDialog(6200, {Folder(folder)});
  RunCustomInstall(6200);
  EXPECT_EQ(std::string(SetupState.DestDir), folder + "\\");
}

}  // namespace
