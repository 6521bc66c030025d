// The outcome tables of the ask-quit, welcome and bad-path screens.
#include "setup/screens.h"

#include <string>
#include <vector>

#include "tests/host/spine/spine_fixture.h"

namespace {

using ::testing::ElementsAre;
using Strings = std::vector<std::string>;

// Runs the ask-quit, welcome and bad-path screens against scripted dialog answers and checks which
// dialogs were shown and removed and whether setup ended. RunScreenCases works through the tables:
// it resets the fixture, queues the answers, runs the screen and compares the exit status and the
// trail. The welcome and bad-path screens hand over to dialog 200 when the user wants to leave, so
// those rows script that dialog as well.
class Screens : public SpineTest {};

struct ScreenCase {
  const char* name;
  std::function<void()> screen;
  // Keyed by dialog number. Each list is used in order, one answer for each showing, so it needs
  // as many answers as the dialog is expected to appear.
  std::map<int, std::vector<DialogAnswer>> answers;
  int exit;       // -1: the screen returned; 1602: the user left
  Strings trail;  // dialogs shown and removed
};

void RunScreenCases(Screens& fixture, const std::vector<ScreenCase>& cases) {
  for (const ScreenCase& c : cases) {
    fixture.SetUp();
    for (const auto& [dialog, answers] : c.answers) ScriptDialog(dialog, answers);
    EXPECT_EQ(RunToExit(c.screen), c.exit) << c.name;
    EXPECT_EQ(SpineTest::DialogTrail(), c.trail) << c.name;
    // Leaving is never a failure: the failure screen is not involved.
    EXPECT_EQ(FailureExitActive, 0) << c.name;
    // A screen that returns must leave the toolkit running for the rest of setup, so the frame is
    // ended only when the user leaves.
    EXPECT_EQ(SpineTest::Count("TerminateFrame"), c.exit == kExitUserQuit ? 1 : 0) << c.name;
    if (c.exit == kExitUserQuit) {
      EXPECT_THAT(Toolkit().transcript, ElementsAre("setup ended with exit status 1602")) << c.name;
    }
  }
}

DialogAnswer E(const char* event) { return SpineTest::Event(event); }

// HELP, ZZ and the empty text match no outcome and bring the dialog back. CA is enough for cancel,
// because only the first two characters count, so the fourth showing is the last. Leaving removes
// all dialogs with -1, staying only this one.
TEST_F(Screens, ConfirmQuitOutcomes) {
  RunScreenCases(
      *this,
      {
          {"continue stays", ConfirmQuit, {{200, {E("CONTINUE")}}}, -1, {"200", "pop 1"}},
          {"cancel stays", ConfirmQuit, {{200, {E("CANCEL")}}}, -1, {"200", "pop 1"}},
          {"exit leaves", ConfirmQuit, {{200, {E("EXIT")}}}, kExitUserQuit, {"200", "pop -1"}},
          {"other shows again",
           ConfirmQuit,
           {{200, {E("HELP"), E("ZZ"), E(""), E("CA")}}},
           -1,
           {"200", "200", "200", "200", "pop 1"}},
      });
}

// Cancel does not leave at once here: both it and exit ask through dialog 200. Staying removes
// only 200, then 100 is shown again, and its own pop 1 comes when the user goes on.
TEST_F(Screens, WelcomeOutcomes) {
  RunScreenCases(
      *this, {
                 {"continue goes on", ShowWelcome, {{100, {E("CONTINUE")}}}, -1, {"100", "pop 1"}},
                 {"cancel asks, stay, shown again",
                  ShowWelcome,
                  {{100, {E("CANCEL"), E("CONTINUE")}}, {200, {E("CANCEL")}}},
                  -1,
                  {"100", "200", "pop 1", "100", "pop 1"}},
                 {"exit asks, stay, shown again",
                  ShowWelcome,
                  {{100, {E("EXIT"), E("CONTINUE")}}, {200, {E("CONTINUE")}}},
                  -1,
                  {"100", "200", "pop 1", "100", "pop 1"}},
                 {"exit asks, leave",
                  ShowWelcome,
                  {{100, {E("EXIT")}}, {200, {E("EXIT")}}},
                  kExitUserQuit,
                  {"100", "200", "pop -1"}},
                 {"other shows again",
                  ShowWelcome,
                  {{100, {E("??"), E("CONTINUE")}}},
                  -1,
                  {"100", "100", "pop 1"}},
             });
}

// Unlike on the welcome screen, cancel returns here just as continue does, and only exit asks. OK
// adds up to 79 + 75 = 154 and so is no outcome, as exit is 157.
TEST_F(Screens, BadPathOutcomes) {
  RunScreenCases(
      *this,
      {
          {"continue returns", ShowBadPath, {{6400, {E("CONTINUE")}}}, -1, {"6400", "pop 1"}},
          {"cancel returns", ShowBadPath, {{6400, {E("CANCEL")}}}, -1, {"6400", "pop 1"}},
          {"exit asks, stay, shown again",
           ShowBadPath,
           {{6400, {E("EXIT"), E("CANCEL")}}, {200, {E("CONTINUE")}}},
           -1,
           {"6400", "200", "pop 1", "6400", "pop 1"}},
          {"exit asks, leave: nothing installed, no failure screen",
           ShowBadPath,
           {{6400, {E("EXIT")}}, {200, {E("EXIT")}}},
           kExitUserQuit,
           {"6400", "200", "pop -1"}},
          {"other shows again",
           ShowBadPath,
           {{6400, {E("OK"), E("CONTINUE")}}},
           -1,
           {"6400", "6400", "pop 1"}},
      });
}

TEST_F(Screens, DialogsAndHelpArguments) {
  ScriptDialog(200, {E("CANCEL")});
  ScriptDialog(100, {E("CONTINUE")});
  ScriptDialog(6400, {E("CONTINUE")});
  ConfirmQuit();
  ShowWelcome();
  ShowBadPath();
  EXPECT_THAT(CallTexts({"FDoDialogExt"}),
              ElementsAre("FDoDialogExt(frame,mscuistf.dll,200,FQuitDlgProc,mscuistf.dll,900,"
                          "FHelpDlgProc)",
                          "FDoDialogExt(frame,mscuistf.dll,100,FInfoDlgProc,mscuistf.dll,900,"
                          "FHelpDlgProc)",
                          "FDoDialogExt(frame,mscuistf.dll,6400,FInfo0DlgProc,mscuistf.dll,0,"
                          "<null>)"));
  EXPECT_THAT(CallTexts({"CbGetSymbolValue"}),
              ElementsAre("CbGetSymbolValue(DLGEVENT,15)", "CbGetSymbolValue(DLGEVENT,15)",
                          "CbGetSymbolValue(DLGEVENT,15)"));
}

TEST_F(Screens, ManyUnhandledShowingsAreShownAgainWithoutLimit) {
  // The 500 unknown events and the final CONTINUE make 501 showings but one removal: showing a
  // dialog again leaves no extra dialog to remove.
  std::vector<DialogAnswer> answers(500, E("??"));
  answers.push_back(E("CONTINUE"));
  ScriptDialog(100, answers);
  ShowWelcome();
  EXPECT_EQ(Count("FDoDialogExt"), 501);
  EXPECT_EQ(Count("FKillNDialogs"), 1);
}

TEST_F(Screens, OverlongEventTextEndsThroughTheOverflowBox) {
  // The text begins with CO and would count as continue, but with its NUL it needs 16 bytes
  // against a bound of 15, so the read ends setup before the event is classified.
  ScriptDialog(100, {E("CONTINUE-LONGER")});  // 15 characters
  EXPECT_EQ(RunToExit(ShowWelcome), kExitFailed);
  EXPECT_EQ(FailureReason(),
            "The value of DLGEVENT is too long for its field (at most 14 characters).");
  EXPECT_THAT(CallTexts({"DoMsgBox"}), ElementsAre("DoMsgBox(Buffer Overflow,MS-Setup Error,16)"));
  EXPECT_THAT(DialogTrail(), ElementsAre("100", "pop -1", "400", "pop 1"));
}

}  // namespace
