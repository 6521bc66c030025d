// MSCOMSTF.dll: the toolkit's common services and the home of its state
// (symbols, lists, the open setupNT.ini, the copy list, the answers of an
// unattended run, the transcript). Each export hands on to mssetup/core; this
// file adds what needs Windows: the message box and the code page.

#include <string>

#include "mssetup/core/code_page.h"
#include "mssetup/core/copy_list.h"
#include "mssetup/core/session.h"
#include "mssetup/core/symbols.h"
#include "mssetup/core/transcript.h"
#include "mssetup/core/valid_dir.h"
#include "mssetup/win32/toolkit_internal.h"
#include "toolkit/dialog_host.h"
#include "toolkit/toolkit_api.h"

namespace {

HWND g_frame = nullptr;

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
  return mssetup::OpenInf(infPath, mustExist != FALSE) ? TRUE : FALSE;
}

UINT WINAPI CbGetSymbolValue(LPCSTR name, LPSTR buffer, UINT size) {
  return mssetup::GetSymbolValue(name, buffer, size);
}

USHORT WINAPI UsGetListLength(LPCSTR list) { return mssetup::GetListLength(list); }

UINT WINAPI CbGetListItem(LPCSTR list, USHORT index, LPSTR buffer, UINT size) {
  return mssetup::GetListItem(list, index, buffer, size);
}

BOOL WINAPI FAddListItem(LPCSTR list, LPCSTR value) {
  return mssetup::AddListItem(list, value) ? TRUE : FALSE;
}

BOOL WINAPI FReplaceListItem(LPCSTR list, USHORT index, LPCSTR value) {
  return mssetup::ReplaceListItem(list, index, value) ? TRUE : FALSE;
}

// ---- DoMsgBox: always in the transcript; an unattended run answers with
// the style's default button instead of showing the box.
INT WINAPI DoMsgBox(LPCSTR text, LPCSTR caption, UINT style) {
  mssetup::WriteTranscript(mssetup::MessageBoxLine(text, caption, style));
  if (mssetup::IsUnattended()) return mssetup::UnattendedMessageBoxAnswer(style);
  HWND owner = g_frame != nullptr && IsWindow(g_frame) ? g_frame : GetActiveWindow();
  return MessageBoxA(owner, text != nullptr ? text : "", caption, style);
}

BOOL WINAPI FValidDir(LPCSTR path) { return mssetup::IsValidDir(path) ? TRUE : FALSE; }

BOOL WINAPI FAddSectionFilesToCopyList(LPCSTR section, LPCSTR sourceDir, LPCSTR destDir) {
  return mssetup::AddSectionFilesToCopyList(section, sourceDir, destDir) ? TRUE : FALSE;
}

// ---- Calls between the toolkit's DLLs.
BOOL WINAPI MsSetupStart(LPCSTR commandLine, LPCSTR mediumDir) {
  std::string problem;
  if (mssetup::StartSession(commandLine, mediumDir, &problem)) return TRUE;
  // No window: a deployment run must never wait for a person.
  OutputDebugStringA(("MSCOMSTF: " + problem + "\n").c_str());
  return FALSE;
}

VOID WINAPI MsSetupStop(void) { mssetup::StopSession(); }

VOID WINAPI MsSetupSetFrameWindow(HWND frame) { g_frame = frame; }

BOOL WINAPI MsSetupIsUnattended(void) { return mssetup::IsUnattended() ? TRUE : FALSE; }

BOOL WINAPI MsSetupTakeAnswer(INT dialogId, LPSTR eventText, UINT size) {
  return mssetup::TakeAnswer(dialogId, eventText, size) ? TRUE : FALSE;
}

VOID WINAPI MsSetupTranscript(LPCSTR line) {
  if (line != nullptr) mssetup::WriteTranscript(line);
}

BOOL WINAPI MsSetupSetSymbol(LPCSTR name, LPCSTR value) {
  return mssetup::SetSymbolValue(name, value) ? TRUE : FALSE;
}

VOID WINAPI MsSetupClearCopyList(void) { mssetup::ClearCopyList(); }

UINT WINAPI MsSetupCopyListCount(void) { return mssetup::CopyListCount(); }

BOOL WINAPI MsSetupGetCopyListEntry(UINT index, LPSTR source, UINT sourceSize, LPSTR destination,
                                    UINT destinationSize) {
  return mssetup::GetCopyListEntry(index, source, sourceSize, destination, destinationSize) ? TRUE
                                                                                            : FALSE;
}
