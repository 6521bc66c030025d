// Drives the toolkit's frame and dialog stack the way setup.exe does and
// checks what they did, under Wine. Usage:
//   tkuidriver SCENARIO REPORT [toolkit options...]
// Scenarios:
//   person EVENT HELP  a person answers dialog 100 (run.sh types the keys);
//                      EVENT is the event expected, HELP 1 when the person
//                      opens the help dialog first
//   answers            an unattended run (/answers given) through a stack of
//                      dialogs, re-showings, removals and failures
//   nobody             no answers and no person: a quit message and a dialog
//                      that closes itself must not leave FDoDialogExt waiting
// Every check goes to REPORT as "ok ..." or "FAIL ..."; the last line is PASS
// or FAIL, and so is the exit status (0 or 1).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/e2e/toolkit_ui/test_dialogs.h"
#include "toolkit/dialog_library.h"
#include "toolkit/toolkit_api.h"

namespace {

FILE* g_report = nullptr;
int g_failures = 0;

void Check(bool ok, const std::string& what) {
  if (!ok) ++g_failures;
  (void)std::fprintf(g_report, "%s %s\n", ok ? "ok" : "FAIL", what.c_str());
  (void)std::fflush(g_report);
}

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      Check(false, "no quit message in the queue");
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

std::string Symbol(const char* name) {
  char value[256];
  const UINT length = CbGetSymbolValue(name, value, sizeof value);
  return length < sizeof value ? std::string(value) : std::string("<too long>");
}

struct WindowSearch {
  const char* title;
  int count;
  HWND window;
};

BOOL CALLBACK CountTitled(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);  // NOLINT(performance-no-int-to-ptr)
  char title[128];
  if (IsWindowVisible(window) && GetWindowTextA(window, title, sizeof title) > 0 &&
      std::strcmp(title, search->title) == 0) {
    ++search->count;
    search->window = window;
  }
  return TRUE;
}

// The shown windows of this thread with that title.
WindowSearch FindShown(const char* title) {
  WindowSearch search = {title, 0, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), CountTitled, reinterpret_cast<LPARAM>(&search));
  return search;
}

constexpr char kFirstTitle[] = "Toolkit test dialog";
constexpr char kSecondTitle[] = "Second test dialog";
constexpr char kFailureTitle[] = "Test failure dialog";

// Shows a test dialog as setup.exe does: FDoDialogExt, then the queue drained
// unless the caller looks at the queue itself.
BOOL Show(int dialogId, const char* proc = kTestDlgProc, bool pump = true) {
  const bool help = dialogId == IDD_TEST_FIRST;
  const BOOL shown =
      FDoDialogExt(HwndFrame(), kTestLibrary, dialogId, proc, kTestLibrary,
                   help ? IDD_TEST_HELP : kNoHelpDialog, help ? kTestHelpDlgProc : nullptr);
  if (pump) Pump();
  return shown;
}

void ExpectShownOnce(const char* title, const std::string& when) {
  Check(FindShown(title).count == 1, std::string(title) + " shown once " + when);
}

void ExpectCentredOnFrame(const char* title) {
  RECT frame, dialog;
  const WindowSearch found = FindShown(title);
  if (found.window == nullptr || !GetWindowRect(HwndFrame(), &frame) ||
      !GetWindowRect(found.window, &dialog)) {
    Check(false, std::string(title) + " centred on the frame");
    return;
  }
  const long dx = (frame.left + frame.right) / 2 - (dialog.left + dialog.right) / 2;
  const long dy = (frame.top + frame.bottom) / 2 - (dialog.top + dialog.bottom) / 2;
  Check(std::labs(dx) <= 2 && std::labs(dy) <= 2, std::string(title) + " centred on the frame");
}

// The whole client area waits to be painted after a change, and is painted
// once the queue is drained.
void ExpectRepaint(HWND frame, const std::string& after) {
  RECT client, dirty;
  GetClientRect(frame, &client);
  const bool pending = GetUpdateRect(frame, &dirty, FALSE) != FALSE;
  Check(pending && EqualRect(&client, &dirty) != FALSE, "whole frame repainted after " + after);
  Pump();
  Check(GetUpdateRect(frame, nullptr, FALSE) == FALSE, "frame painted after " + after);
}

