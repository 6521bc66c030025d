// The toolkit's run: start from the command line, STF_SRCDIR, the transcript,
// answers taken per showing, FOpenInf and the unattended message box.
#include "mssetup/core/session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mssetup/core/code_page.h"
#include "mssetup/core/copy_list.h"
#include "mssetup/core/symbol_table.h"
#include "mssetup/core/transcript.h"
#include "tests/host/mssetup/core_fixture.h"
#include "toolkit/toolkit_api.h"

namespace {

using namespace mssetup;

class Session : public CoreTest {
 protected:
  // Starts with a transcript (and the given further options); the transcript's path.
  std::string StartWithTranscript(const std::string& options) {
    std::string transcript = ScratchPath("transcript.txt");
    std::string problem;
    EXPECT_TRUE(StartSession(("/transcript \"" + transcript + "\" " + options).c_str(),
                             "Z:\\medium", &problem))
        << problem;
    return transcript;
  }
};

TEST_F(Session, SourceDirIsTheMediumWithItsBackslashUnlessOverridden) {
  std::string problem;
  ASSERT_TRUE(StartSession("", "Z:\\medium", &problem)) << problem;
  EXPECT_EQ(SymbolValue("STF_SRCDIR"), "Z:\\medium\\");
  EXPECT_FALSE(IsUnattended());
  StopSession();

  ASSERT_TRUE(StartSession(nullptr, "Z:\\", &problem)) << problem;
  EXPECT_EQ(SymbolValue("STF_SRCDIR"), "Z:\\");
  StopSession();

  ASSERT_TRUE(StartSession("/srcdir \"D:\\other medium\"", "Z:\\medium\\", &problem));
  EXPECT_EQ(SymbolValue("STF_SRCDIR"), "D:\\other medium\\");
  StopSession();
}

TEST_F(Session, SourceFolderEndingInALoneLeadByteIsRefused) {
  // Its backslash would complete the character: D:\SETUP + 0x95 + \.
  SetLeadByteTest(ShiftJisLeadByte);
  std::string problem;
  EXPECT_FALSE(StartSession("/srcdir D:\\SETUP\x95", "Z:\\m", &problem));
  EXPECT_EQ(problem, "/srcdir D:\\SETUP\x95 is not a valid folder");
  EXPECT_FALSE(StartSession("", "Z:\\SETUP\x95", &problem));
  EXPECT_EQ(problem, "source folder Z:\\SETUP\x95 ends in a cut double-byte character");
  EXPECT_EQ(SymbolValue("STF_SRCDIR"), "");
  ASSERT_TRUE(StartSession("", "Z:\\SETUP\x95\\", &problem)) << problem;
  EXPECT_EQ(SymbolValue("STF_SRCDIR"), "Z:\\SETUP\x95\\\\") << "0x95 0x5C is one character";
}

TEST_F(Session, StartFailsOnWhatCannotBeUsed) {
  std::string problem;
  EXPECT_FALSE(StartSession("/answer a.txt", "Z:\\m", &problem));
  EXPECT_EQ(problem, "unknown option /answer");
  EXPECT_FALSE(StartSession("/srcdir medium", "Z:\\m", &problem));
  EXPECT_EQ(problem, "/srcdir medium is not a valid folder");
  EXPECT_FALSE(StartSession("", "", &problem));
  EXPECT_FALSE(StartSession(("/answers " + ScratchPath("none.txt")).c_str(), "Z:\\m", &problem));
  EXPECT_NE(problem.find("cannot be opened"), std::string::npos) << problem;
  EXPECT_FALSE(
      StartSession(("/transcript " + ScratchPath("no/such/dir/t.txt")).c_str(), "Z:\\m", &problem));
  EXPECT_FALSE(SessionRunning());
  EXPECT_EQ(SymbolValue("STF_SRCDIR"), "");

  ASSERT_TRUE(StartSession("", "Z:\\m", &problem));
  EXPECT_FALSE(StartSession("", "Z:\\m", &problem)) << "a second start";
  EXPECT_EQ(problem, "the toolkit is already started");
}

TEST_F(Session, BadCommandLineIsReportedInATranscriptGivenBeforeIt) {
  std::string problem;
  EXPECT_FALSE(StartSession("/transcript t.txt /answer a.txt", "Z:\\m", &problem));
  EXPECT_EQ(ReadFile("t.txt"), "toolkit start failed: unknown option /answer\r\n");
  EXPECT_FALSE(TranscriptIsOpen());
  EXPECT_FALSE(StartSession("/answer a.txt /transcript u.txt", "Z:\\m", &problem));
  EXPECT_FALSE(std::filesystem::exists("u.txt"));
}

TEST_F(Session, BrokenAnswerFileFailsTheStartAndSaysWhere) {
  std::string answers = WriteFile("answers.txt", "[Dialog 6200]\nEvent = CONTINUE\nBogus = 1\n");
  std::string transcript = ScratchPath("t.txt");
  std::string problem;
  EXPECT_FALSE(StartSession(("/answers " + answers + " /transcript " + transcript).c_str(), "Z:\\m",
                            &problem));
  EXPECT_EQ(ReadFile(transcript),
            "toolkit start failed: answer file " + answers + " line 3: unknown key Bogus\r\n");
  EXPECT_FALSE(TranscriptIsOpen());
}

TEST_F(Session, AnswersAreTakenPerShowingUntilUsedUp) {
  std::string answers = WriteFile("answers.txt",
                                  "[Dialog 6200]\n"
                                  "Symbol.EditTextOut = \"C:\\Dest\"\n"
                                  "List.CheckItemsState = ON, OFF\n"
                                  "Event = CONTINUE\n"
                                  "[Dialog 6200]\n"
                                  "Event = EXIT\n"
                                  "[Dialog 100]\n"
                                  "Event = FIFTEEN-LETTERS\n");
  std::string problem;
  ASSERT_TRUE(StartSession(("/answers " + answers).c_str(), "Z:\\m", &problem)) << problem;
  EXPECT_TRUE(IsUnattended());
  ASSERT_TRUE(AddListItem("CheckItemsState", "ON"));
  ASSERT_TRUE(AddListItem("CheckItemsState", "ON"));

  char event[15];
  ASSERT_TRUE(TakeAnswer(6200, event, sizeof event));
  EXPECT_STREQ(event, "CONTINUE");
  EXPECT_EQ(SymbolValue("EditTextOut"), "C:\\Dest");
  char item[8];
  GetListItem("CheckItemsState", 2, item, sizeof item);
  EXPECT_STREQ(item, "OFF");
  ASSERT_TRUE(TakeAnswer(6200, event, sizeof event));
  EXPECT_STREQ(event, "EXIT");
  EXPECT_FALSE(TakeAnswer(6200, event, sizeof event)) << "used up";
  EXPECT_FALSE(TakeAnswer(6201, event, sizeof event)) << "never answered";

  // An event that does not fit is not taken: a larger buffer still gets it.
  EXPECT_FALSE(TakeAnswer(100, event, sizeof event));
  char large[32];
  ASSERT_TRUE(TakeAnswer(100, large, sizeof large));
  EXPECT_STREQ(large, "FIFTEEN-LETTERS");

  // No buffer or one of size 0 takes nothing, for the failure dialog too.
  EXPECT_FALSE(TakeAnswer(kFailureDialog, nullptr, 64));
  EXPECT_FALSE(TakeAnswer(kFailureDialog, event, 0));
  EXPECT_FALSE(TakeAnswer(kFailureDialog, event, 8)) << "CONTINUE and its NUL need 9";

  // The failure dialog answers itself, as often as it is shown.
  for (int showing = 0; showing < 3; ++showing) {
    ASSERT_TRUE(TakeAnswer(kFailureDialog, event, sizeof event));
    EXPECT_STREQ(event, "CONTINUE");
  }
}

TEST_F(Session, InteractiveRunHasNoAnswers) {
  std::string problem;
  ASSERT_TRUE(StartSession("", "Z:\\m", &problem));
  char event[15];
  EXPECT_FALSE(TakeAnswer(kFailureDialog, event, sizeof event));
}

TEST_F(Session, FailureDialogAnswersFromTheFileFirst) {
  std::string answers = WriteFile("a.txt", "[Dialog 400]\nEvent = EXIT\n");
  std::string problem;
  ASSERT_TRUE(StartSession(("/answers " + answers).c_str(), "Z:\\m", &problem));
  char event[15];
  ASSERT_TRUE(TakeAnswer(kFailureDialog, event, sizeof event));
  EXPECT_STREQ(event, "EXIT");
  ASSERT_TRUE(TakeAnswer(kFailureDialog, event, sizeof event));
  EXPECT_STREQ(event, "CONTINUE");
}

TEST_F(Session, OpenInfSetsSymbolsAndSectionsAndWritesTheTranscript) {
  std::string transcript = StartWithTranscript("");
  std::string inf =
      WriteFile("setupNT.ini", "[Symbols]\nAPP_TITLE = \"Display Setup\"\n[app]\nx.exe\n");
  std::string broken = WriteFile("broken.ini", "[Symbols]\nAPP_TITLE = \"Other\"\nA = \"\n");
  ASSERT_TRUE(OpenInf(inf.c_str(), true));
  EXPECT_EQ(SymbolValue("app_title"), "Display Setup");
  EXPECT_EQ(SymbolValue("STF_SRCDIR"), "Z:\\medium\\") << "the file leaves it alone";
  EXPECT_TRUE(AddSectionFilesToCopyList("APP", "Z:\\", "C:\\"));

  // A broken file changes nothing.
  EXPECT_FALSE(OpenInf(broken.c_str(), true));
  EXPECT_EQ(SymbolValue("APP_TITLE"), "Display Setup");
  EXPECT_TRUE(AddSectionFilesToCopyList("APP", "Z:\\", "C:\\"));

  // Missing: mustExist decides.
  std::string missing = ScratchPath("missing.ini");
  EXPECT_FALSE(OpenInf(missing.c_str(), true));
  EXPECT_TRUE(OpenInf(missing.c_str(), false));
  EXPECT_FALSE(OpenInf(nullptr, true));

  EXPECT_EQ(ReadFile(transcript),
            "inf opened " + inf + "\r\n" +  //
                "inf failed " + broken + " line 3: missing closing quote\r\n" + "inf failed " +
                missing + ": cannot be opened\r\n" + "inf failed : cannot be opened\r\n");
}

TEST_F(Session, SecondInfReplacesTheSections) {
  std::string first = WriteFile("1.ini", "[Symbols]\nA = 1\n[app]\nx.exe\n");
  std::string second = WriteFile("2.ini", "[Symbols]\nB = 2\n[win]\ny.exe\n");
  ASSERT_TRUE(OpenInf(first.c_str(), true));
  ASSERT_TRUE(OpenInf(second.c_str(), true));
  EXPECT_EQ(SymbolValue("A"), "1");
  EXPECT_EQ(SymbolValue("B"), "2");
  EXPECT_FALSE(AddSectionFilesToCopyList("app", "Z:\\", "C:\\"));
  EXPECT_TRUE(AddSectionFilesToCopyList("win", "Z:\\", "C:\\"));
}

TEST_F(Session, TranscriptKeepsOneActionPerLineAndEndsWithStop) {
  std::string transcript = StartWithTranscript("");
  WriteTranscript("dialog 6200 shown");
  EXPECT_EQ(ReadFile(transcript), "dialog 6200 shown\r\n") << "flushed at once";
  WriteTranscript("two\r\nlines\n");
  WriteTranscript(MessageBoxLine("Buffer Overflow", "MS-Setup Error", 16));
  StopSession();
  WriteTranscript("after the end");
  EXPECT_EQ(
      ReadFile(transcript),
      "dialog 6200 shown\r\ntwo  lines \r\nmessage box \"Buffer Overflow\" \"MS-Setup Error\" "
      "16\r\n");
}

TEST_F(Session, UnattendedMessageBoxPressesTheDefaultButton) {
  const std::vector<std::pair<unsigned, int>> cases = {
      {0x10, 1},    // MB_OK | MB_ICONHAND: IDOK
      {0x01, 1},    // MB_OKCANCEL: IDOK
      {0x101, 2},   // MB_OKCANCEL | MB_DEFBUTTON2: IDCANCEL
      {0x04, 6},    // MB_YESNO: IDYES
      {0x124, 7},   // MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2: IDNO
      {0x203, 2},   // MB_YESNOCANCEL | MB_DEFBUTTON3: IDCANCEL
      {0x204, 6},   // MB_YESNO has no third button: the first
      {0x02, 3},    // MB_ABORTRETRYIGNORE: IDABORT
      {0x05, 4},    // MB_RETRYCANCEL: IDRETRY
      {0x206, 11},  // MB_CANCELTRYCONTINUE | MB_DEFBUTTON3: IDCONTINUE
      {0x0F, 1},    // no such type
  };
  for (const auto& c : cases) EXPECT_EQ(UnattendedMessageBoxAnswer(c.first), c.second) << c.first;
}

}  // namespace

