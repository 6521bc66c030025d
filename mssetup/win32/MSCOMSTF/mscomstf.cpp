// MSCOMSTF.dll: the toolkit's common services and the home of its state
// (symbols, lists, the open setupNT.ini, the copy list, the answers of an
// unattended run, the transcript). Each export hands on to mssetup/core; this
// file adds what needs Windows: the message box and the code page. Every
// export that reaches the core's containers runs through NoThrow, so an
// exhausted heap gives a failure result instead of an exception in the caller.

#include <string>

#include "mssetup/core/boundary.h"
#include "mssetup/core/code_page.h"
#include "mssetup/core/copy_list.h"
#include "mssetup/core/session.h"
#include "mssetup/core/symbol_table.h"
#include "mssetup/core/transcript.h"
#include "mssetup/core/valid_dir.h"
#include "mssetup/win32/toolkit_internal.h"
#include "toolkit/dialog_host.h"
#include "toolkit/toolkit_api.h"

namespace {

HWND g_frame = nullptr;

constexpr char kDefaultTranscriptName[] = "setup-transcript.txt";

bool SystemLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }

}  // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) mssetup::SetLeadByteTest(SystemLeadByte);
  return TRUE;
}

// ---- FOpenInf: mustExist non-zero: a missing file fails (zero: a missing
// file is no error and loads nothing); a file that breaks the format always
// fails. checkSymbols is accepted and ignored: every file is checked fully.
BOOL WINAPI FOpenInf(LPCSTR infPath, BOOL mustExist, BOOL /*checkSymbols*/) {
  return mssetup::NoThrow(FALSE, [&] { return mssetup::OpenInf(infPath, mustExist != FALSE); });
}

UINT WINAPI CbGetSymbolValue(LPCSTR name, LPSTR buffer, UINT size) {
  return mssetup::NoThrowElse([&] { return mssetup::GetSymbolValue(name, buffer, size); },
                              [&] { return mssetup::FailedRead(buffer, size); });
}

USHORT WINAPI UsGetListLength(LPCSTR list) {
  return mssetup::NoThrow<USHORT>(0, [&] { return mssetup::GetListLength(list); });
}

UINT WINAPI CbGetListItem(LPCSTR list, USHORT index, LPSTR buffer, UINT size) {
  return mssetup::NoThrowElse([&] { return mssetup::GetListItem(list, index, buffer, size); },
                              [&] { return mssetup::FailedRead(buffer, size); });
}

BOOL WINAPI FAddListItem(LPCSTR list, LPCSTR value) {
  return mssetup::NoThrow(FALSE, [&] { return mssetup::AddListItem(list, value); });
}

BOOL WINAPI FReplaceListItem(LPCSTR list, USHORT index, LPCSTR value) {
  return mssetup::NoThrow(FALSE, [&] { return mssetup::ReplaceListItem(list, index, value); });
}

// ---- DoMsgBox: always in the transcript; an unattended run answers with
// the style's default button instead of showing the box.
INT WINAPI DoMsgBox(LPCSTR text, LPCSTR caption, UINT style) {
  // A line that cannot be written does not keep the box from its answer.
  mssetup::NoThrow(
      [&] { mssetup::WriteTranscript(mssetup::MessageBoxLine(text, caption, style)); });
  if (mssetup::IsUnattended()) return mssetup::UnattendedMessageBoxAnswer(style);
  HWND owner = g_frame != nullptr && IsWindow(g_frame) ? g_frame : GetActiveWindow();
  return MessageBoxA(owner, text != nullptr ? text : "", caption, style);
}

BOOL WINAPI FValidDir(LPCSTR path) {
  return mssetup::NoThrow(FALSE, [&] { return mssetup::IsValidDir(path); });
}

BOOL WINAPI FAddSectionFilesToCopyList(LPCSTR section, LPCSTR sourceDir, LPCSTR destDir) {
  return mssetup::NoThrow(
      FALSE, [&] { return mssetup::AddSectionFilesToCopyList(section, sourceDir, destDir); });
}

VOID WINAPI AddTranscriptLine(LPCSTR line) {
  if (line != nullptr) mssetup::NoThrow([&] { mssetup::WriteTranscript(line); });
}

BOOL WINAPI FGetRunAnswers(BOOL* answered, LPSTR driverInf, UINT driverInfSize, LPSTR driverModel,
                           UINT driverModelSize, INT* restart) {
  bool isAnswered = false;
  int restartAnswer = kRestartNotAnswered;
  if (!mssetup::GetRunAnswers(answered != nullptr ? &isAnswered : nullptr, driverInf, driverInfSize,
                              driverModel, driverModelSize,
                              restart != nullptr ? &restartAnswer : nullptr))
    return FALSE;
  *answered = isAnswered ? TRUE : FALSE;
  *restart = restartAnswer;
  return TRUE;
}

// ---- Calls between the toolkit's DLLs.

namespace {

// Where a run without /transcript writes its transcript: the user's
// temporary folder, the same name each time, so the last run's is there.
std::string DefaultTranscriptPath() {
  char folder[MAX_PATH];
  const DWORD length = GetTempPathA(sizeof folder, folder);
  if (length == 0 || length >= sizeof folder) return std::string();
  return std::string(folder, length) + kDefaultTranscriptName;
}

}  // namespace

BOOL WINAPI MsSetupStart(LPCSTR commandLine, LPCSTR mediumDir) {
  return mssetup::NoThrow(FALSE, [&] {
    std::string problem;
    const std::string transcript = DefaultTranscriptPath();
    if (mssetup::StartSession(commandLine, mediumDir, &problem, transcript.c_str())) return true;
    // No window: a deployment run must never wait for a person.
    OutputDebugStringA(("MSCOMSTF: " + problem + "\n").c_str());
    return false;
  });
}

VOID WINAPI MsSetupStop(void) {
  mssetup::NoThrow([] { mssetup::StopSession(); });
}

VOID WINAPI MsSetupSetFrameWindow(HWND frame) { g_frame = frame; }

BOOL WINAPI MsSetupIsUnattended(void) { return mssetup::IsUnattended() ? TRUE : FALSE; }

BOOL WINAPI MsSetupIsQuiet(void) { return mssetup::IsQuiet() ? TRUE : FALSE; }

VOID WINAPI MsSetupSetFailureReason(LPCSTR sentence) {
  if (sentence != nullptr) mssetup::NoThrow([&] { mssetup::SetFailureReason(sentence); });
}

BOOL WINAPI MsSetupTakeAnswer(INT dialogId, LPSTR eventText, UINT size) {
  return mssetup::NoThrow(FALSE, [&] { return mssetup::TakeAnswer(dialogId, eventText, size); });
}

BOOL WINAPI MsSetupSetSymbol(LPCSTR name, LPCSTR value) {
  return mssetup::NoThrow(FALSE, [&] { return mssetup::SetSymbolValue(name, value); });
}

VOID WINAPI MsSetupClearCopyList(void) { mssetup::ClearCopyList(); }

UINT WINAPI MsSetupCopyListCount(void) { return mssetup::CopyListCount(); }

BOOL WINAPI MsSetupGetCopyListEntry(UINT index, LPSTR source, UINT sourceSize, LPSTR destination,
                                    UINT destinationSize) {
  return mssetup::GetCopyListEntry(index, source, sourceSize, destination, destinationSize) ? TRUE
                                                                                            : FALSE;
}