// Starts the toolkit and dresses the frame as setup.exe does.
bool StartFrame(char* commandLine) {
  const int handle = InitializeFrame(commandLine);
  Check(handle > 0, "InitializeFrame gives a positive handle");
  if (handle <= 0) return false;
  HWND frame = HwndFrame();
  Check(frame != nullptr && IsWindow(frame), "HwndFrame is a window");
  Check(HinstFrame() != nullptr, "HinstFrame is an instance");
  Pump();
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  SetWindowPos(frame, nullptr, 0, 0, width / 2, height / 2, SWP_NOZORDER);
  ExpectRepaint(frame, "a smaller size");
  SetWindowPos(frame, nullptr, 0, 0, width, height, SWP_NOZORDER);
  ExpectRepaint(frame, "the screen's size");
  SetWindowTextA(frame, "Display Adapter Setup");
  ExpectRepaint(frame, "a new title");
  Check(FSetBitmap(kTestLibrary, IDB_TEST_FRAME) != FALSE, "FSetBitmap loads the frame bitmap");
  ExpectRepaint(frame, "a new bitmap");
  Check(FSetBitmap(kTestLibrary, 77) == FALSE, "FSetBitmap fails on a missing bitmap");
  Check(FSetBitmap("nosuchlib.dll", IDB_TEST_FRAME) == FALSE,
        "FSetBitmap fails on a missing library");
  // The library is looked for in the toolkit's own folder alone: a name with
  // a folder or a drive is refused, even where that file is there.
  for (const char* named : {".\\tkuitest.dll", "./tkuitest.dll", "Z:tkuitest.dll"}) {
    Check(FSetBitmap(named, IDB_TEST_FRAME) == FALSE,
          std::string("FSetBitmap refuses the library name ") + named);
  }
  Check(FSetSymbolValue("TestSymbol", "written") && Symbol("TestSymbol") == "written",
        "FSetSymbolValue writes a symbol");
  HCURSOR previous = HShowWaitCursor();
  Check(FRestoreCursor(previous) != FALSE, "FRestoreCursor");
  Pump();
  return true;
}

void RunPerson(const char* expectedEvent, bool expectHelp) {
  Check(Show(IDD_TEST_FIRST) != FALSE, "FDoDialogExt returns after the person's answer");
  Check(Symbol(kDialogEventSymbol) == expectedEvent,
        std::string("DLGEVENT is ") + expectedEvent + " (is " + Symbol(kDialogEventSymbol) + ")");
  Check((Symbol(kHelpShownSymbol) == "1") == expectHelp, "help dialog shown as the person asked");
  ExpectShownOnce(kFirstTitle, "after its event");
  Check(FKillNDialogs(1) != FALSE, "FKillNDialogs(1)");
  Pump();
  Check(FindShown(kFirstTitle).count == 0, "dialog gone after FKillNDialogs(1)");
}