namespace {

using namespace mssetup;

class RunState : public CoreTest {};

TEST_F(RunState, EveryRunHasATranscriptAndItsPathIsASymbol) {
  struct Case {
    const char* name;
    std::string options;
    std::string defaultPath;
    std::string expected;  // the transcript written, "" for none
  };
  const std::string chosen = ScratchPath("chosen.txt");
  const std::string usual = ScratchPath("usual.txt");
  const Case cases[] = {
      {"default", "", usual, usual},
      {"chosen", "/transcript \"" + chosen + "\"", usual, chosen},
      {"default cannot be made", "", ScratchPath("no/such/dir/t.txt"), ""},
      {"no default", "", "", ""},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(usual);
    std::filesystem::remove(chosen);
    WriteFile("usual.txt", "an earlier run\r\n");
    std::string problem;
    ASSERT_TRUE(StartSession(c.options.c_str(), "Z:\\m", &problem, c.defaultPath.c_str()))
        << c.name << ": " << problem;
    EXPECT_EQ(SymbolValue("STF_TRANSCRIPT"), c.expected) << c.name;
    WriteTranscript("a line");
    StopSession();
    if (!c.expected.empty()) {
      EXPECT_EQ(ReadFile(c.expected), "a line\r\n") << c.name;
    }
    if (c.expected != usual) {
      EXPECT_EQ(ReadFile(usual), "an earlier run\r\n") << c.name;
    }
  }
}

TEST_F(RunState, AnsweredAndQuietRunsAndTheSetupAnswersAreKnown) {
  const std::string answers = WriteFile(
      "answers.txt",
      "[Setup]\nDriver.Inf = wemdisp.inf\nDriver.Model = \"WEM Display\"\nRestart = no\n");
  const std::string plain = WriteFile("plain.txt", "[Dialog 100]\nEvent = CONTINUE\n");
  struct Case {
    std::string options;
    bool unattended, quiet;
    const char *inf, *model, *restart;
  };
  const Case cases[] = {
      {"", false, false, "", "", ""},
      {"/answers " + plain, true, false, "", "", ""},
      {"/answers " + answers, true, false, "wemdisp.inf", "WEM Display", "NO"},
      {"/quiet /answers " + answers, true, true, "wemdisp.inf", "WEM Display", "NO"},
  };
  for (const Case& c : cases) {
    std::string problem;
    ASSERT_TRUE(StartSession(c.options.c_str(), "Z:\\m", &problem)) << c.options << problem;
    EXPECT_EQ(IsUnattended(), c.unattended) << c.options;
    EXPECT_EQ(IsQuiet(), c.quiet) << c.options;
    EXPECT_EQ(SymbolValue("STF_UNATTENDED"), c.unattended ? "1" : "") << c.options;
    EXPECT_EQ(SymbolValue("STF_ANSWER_DRIVER_INF"), c.inf) << c.options;
    EXPECT_EQ(SymbolValue("STF_ANSWER_DRIVER_MODEL"), c.model) << c.options;
    EXPECT_EQ(SymbolValue("STF_ANSWER_RESTART"), c.restart) << c.options;
    // The program's answers come from the session, whatever the symbols say.
    SetSymbolValue("STF_UNATTENDED", c.unattended ? "" : "1");
    SetSymbolValue("STF_ANSWER_DRIVER_INF", "other.inf");
    SetSymbolValue("STF_ANSWER_RESTART", "YES");
    bool answered = !c.unattended;
    char inf[260] = "x";
    char model[260] = "x";
    int restart = -1;
    ASSERT_TRUE(GetRunAnswers(&answered, inf, sizeof inf, model, sizeof model, &restart))
        << c.options;
    EXPECT_EQ(answered, c.unattended) << c.options;
    EXPECT_STREQ(inf, c.inf) << c.options;
    EXPECT_STREQ(model, c.model) << c.options;
    EXPECT_EQ(restart, c.restart[0] == 'N' ? kRestartNo : kRestartNotAnswered) << c.options;
    StopSession();
  }
}

// Each text fits with its NUL or is not given at all; a restart answer of
// each kind comes through.
TEST_F(RunState, TheRunAnswersFitTheirBuffersOrNoneIsGiven) {
  struct Case {
    const char* name;
    const char* restartLine;
    unsigned infSize, modelSize;
    bool given;
    int restart;
  };
  // "wemdisp.inf" and "WEM Display" are 11 characters each.
  const Case cases[] = {
      {"both fit exactly", "Restart = yes", 12, 12, true, kRestartYes},
      {"no Restart line", "", 12, 12, true, kRestartNotAnswered},
      {"Restart = no", "Restart = NO", 200, 200, true, kRestartNo},
      {"INF one short", "Restart = yes", 11, 12, false, kRestartNotAnswered},
      {"model one short", "Restart = yes", 12, 11, false, kRestartNotAnswered},
      {"no buffer", "Restart = yes", 0, 12, false, kRestartNotAnswered},
  };
  for (const Case& c : cases) {
    const std::string answers =
        WriteFile("answers.txt", std::string("[Setup]\nDriver.Inf = wemdisp.inf\n") +
                                     "Driver.Model = \"WEM Display\"\n" + c.restartLine + "\n");
    std::string problem;
    ASSERT_TRUE(StartSession(("/answers " + answers).c_str(), "Z:\\m", &problem)) << problem;
    bool answered = false;
    char inf[200] = "x";
    char model[200] = "x";
    int restart = -1;
    EXPECT_EQ(GetRunAnswers(&answered, inf, c.infSize, model, c.modelSize, &restart), c.given)
        << c.name;
    EXPECT_STREQ(inf, c.given ? "wemdisp.inf" : (c.infSize > 0 ? "" : "x")) << c.name;
    EXPECT_STREQ(model, c.given ? "WEM Display" : "") << c.name;
    if (c.given) {
      EXPECT_TRUE(answered) << c.name;
      EXPECT_EQ(restart, c.restart) << c.name;
    }
    StopSession();
  }
  EXPECT_FALSE(GetRunAnswers(nullptr, nullptr, 0, nullptr, 0, nullptr));
}

TEST_F(RunState, APersonsRunIsNotAnsweredByTheMedium) {
  // A medium that would make the run answered, name a driver, restart
  // without asking and hide the real failure reason: refused before any of
  // it is read, and the run stays a person's.
  const std::string path = WriteFile(
      "setupNT.ini",
      "[Symbols]\nAPP_TITLE = x\nSTF_UNATTENDED = \"1\"\nSTF_ANSWER_DRIVER_INF = vga.inf\n"
      "STF_ANSWER_DRIVER_MODEL = VGA\nSTF_ANSWER_RESTART = YES\n"
      "STF_FAILURE_REASON = \"nothing\"\n[app]\nx.dll\n");
  std::string problem;
  ASSERT_TRUE(StartSession("", "Z:\\m", &problem)) << problem;
  EXPECT_FALSE(OpenInf(path.c_str(), true));
  EXPECT_FALSE(IsUnattended());
  EXPECT_EQ(SymbolValue("STF_UNATTENDED"), "");
  EXPECT_EQ(SymbolValue("STF_ANSWER_DRIVER_INF"), "");
  EXPECT_EQ(SymbolValue("STF_ANSWER_DRIVER_MODEL"), "");
  EXPECT_EQ(SymbolValue("STF_ANSWER_RESTART"), "");
  bool answered = true;
  char inf[260];
  char model[260];
  int restart = -1;
  ASSERT_TRUE(GetRunAnswers(&answered, inf, sizeof inf, model, sizeof model, &restart));
  EXPECT_FALSE(answered);
  EXPECT_STREQ(inf, "");
  EXPECT_STREQ(model, "");
  EXPECT_EQ(restart, kRestartNotAnswered);
  EXPECT_EQ(SymbolValue("APP_TITLE"), "");
  EXPECT_EQ(SymbolValue("STF_FAILURE_REASON"),
            "The setup information file " + path +
                " cannot be used: line 3: STF_UNATTENDED is set by the toolkit, not by the file.");
  EXPECT_FALSE(AddSectionFilesToCopyList("app", "Z:\\m\\", "C:\\dest"));
  EXPECT_EQ(CopyListCount(), 0u);
  StopSession();
}

TEST_F(RunState, AnInfThatCannotBeUsedLeavesTheFailureReason) {
  struct Case {
    const char* name;
    const char* content;  // null: the file is missing
    const char* reason;
  };
  const Case cases[] = {
      {"missing", nullptr, "cannot be used: cannot be opened."},
      {"broken", "[Symbols]\nAPP_TITLE = a\nAPP_TITLE = b\n",
       "cannot be used: line 3: symbol APP_TITLE defined twice."},
  };
  for (const Case& c : cases) {
    std::string problem;
    ASSERT_TRUE(StartSession("", "Z:\\m", &problem));
    std::string path = ScratchPath(std::string(c.name) + ".ini");
    if (c.content != nullptr) WriteFile(std::string(c.name) + ".ini", c.content);
    EXPECT_FALSE(OpenInf(path.c_str(), true)) << c.name;
    EXPECT_EQ(SymbolValue("STF_FAILURE_REASON"),
              "The setup information file " + path + " " + c.reason)
        << c.name;
    StopSession();
  }
}

}  // namespace
