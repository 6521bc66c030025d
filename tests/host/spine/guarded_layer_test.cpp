// Start and end of the toolkit, the failure exit, the message pump and the
// bounded reads of symbols and list items.
#include <string>
#include <vector>

#include "tests/host/spine/spine_fixture.h"
#include "toolkit/guarded.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using Strings = std::vector<std::string>;

// Drives the guarded wrappers against a recording fake of the setup toolkit, then checks the calls
// made and how setup ended. A test prepares the fake through Toolkit(), FailCall or ScriptDialog
// before the call under test, since the answers must be in place by then. RunToExit gives -1 when
// the call returned and the exit status when it ended setup. The call log and SetupHandle outlast
// a call, so tests that loop over cases run SetUp again for each one.
class GuardedLayer : public SpineTest {};

// --- StartSetup ---------------------------------------------------------

struct StartCase {
  const char* name;
  int frameResult;
  bool installFails;
  // Differs from frameResult only when the install engine fails: the frame came up as 5, yet the
  // caller gets 0.
  int expectedResult;
  // Compared whole and in order, so an extra call fails the row too. A negative frame result must
  // not be followed by TerminateFrame, while a result of 0 must.
  Strings expectedCalls;
  int expectedHandle;
};

TEST_F(GuardedLayer, StartSetupOutcomes) {
  const StartCase cases[] = {
      {"frame up", 7, false, 7, {"InitializeFrame", "FInitializeInstall"}, 7},
      {"frame -1: toolkit not ended", -1, false, -1, {"InitializeFrame"}, 0},
      {"other negative frame result taken like -1", -7, false, -7, {"InitializeFrame"}, 0},
      {"frame 0: toolkit ended",
       0,
       false,
       0,
       {"InitializeFrame", "TerminateFrame", "TerminateInstall"},
       0},
      {"install engine fails",
       5,
       true,
       0,
       {"InitializeFrame", "FInitializeInstall", "TerminateFrame", "TerminateInstall"},
       0},
  };
  for (const StartCase& c : cases) {
    // The first row leaves 7 in SetupHandle and two calls in the log. Without a fresh start the
    // next StartSetup would return 0 and call nothing, as the test of a second start shows.
    SetUp();
    Toolkit().initializeFrameResult = c.frameResult;
    if (c.installFails) FailCall("FInitializeInstall");
    char commandLine[] = "/answers a.ini";
    EXPECT_EQ(StartSetup(commandLine), c.expectedResult) << c.name;
    EXPECT_EQ(CallNames(), c.expectedCalls) << c.name;
    EXPECT_EQ(SetupHandle, c.expectedHandle) << c.name;
  }
}

TEST_F(GuardedLayer, StartSetupPassesTheCommandLineAndTheFrame) {
  char commandLine[] = "/transcript \"C:\\setup log.txt\"";
  ASSERT_EQ(StartSetup(commandLine), 1);
  EXPECT_THAT(CallTexts(), ElementsAre("InitializeFrame(/transcript \"C:\\setup log.txt\")",
                                       "FInitializeInstall(instance,frame)"));
}

TEST_F(GuardedLayer, SecondStartCallsNothing) {
  char commandLine[] = "";
  ASSERT_EQ(StartSetup(commandLine), 1);
  // A refused second start gives 0 like a failed one, but must leave the running toolkit's handle
  // in place, so the handle is checked apart from the result.
  EXPECT_EQ(StartSetup(commandLine), 0);
  EXPECT_EQ(Count("InitializeFrame"), 1);
  EXPECT_EQ(SetupHandle, 1);
}

// --- ReadSymbol and ReadListItem bounds ------------------------------------

TEST_F(GuardedLayer, ReadSymbolAcceptsExactlyWhatFitsItsBound) {
  struct Case {
    size_t length;
    bool overflows;
  };
  // The bound counts the closing NUL. With a bound of 255, 254 characters and the NUL fit exactly,
  // while 255 characters need 256 bytes and overflow, although the buffer itself has that size. An
  // empty value is a valid one.
  for (const Case c : {Case{0, false}, Case{254, false}, Case{255, true}, Case{300, true}}) {
    SetUp();
    Toolkit().symbols["APP_TITLE"] = std::string(c.length, 'T');
    char buffer[256];
    const int exit = RunToExit([&] { ReadSymbol("APP_TITLE", buffer, 255); });
    if (c.overflows) {
      EXPECT_EQ(exit, kExitFailed) << c.length;
      EXPECT_THAT(CallTexts({"DoMsgBox"}),
                  ElementsAre("DoMsgBox(Buffer Overflow,MS-Setup Error,16)"));
      EXPECT_EQ(FailureReason(),
                "The value of APP_TITLE is too long for its field (at most 254 characters).");
      EXPECT_THAT(DialogsShown(), ElementsAre(400));
    } else {
      EXPECT_EQ(exit, -1) << c.length;
      EXPECT_EQ(std::string(buffer), std::string(c.length, 'T'));
      EXPECT_EQ(Count("DoMsgBox"), 0);
    }
    // Only the first read is compared, because the failure screen later reads DLGEVENT through the
    // same toolkit call.
    EXPECT_EQ(CallTexts({"CbGetSymbolValue"})[0], "CbGetSymbolValue(APP_TITLE,255)");
  }
}

