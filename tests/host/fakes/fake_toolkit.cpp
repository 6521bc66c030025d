#include "tests/host/fakes/fake_toolkit.h"

#include <cstring>

#include "tests/host/fakes/call_log.h"
#include "tests/host/fakes/fake_user.h"
#include "toolkit/dialog_host.h"
#include "toolkit/toolkit_api.h"

namespace {

FakeToolkitState state;
FakeResetHook resetToolkit([] { state = FakeToolkitState(); });

struct FakeHandle {
  int unused;
};
FakeHandle frameWindow;
FakeHandle frameInstance;
FakeHandle waitCursors[64];

// Counts the call and tells whether the script makes it fail.
bool Fails(const char* operation) {
  const int number = ++state.callCounts[operation];
  auto it = state.failingCalls.find(operation);
  return it != state.failingCalls.end() && it->second.count(number) != 0;
}

std::string Text(const char* text) { return ArgText(text); }
std::string Number(long long value) { return ArgText(value); }

// Copies like the toolkit: the full length is returned, the value is cut to
// size - 1 bytes and always terminated.
UINT CopyOut(const std::string& value, LPSTR buffer, UINT size) {
  if (size > 0 && buffer != nullptr) {
    const size_t n = value.size() < size - 1 ? value.size() : size - 1;
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<UINT>(value.size());
}

}  // namespace

FakeToolkitState& Toolkit() { return state; }

HWND FakeFrameWindow() { return reinterpret_cast<HWND>(&frameWindow); }
HINSTANCE FakeFrameInstance() { return reinterpret_cast<HINSTANCE>(&frameInstance); }

std::string WindowArg(HWND window) {
  if (window == nullptr) return "<null>";
  if (window == FakeFrameWindow()) return "frame";
  return ArgHex(reinterpret_cast<uintptr_t>(window));
}

void ScriptDialog(int dialogId, std::vector<DialogAnswer> answers) {
  state.answers[dialogId] = std::move(answers);
}

void FailCall(const char* operation, int callNumber) {
  state.failingCalls[operation].insert(callNumber);
}

void FailEveryCall(const char* operation) {
  for (int i = 1; i <= 1000; ++i) state.failingCalls[operation].insert(i);
}

extern "C" {

int WINAPI InitializeFrame(LPSTR commandLine) {
  RecordCall("InitializeFrame", {Text(commandLine)});
  return state.initializeFrameResult;
}

BOOL WINAPI FInitializeInstall(HINSTANCE instance, HWND frame) {
  RecordCall("FInitializeInstall",
             {instance == FakeFrameInstance() ? "instance" : ArgPtr(instance), WindowArg(frame)});
  return !Fails("FInitializeInstall");
}

HWND WINAPI HwndFrame(void) { return FakeFrameWindow(); }
HINSTANCE WINAPI HinstFrame(void) { return FakeFrameInstance(); }

BOOL WINAPI TerminateFrame(void) {
  RecordCall("TerminateFrame");
  return TRUE;
}

BOOL WINAPI TerminateInstall(void) {
  RecordCall("TerminateInstall");
  return TRUE;
}

BOOL WINAPI FOpenInf(LPCSTR infPath, BOOL mustExist, BOOL checkSymbols) {
  RecordCall("FOpenInf", {Text(infPath), Number(mustExist), Number(checkSymbols)});
  return !Fails("FOpenInf");
}

UINT WINAPI CbGetSymbolValue(LPCSTR name, LPSTR buffer, UINT size) {
  RecordCall("CbGetSymbolValue", {Text(name), Number(size)});
  auto it = state.symbols.find(name ? name : "");
  return CopyOut(it == state.symbols.end() ? std::string() : it->second, buffer, size);
}

BOOL WINAPI FSetSymbolValue(LPCSTR name, LPCSTR value) {
  RecordCall("FSetSymbolValue", {Text(name), Text(value)});
  if (Fails("FSetSymbolValue")) return FALSE;
  state.symbols[name ? name : ""] = value ? value : "";
  return TRUE;
}

USHORT WINAPI UsGetListLength(LPCSTR list) {
  RecordCall("UsGetListLength", {Text(list)});
  auto it = state.lists.find(list ? list : "");
  return it == state.lists.end() ? 0 : static_cast<USHORT>(it->second.size());
}

UINT WINAPI CbGetListItem(LPCSTR list, USHORT index, LPSTR buffer, UINT size) {
  RecordCall("CbGetListItem", {Text(list), Number(index), Number(size)});
  auto it = state.lists.find(list ? list : "");
  std::string value;
  if (it != state.lists.end() && index >= 1 && index <= it->second.size())
    value = it->second[index - 1];
  return CopyOut(value, buffer, size);
}

BOOL WINAPI FAddListItem(LPCSTR list, LPCSTR value) {
  RecordCall("FAddListItem", {Text(list), Text(value)});
  if (Fails("FAddListItem")) return FALSE;
  state.lists[list ? list : ""].push_back(value ? value : "");
  return TRUE;
}

BOOL WINAPI FReplaceListItem(LPCSTR list, USHORT index, LPCSTR value) {
  RecordCall("FReplaceListItem", {Text(list), Number(index), Text(value)});
  auto& items = state.lists[list ? list : ""];
  if (index < 1 || index > items.size()) return FALSE;
  items[index - 1] = value ? value : "";
  return TRUE;
}

BOOL WINAPI FSetBitmap(LPCSTR library, INT bitmapId) {
  RecordCall("FSetBitmap", {Text(library), Number(bitmapId)});
  return !Fails("FSetBitmap");
}

// Takes the dialog's next scripted answer; a dialog whose answers are used up
// fails, as the unattended toolkit does. The failure screen acknowledges
// itself when nothing is scripted for it.
BOOL WINAPI FDoDialogExt(HWND owner, LPCSTR library, INT dialogId, LPCSTR procName,
                         LPCSTR helpLibrary, INT helpDialogId, LPCSTR helpProcName) {
  RecordCall("FDoDialogExt", {WindowArg(owner), Text(library), Number(dialogId), Text(procName),
                              Text(helpLibrary), Number(helpDialogId), Text(helpProcName)});
  if (Fails("FDoDialogExt")) return FALSE;

  DialogAnswer answer;
  auto scripted = state.answers.find(dialogId);
  size_t& used = state.showings[dialogId];
  if (scripted != state.answers.end() && used < scripted->second.size()) {
    answer = scripted->second[used];
  } else if (dialogId == 400 && scripted == state.answers.end()) {
    answer.event = "CONTINUE";
  } else {
    return FALSE;
  }
  ++used;

  if (state.dialogStack.empty() || state.dialogStack.back() != dialogId)
    state.dialogStack.push_back(dialogId);
  for (const auto& [name, value] : answer.symbols) state.symbols[name] = value;
  for (const auto& [list, items] : answer.listItems) {
    for (const auto& [index, value] : items) {
      auto& values = state.lists[list];
      if (index >= 1 && static_cast<size_t>(index) <= values.size()) values[index - 1] = value;
    }
  }
  state.symbols["DLGEVENT"] = answer.event;
  if (answer.postQuit) PostFakeMessage(nullptr, WM_QUIT);
  return TRUE;
}

// Removing more dialogs than are shown is a fault of the caller; -1 always
// succeeds.
BOOL WINAPI FKillNDialogs(INT count) {
  RecordCall("FKillNDialogs", {Number(count)});
  if (Fails("FKillNDialogs")) return FALSE;
  if (count < 0) {
    state.dialogStack.clear();
    return TRUE;
  }
  if (static_cast<size_t>(count) > state.dialogStack.size()) return FALSE;
  state.dialogStack.resize(state.dialogStack.size() - static_cast<size_t>(count));
  return TRUE;
}

HCURSOR WINAPI HShowWaitCursor(void) {
  const int number = ++state.callCounts["HShowWaitCursor"];
  HCURSOR cursor = reinterpret_cast<HCURSOR>(&waitCursors[number % 64]);
  RecordCall("HShowWaitCursor", {"cursor" + Number(number)});
  return cursor;
}

BOOL WINAPI FRestoreCursor(HCURSOR previous) {
  std::string name = ArgPtr(previous);
  for (int i = 0; i < 64; ++i)
    if (reinterpret_cast<HCURSOR>(&waitCursors[i]) == previous) name = "cursor" + Number(i);
  RecordCall("FRestoreCursor", {name});
  return !Fails("FRestoreCursor");
}

INT WINAPI DoMsgBox(LPCSTR text, LPCSTR caption, UINT style) {
  RecordCall("DoMsgBox", {Text(text), Text(caption), Number(style)});
  return 1;
}

VOID WINAPI AddTranscriptLine(LPCSTR line) {
  RecordCall("AddTranscriptLine", {Text(line)});
  state.transcript.push_back(line ? line : "");
}

// From the script's session answers alone, never from its symbols; each
// text fits its buffer with its NUL or none is given, as the toolkit does.
BOOL WINAPI FGetRunAnswers(BOOL* answered, LPSTR driverInf, UINT driverInfSize, LPSTR driverModel,
                           UINT driverModelSize, INT* restart) {
  RecordCall("FGetRunAnswers", {Number(driverInfSize), Number(driverModelSize)});
  const RunAnswers& run = state.runAnswers;
  const bool fits = !Fails("FGetRunAnswers") && answered != nullptr && restart != nullptr &&
                    driverInf != nullptr && driverModel != nullptr &&
                    run.driverInf.size() < driverInfSize &&
                    run.driverModel.size() < driverModelSize;
  CopyOut(fits ? run.driverInf : std::string(), driverInf, driverInfSize);
  CopyOut(fits ? run.driverModel : std::string(), driverModel, driverModelSize);
  if (!fits) return FALSE;
  *answered = run.answered ? TRUE : FALSE;
  *restart = run.restart;
  return TRUE;
}

BOOL WINAPI FValidDir(LPCSTR path) {
  RecordCall("FValidDir", {Text(path)});
  if (state.validDirRule) return state.validDirRule(path) ? TRUE : FALSE;
  return path != nullptr && path[0] != '\0' && state.invalidDirs.count(path) == 0;
}

VOID WINAPI ResetCopyList(void) {
  RecordCall("ResetCopyList");
  state.copyList.clear();
}

BOOL WINAPI FAddSectionFilesToCopyList(LPCSTR section, LPCSTR sourceDir, LPCSTR destDir) {
  RecordCall("FAddSectionFilesToCopyList", {Text(section), Text(sourceDir), Text(destDir)});
  if (Fails("FAddSectionFilesToCopyList")) return FALSE;
  state.copyList.push_back(CopyListEntry{Text(section), Text(sourceDir), Text(destDir)});
  return TRUE;
}

UINT WINAPI MsSetupCopyListCount(void) {
  RecordCall("MsSetupCopyListCount");
  return static_cast<UINT>(state.copyListFiles.size());
}

BOOL WINAPI MsSetupGetCopyListEntry(UINT index, LPSTR source, UINT sourceSize, LPSTR destination,
                                    UINT destinationSize) {
  RecordCall("MsSetupGetCopyListEntry", {Number(index)});
  if (index >= state.copyListFiles.size()) return FALSE;
  const auto& entry = state.copyListFiles[index];
  if (entry.first.size() >= sourceSize || entry.second.size() >= destinationSize) return FALSE;
  std::memcpy(source, entry.first.c_str(), entry.first.size() + 1);
  std::memcpy(destination, entry.second.c_str(), entry.second.size() + 1);
  return TRUE;
}

INT WINAPI GrcCopyFilesInCopyList(HINSTANCE instance) {
  RecordCall("GrcCopyFilesInCopyList",
             {instance == FakeFrameInstance() ? "instance" : ArgPtr(instance)});
  state.copies.push_back(state.copyList);
  if (state.onCopy) state.onCopy();
  return state.copyResult;
}

INT WINAPI ProSetPos(INT x, INT y) {
  RecordCall("ProSetPos", {Number(x), Number(y)});
  return 1;
}

INT WINAPI SetSizeCheckMode(INT mode) {
  RecordCall("SetSizeCheckMode", {Number(mode)});
  return 0;
}

BOOL WINAPI FCreateProgManGroup(LPCSTR group, LPCSTR groupFile, INT options) {
  RecordCall("FCreateProgManGroup", {Text(group), Text(groupFile), Number(options)});
  return !Fails("FCreateProgManGroup");
}

BOOL WINAPI FShowProgManGroup(LPCSTR group, LPCSTR showCommand, INT options) {
  RecordCall("FShowProgManGroup", {Text(group), Text(showCommand), Number(options)});
  return !Fails("FShowProgManGroup");
}

BOOL WINAPI FCreateProgManItem(LPCSTR group, LPCSTR title, LPCSTR commandLine, INT options) {
  RecordCall("FCreateProgManItem", {Text(group), Text(title), Text(commandLine), Number(options)});
  return !Fails("FCreateProgManItem");
}

}  // extern "C"
