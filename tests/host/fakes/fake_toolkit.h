// A scripted double of the setup toolkit. Every operation records its call
// with its arguments in the shared call log and answers from the script:
// symbol values, list contents, the answers of each dialog per showing, the
// result of every F... call and of the copy.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

// What the dialog leaves for one showing: its event text, the symbols it
// writes and the list items it replaces (list -> index -> value).
struct DialogAnswer {
  std::string event;
  std::map<std::string, std::string> symbols;
  std::map<std::string, std::map<int, std::string>> listItems;
  bool postQuit = false;  // a WM_QUIT waits in the queue after this showing
};

struct CopyListEntry {
  std::string section;
  std::string sourceDir;
  std::string destDir;
};

// What the toolkit's session answers FGetRunAnswers: the run's answers as
// the command line and the answer file gave them, apart from the symbols.
struct RunAnswers {
  bool answered = false;
  std::string driverInf;
  std::string driverModel;
  INT restart = 0;  // kRestartNotAnswered
};

struct FakeToolkitState {
  // Script.
  int initializeFrameResult = 1;
  RunAnswers runAnswers;
  std::map<std::string, std::string> symbols;
  std::map<std::string, std::vector<std::string>> lists;
  std::map<int, std::vector<DialogAnswer>> answers;  // per dialog, in showing order
  std::set<std::string> invalidDirs;                 // folders FValidDir rejects
  // When set, FValidDir answers with this rule instead (the toolkit's own).
  std::function<bool(const char*)> validDirRule;
  int copyResult = 0;
  // When set, called by each copy, before it returns copyResult: what the
  // copy made (files, the copied-files list) for the doubles that read it.
  std::function<void()> onCopy;
  // Operation name -> the 1-based numbers of its calls that fail.
  std::map<std::string, std::set<int>> failingCalls;

  // Observed.
  std::map<int, size_t> showings;  // answers used per dialog
  std::vector<int> dialogStack;    // bottom first
  std::vector<CopyListEntry> copyList;
  // The files the sections put on the list (source, destination), as
  // MsSetupGetCopyListEntry gives them.
  std::vector<std::pair<std::string, std::string>> copyListFiles;
  std::vector<std::vector<CopyListEntry>> copies;  // the list as each copy found it
  std::map<std::string, int> callCounts;
  std::vector<std::string> transcript;  // the lines the program added
};

FakeToolkitState& Toolkit();

// The frame window and instance the double hands out.
HWND FakeFrameWindow();
HINSTANCE FakeFrameInstance();
// "frame" for the frame window, "<null>", or the handle in hex.
std::string WindowArg(HWND window);

// Conveniences for scripts.
void ScriptDialog(int dialogId, std::vector<DialogAnswer> answers);
void FailCall(const char* operation, int callNumber = 1);
void FailEveryCall(const char* operation);  // the first 1000 calls