TEST_F(GuardedLayer, MissingNamesEndSetupWithoutTheBox) {
  char buffer[16];
  const std::function<void()> calls[] = {
      [&] { ReadSymbol(nullptr, buffer, 15); },
      [&] { ReadSymbol("", buffer, 15); },
      [&] { ListLength(nullptr); },
      [&] { ListLength(""); },
      [&] { ReadListItem(nullptr, 1, buffer, 15); },
      [&] { ReadListItem("", 1, buffer, 15); },
  };
  for (const auto& call : calls) {
    SetUp();
    EXPECT_EQ(RunToExit(call), kExitFailed);
    EXPECT_EQ(Count("DoMsgBox"), 0);
    // Nothing was asked of the toolkit before the failure exit began.
    ASSERT_FALSE(CallLog().empty());
    EXPECT_EQ(CallTextsBesideTheReason()[0], "FKillNDialogs(-1)");
    EXPECT_EQ(FailureReason(), "A symbol or list was asked for without a name.");
    EXPECT_THAT(DialogsShown(), ElementsAre(400));
  }
}

TEST_F(GuardedLayer, ListIndexOutsideOneToLengthEndsSetupWithoutTheBox) {
  struct Case {
    int index;
    // An index below 1 is wrong for a list of any length, so it is refused without asking the
    // toolkit for the length.
    bool asksLength;
  };
  // The list has two items, so 3 is the first index past the end. Cut to 16 bits, 65536 would
  // become 0 and -70000 would become -4464, so the number in the reason also shows that the index
  // is handled as a full int.
  for (const Case c :
       {Case{0, false}, Case{-1, false}, Case{-70000, false}, Case{3, true}, Case{65536, true}}) {
    SetUp();
    Toolkit().lists["L"] = {"a", "b"};
    char buffer[16];
    EXPECT_EQ(RunToExit([&] { ReadListItem("L", c.index, buffer, 15); }), kExitFailed) << c.index;
    EXPECT_EQ(FailureReason(), "The list L has no item " + std::to_string(c.index) + ".");
    EXPECT_EQ(Count("UsGetListLength"), c.asksLength ? 1 : 0) << c.index;
    EXPECT_EQ(Count("CbGetListItem"), 0);
    EXPECT_EQ(Count("DoMsgBox"), 0);
  }
}

TEST_F(GuardedLayer, ListItemAtTheLengthIsReadAndTooLongOneOverflows) {
  // Fifteen characters need sixteen bytes with the NUL. That would fit the buffer but not the
  // bound of 15, so the bound alone decides.
  Toolkit().lists["L"] = {"a", "last", std::string(15, 'x')};
  char buffer[16];
  ASSERT_EQ(RunToExit([&] { ReadListItem("L", 2, buffer, 15); }), -1);
  EXPECT_STREQ(buffer, "last");
  EXPECT_EQ(RunToExit([&] { ReadListItem("L", 3, buffer, 15); }), kExitFailed);
  EXPECT_EQ(FailureReason(),
            "Item 3 of the list L is too long for its field (at most 14 characters).");
  EXPECT_THAT(CallTexts({"CbGetListItem", "DoMsgBox"}),
              ElementsAre("CbGetListItem(L,2,15)", "CbGetListItem(L,3,15)",
                          "DoMsgBox(Buffer Overflow,MS-Setup Error,16)"));
}

// --- Guarded calls ----------------------------------------------------------