void RunAnswers() {
  Check(Show(IDD_TEST_FIRST) != FALSE, "first dialog answered");
  Check(Symbol(kDialogEventSymbol) == kEventContinue, "first answer CONTINUE");
  ExpectShownOnce(kFirstTitle, "in an unattended run");
  ExpectCentredOnFrame(kFirstTitle);

  Check(Show(IDD_TEST_SECOND) != FALSE, "second dialog answered");
  Check(Symbol(kDialogEventSymbol) == kEventCancel, "second answer CANCEL");
  Check(Symbol("TestAnswer") == "from the answers", "answer's symbol applied");
  const WindowSearch first = FindShown(kFirstTitle);
  Check(first.window != nullptr && !IsWindowEnabled(first.window),
        "dialog below the top is disabled");

  Check(Show(IDD_TEST_SECOND) != FALSE, "second dialog shown again on top");
  Check(Symbol(kDialogEventSymbol) == kEventExit, "third answer EXIT");
  ExpectShownOnce(kSecondTitle, "after it was shown again on top");

  Check(FKillNDialogs(1) != FALSE, "FKillNDialogs(1) with two dialogs");
  Pump();
  Check(FindShown(kSecondTitle).count == 0, "top dialog removed");
  ExpectShownOnce(kFirstTitle, "after the top was removed");

  Check(Show(IDD_TEST_FIRST) != FALSE, "first dialog shown again");
  ExpectShownOnce(kFirstTitle, "after it was shown again");
  Check(first.window == FindShown(kFirstTitle).window && IsWindowEnabled(first.window),
        "shown again: the same window, enabled");

  Check(FKillNDialogs(5) == FALSE, "FKillNDialogs(5) with one dialog fails");
  ExpectShownOnce(kFirstTitle, "after a failed removal");
  Check(FKillNDialogs(-1) != FALSE, "FKillNDialogs(-1)");
  Pump();
  Check(FindShown(kFirstTitle).count == 0, "all dialogs removed");
  Check(FKillNDialogs(-1) != FALSE, "FKillNDialogs(-1) on an empty stack");

  Check(Show(IDD_TEST_FIRST) == FALSE, "FDoDialogExt fails when the answers are used up");
  Check(FindShown(kFirstTitle).count == 0, "an unanswered dialog does not stay");
  Check(FDoDialogExt(HwndFrame(), "nosuchlib.dll", IDD_TEST_FIRST, kTestDlgProc, nullptr, 0,
                     nullptr) == FALSE,
        "FDoDialogExt fails on a missing library");
  Check(Show(IDD_TEST_SECOND, "FNoSuchDlgProc") == FALSE, "FDoDialogExt fails on a missing proc");
  Check(Show(321) == FALSE, "FDoDialogExt fails on a missing dialog");
  Check(FKillNDialogs(1) == FALSE, "failed showings left nothing on the stack");

  Check(Show(IDD_TEST_FAILURE) != FALSE, "failure dialog answers itself");
  Check(Symbol(kDialogEventSymbol) == kEventContinue, "failure dialog's answer CONTINUE");
  ExpectShownOnce(kFailureTitle, "in an unattended run");
  Check(FKillNDialogs(1) != FALSE, "failure dialog removed");
  Pump();
}

void RunNobody() {
  // A quit message ends the showing at once and stays for the program's pump.
  PostQuitMessage(7);
  Check(Show(IDD_TEST_FIRST, kTestDlgProc, false) != FALSE,
        "FDoDialogExt returns on a quit message");
  MSG msg;
  bool quit = false;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) quit = msg.wParam == 7;
  }
  Check(quit, "the quit message is posted again with its exit code");
  ExpectShownOnce(kFirstTitle, "after a quit message");

  Check(Show(IDD_TEST_SECOND, "FTestSelfCloseDlgProc") == FALSE,
        "FDoDialogExt fails when the dialog closes itself");
  ExpectShownOnce(kFirstTitle, "after the dialog above it closed itself");
  const WindowSearch first = FindShown(kFirstTitle);
  Check(first.window != nullptr && IsWindowEnabled(first.window),
        "the dialog below takes input again");
  Check(FKillNDialogs(2) == FALSE, "a dialog that closed itself left the stack");
  Check(FKillNDialogs(1) != FALSE, "first dialog removed");
  Pump();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string scenario = argv[1];
  g_report = std::fopen(argv[2], "w");
  if (g_report == nullptr) return 2;
  int firstOption = 3;
  if (scenario == "person") firstOption = 5;
  std::string options;
  for (int i = firstOption; i < argc; ++i) {
    const std::string arg = argv[i];  // option names bare, their values quoted
    options += (options.empty() ? "" : " ") + (arg[0] == '/' ? arg : "\"" + arg + "\"");
  }
  std::vector<char> commandLine(options.begin(), options.end());
  commandLine.push_back('\0');

  if (StartFrame(commandLine.data())) {
    if (scenario == "person" && argc >= 5) {
      RunPerson(argv[3], std::strcmp(argv[4], "1") == 0);
    } else if (scenario == "answers") {
      RunAnswers();
    } else if (scenario == "nobody") {
      RunNobody();
    } else {
      Check(false, "known scenario " + scenario);
    }
  }
  Check(TerminateFrame() != FALSE, "TerminateFrame");
  Check(HwndFrame() == nullptr, "no frame after TerminateFrame");
  (void)std::fprintf(g_report, "%s\n", g_failures == 0 ? "PASS" : "FAIL");
  (void)std::fclose(g_report);
  return g_failures == 0 ? 0 : 1;
}