TEST_F(GuardedLayer, EachFailingOperationEndsThroughTheFailureScreen) {
  struct Case {
    const char* operation;
    std::function<void()> call;
    const char* reason;  // on the failure screen when the toolkit left none
  };
  const Case cases[] = {
      {"FSetBitmap", [] { SetFrameBitmap("mscuistf.dll", 1); },
       "The frame bitmap cannot be loaded from mscuistf.dll."},
      {"FOpenInf", [] { OpenSetupInf("D:\\SETUP\\setupNT.ini"); },
       "The setup information file D:\\SETUP\\setupNT.ini cannot be opened."},
      {"FSetSymbolValue", [] { WriteSymbol("S", "v"); }, "The symbol S cannot be written."},
      {"FAddListItem", [] { AppendListItem("L", "v"); }, "The list L cannot take another item."},
      {"FRestoreCursor", [] { EndWaitCursor(BeginWaitCursor()); },
       "The cursor cannot be restored."},
      {"FAddSectionFilesToCopyList", [] { AddSectionFiles("app", "D:\\", "C:\\U\\"); },
       "The files of the section app cannot be listed for copying."},
      {"FCreateProgManGroup", [] { MakeGroup("G", "", 1); },
       "The program group G cannot be created."},
      {"FShowProgManGroup", [] { ShowGroup("G", 1, 1); }, "The program group G cannot be shown."},
      {"FCreateProgManItem", [] { MakeGroupItem("G", "T", "C:\\U\\u.exe", 1024); },
       "The program item T cannot be created."},
      {"FDoDialogExt",
       [] {
         char e[16];
         RunDialog("mscuistf.dll", 100, "FInfoDlgProc", 900, "FHelpDlgProc", e, 15);
       },
       "Dialog 100 cannot be shown."},
      {"FKillNDialogs", [] { PopDialogs(1); }, "The dialogs cannot be removed."},
  };
  for (const Case& c : cases) {
    SetUp();
    FailCall(c.operation);
    EXPECT_EQ(RunToExit(c.call), kExitFailed) << c.operation;
    EXPECT_EQ(FailureReason(), c.reason) << c.operation;
    EXPECT_THAT(Toolkit().transcript, Contains(std::string("setup failed: ") + c.reason))
        << c.operation;

    // A reason the failing toolkit operation left is kept: it knows more.
    SetUp();
    FailCall(c.operation);
    // Set before the call, so the failure finds a reason in place. The wrapper's own text is a
    // fallback and must not overwrite it.
    Toolkit().symbols["STF_FAILURE_REASON"] = "The toolkit's own reason.";
    EXPECT_EQ(RunToExit(c.call), kExitFailed) << c.operation;
    EXPECT_EQ(FailureReason(), "The toolkit's own reason.") << c.operation;
    EXPECT_EQ(FailureExitActive, 1) << c.operation;
    EXPECT_EQ(Count("TerminateFrame"), 1) << c.operation;
    EXPECT_EQ(Count("DoMsgBox"), 0) << c.operation;
  }
}

TEST_F(GuardedLayer, SucceedingCallsPassTheirArgumentsThrough) {
  OpenSetupInf("D:\\SETUP\\setupNT.ini");
  SetFrameBitmap("mscuistf.dll", -3);
  SetFrameTitle("Title");
  SetGaugePosition(-1, -1);
  ShowGroup("Display Utility", 1, 1);
  ShowGroup("G", -12, 0);
  MakeGroupItem("G", "T", "C:\\U\\u.exe", 1024);
  EndWaitCursor(BeginWaitCursor());
  // Takes the whole log, so it also shows that none of these wrappers pumps messages. Some
  // arguments come from the wrappers themselves: 1 and 0 for FOpenInf, and the frame window for
  // SetWindowTextA.
  EXPECT_THAT(CallTexts(),
              ElementsAre("FOpenInf(D:\\SETUP\\setupNT.ini,1,0)", "FSetBitmap(mscuistf.dll,-3)",
                          "SetWindowTextA(frame,Title)", "ProSetPos(-1,-1)",
                          "FShowProgManGroup(Display Utility,1,1)", "FShowProgManGroup(G,-12,0)",
                          "FCreateProgManItem(G,T,C:\\U\\u.exe,1024)", "HShowWaitCursor(cursor1)",
                          "FRestoreCursor(cursor1)"));
  EXPECT_EQ(Count("ExitProcess"), 0);
}

TEST_F(GuardedLayer, CopyResultsAboveZeroEndSetup) {
  for (int result : {-5, -1, 0, 1, 48, 1000}) {
    SetUp();
    Toolkit().copyResult = result;
    const int exit = RunToExit([] { CopyListedFiles(); });
    // The copy's Cancel is the user quitting; every other positive result a failure.
    EXPECT_EQ(exit, result <= 0 ? -1 : result == 48 ? 1602 : 1603) << result;
    // Even the user's Cancel during the copy goes by way of the failure screen and this reason;
    // only its exit status differs.
    if (result > 0) {
      EXPECT_EQ(FailureReason(), "The files were not all copied.") << result;
    }
    EXPECT_EQ(DialogsShown(), result > 0 ? std::vector<int>{400} : std::vector<int>{}) << result;
    EXPECT_THAT(CallTexts({"GrcCopyFilesInCopyList"}),
                ElementsAre("GrcCopyFilesInCopyList(instance)"));
  }
}

// --- The failure exit -------------------------------------------------------

TEST_F(GuardedLayer, FailureScreenIsShownUntilContinueOrCancel) {
  for (const char* last : {"CONTINUE", "CANCEL"}) {
    SetUp();
    ScriptDialog(400, {Event("EXIT"), Event("HELP"), Event(""), Event(last)});
    EXPECT_EQ(RunToExit([] { FailureExit(); }), kExitFailed);
    // Showing dialog 400 again takes no removal in between. The dialogs of setup go first, with
    // -1, and the failure screen itself is removed once, at the end.
    EXPECT_THAT(DialogTrail(), ElementsAre("pop -1", "400", "400", "400", "400", "pop 1")) << last;
    EXPECT_THAT(CallsOf("FDoDialogExt")[0].args,
                ElementsAre("frame", "mscuistf.dll", "400", "FInfo0DlgProc", "mscuistf.dll", "0",
                            "<null>"));
    // The order matters: the dialogs go before the frame, the frame before the install engine, and
    // ExitProcess comes last because nothing after it would run.
    EXPECT_THAT(CallNames({"FKillNDialogs", "TerminateFrame", "TerminateInstall", "ExitProcess"}),
                ElementsAre("FKillNDialogs", "FKillNDialogs", "TerminateFrame", "TerminateInstall",
                            "ExitProcess"));
    EXPECT_THAT(CallTexts({"ExitProcess"}), ElementsAre("ExitProcess(1603)"));
    // Without a reason of its own, the failure still gives one.
    EXPECT_EQ(FailureReason(), "An operation of the setup toolkit failed.");
    EXPECT_THAT(Toolkit().transcript,
                ElementsAre("setup failed: An operation of the setup toolkit failed.",
                            "setup ended with exit status 1603"));
  }
}

TEST_F(GuardedLayer, NestedFailuresEndAtOnceWithEndSetupOnce) {
  struct Case {
    const char* name;
    std::function<void()> script;
    // Ends at the step that failed, which is itself recorded. After the second failure no dialog
    // is shown or removed.
    Strings trail;
  };
  // The number given to FailCall selects which call fails: the first FKillNDialogs removes all
  // dialogs, the second removes the failure screen. CONTINUE_CONTINUE has 17 characters, three
  // more than the event field holds.
  const Case cases[] = {
      {"failure screen cannot be shown", [] { FailEveryCall("FDoDialogExt"); }, {"pop -1", "400"}},
      {"removing all dialogs fails", [] { FailCall("FKillNDialogs", 1); }, {"pop -1"}},
      {"removing the failure screen fails",
       [] { FailCall("FKillNDialogs", 2); },
       {"pop -1", "400", "pop 1"}},
      {"overlong event on the failure screen",
       [] { ScriptDialog(400, {Event("CONTINUE_CONTINUE")}); },
       {"pop -1", "400"}},
      {"quit message while the failure screen is shown",
       [] {
         DialogAnswer a = Event("CONTINUE");
         a.postQuit = true;
         ScriptDialog(400, {a});
       },
       {"pop -1", "400"}},
  };
  for (const Case& c : cases) {
    SetUp();
    // Runs after SetUp, which would wipe the script. If FailEveryCall from the first row stayed in
    // force, the third row could not get past 400 to its pop 1.
    c.script();
    EXPECT_EQ(RunToExit([] { FailureExit(); }), kExitFailed) << c.name;
    EXPECT_EQ(DialogTrail(), c.trail) << c.name;
    EXPECT_EQ(Count("TerminateFrame"), 1) << c.name;
    EXPECT_EQ(Count("TerminateInstall"), 1) << c.name;
    EXPECT_EQ(Count("ExitProcess"), 1) << c.name;
  }
}

TEST_F(GuardedLayer, QuitMessageFoundByAPumpLeadsToTheFailureScreen) {
  DialogAnswer welcome = Event("CONTINUE");
  welcome.postQuit = true;
  ScriptDialog(100, {welcome});
  char eventText[16];
  EXPECT_EQ(RunToExit([&] {
              RunDialog("mscuistf.dll", 100, "FInfoDlgProc", 900, "FHelpDlgProc", eventText, 15);
            }),
            kExitFailed);
  // The welcome dialog is taken down by pop -1, since RunDialog ended setup before its caller
  // could remove it. The pop 1 is for the failure screen.
  EXPECT_THAT(DialogTrail(), ElementsAre("100", "pop -1", "400", "pop 1"));
  // The pump that found the quit message dispatched nothing.
  EXPECT_EQ(Count("DispatchMessageA"), 0);
  // Only the failure screen's event was read.
  EXPECT_THAT(CallTexts({"CbGetSymbolValue"}), Contains("CbGetSymbolValue(DLGEVENT,15)").Times(1));
  EXPECT_EQ(FailureReason(), "Setup was asked to close.");
}

TEST_F(GuardedLayer, QuitMessageFoundAfterARemovalLeadsToTheFailureScreen) {
  ScriptDialog(100, {Event("CONTINUE")});
  char eventText[16];
  RunDialog("mscuistf.dll", 100, "FInfoDlgProc", 900, "FHelpDlgProc", eventText, 15);
  // WM_QUIT belongs to the thread and not to a window, hence the null window. It is posted after
  // RunDialog has returned, so the pump in PopDialogs is the one that meets it.
  PostFakeMessage(nullptr, WM_QUIT);
  EXPECT_EQ(RunToExit([] { PopDialogs(1); }), kExitFailed);
  EXPECT_THAT(DialogTrail(), ElementsAre("100", "pop 1", "pop -1", "400", "pop 1"));
  EXPECT_EQ(Count("DispatchMessageA"), 0);
  EXPECT_EQ(Count("TerminateFrame"), 1);
}

TEST_F(GuardedLayer, PumpDispatchesEveryWaitingMessageWithoutWaiting) {
  PostFakeMessage(FakeFrameWindow(), WM_PAINT);
  PostFakeMessage(nullptr, WM_USER);
  PumpMessages();
  // The last argument 1 is PM_REMOVE; without it the same message would be found again and again.
  // Two messages take three peeks, the third finding the queue empty and ending the loop. 0xF is
  // WM_PAINT and 0x400 is WM_USER.
  EXPECT_THAT(
      CallTexts({"PeekMessageA", "TranslateMessage", "DispatchMessageA"}),
      ElementsAre("PeekMessageA(<null>,0,0,1)", "TranslateMessage(0xF)", "DispatchMessageA(0xF)",
                  "PeekMessageA(<null>,0,0,1)", "TranslateMessage(0x400)",
                  "DispatchMessageA(0x400)", "PeekMessageA(<null>,0,0,1)"));
  EXPECT_EQ(FakeQueueLength(), 0u);
}

TEST_F(GuardedLayer, RunDialogShowsPumpsThenReadsTheEvent) {
  ScriptDialog(6200, {Event("CONTINUE")});
  char eventText[16];
  RunDialog("mscuistf.dll", 6200, "FCustInstDlgProc", 900, "FHelpDlgProc", eventText, 15);
  EXPECT_STREQ(eventText, "CONTINUE");
  // FKillNDialogs is in the filter to show that it is absent: the dialog is still up when
  // RunDialog returns, and removing it is up to the caller. The pump comes before the read, so a
  // quit message keeps the event from being used.
  EXPECT_THAT(CallTexts({"FDoDialogExt", "PeekMessageA", "CbGetSymbolValue", "FKillNDialogs"}),
              ElementsAre("FDoDialogExt(frame,mscuistf.dll,6200,FCustInstDlgProc,mscuistf.dll,900,"
                          "FHelpDlgProc)",
                          "PeekMessageA(<null>,0,0,1)", "CbGetSymbolValue(DLGEVENT,15)"));
}

TEST_F(GuardedLayer, PopDialogsPumpsAfterARemoval) {
  ScriptDialog(100, {Event("CONTINUE")});
  char eventText[16];
  RunDialog("mscuistf.dll", 100, "FInfoDlgProc", 900, "FHelpDlgProc", eventText, 15);
  PopDialogs(1);
  PopAllDialogs();
  EXPECT_THAT(CallNames({"FKillNDialogs", "PeekMessageA"}),
              ElementsAre("PeekMessageA", "FKillNDialogs", "PeekMessageA", "FKillNDialogs",
                          "PeekMessageA"));
  EXPECT_THAT(CallTexts({"FKillNDialogs"}), ElementsAre("FKillNDialogs(1)", "FKillNDialogs(-1)"));
}

}  // namespace
