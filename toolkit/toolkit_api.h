// The setup toolkit's operations, as this program and the dialog library call
// them. The toolkit lives in four DLLs (see mssetup/): MSSHLSTF (frame,
// bitmap, symbol writing, wait cursor), MSCOMSTF (INF, symbol reading, lists,
// message box, folder check, copy-list sections), MSINSSTF (install engine,
// copy list reset and copy, gauge, groups) and MSUILSTF (the dialog stack).
//
// Operations named F... return non-zero for success and 0 for failure;
// Cb... return a byte count, Us... an unsigned 16-bit count, Grc... a result
// code, Hwnd.../Hinst.../H... handles.
#pragma once

#include "platform/platform.h"

#ifdef __cplusplus
extern "C" {
#endif

// Frame and install engine. InitializeFrame: -1 stop without ending the
// toolkit, 0 stop after ending it, positive: the frame is up.
int WINAPI InitializeFrame(LPSTR commandLine);
BOOL WINAPI FInitializeInstall(HINSTANCE instance, HWND frame);
HWND WINAPI HwndFrame(void);
HINSTANCE WINAPI HinstFrame(void);
BOOL WINAPI TerminateFrame(void);
BOOL WINAPI TerminateInstall(void);

// The setup information file; afterwards its symbols and file sections exist.
BOOL WINAPI FOpenInf(LPCSTR infPath, BOOL mustExist, BOOL checkSymbols);

// Symbols and lists. A returned length below the buffer size means the value
// and its NUL fitted; otherwise the value is cut and the full length returned.
UINT WINAPI CbGetSymbolValue(LPCSTR name, LPSTR buffer, UINT size);
BOOL WINAPI FSetSymbolValue(LPCSTR name, LPCSTR value);
USHORT WINAPI UsGetListLength(LPCSTR list);
UINT WINAPI CbGetListItem(LPCSTR list, USHORT index, LPSTR buffer, UINT size);
BOOL WINAPI FAddListItem(LPCSTR list, LPCSTR value);

// The frame bitmap: a bitmap resource of the named library.
BOOL WINAPI FSetBitmap(LPCSTR library, INT bitmapId);

// The dialog stack. FDoDialogExt shows (or re-activates) a dialog of the
// library, owned by owner, and returns once its procedure reported an event,
// which is then in the symbol DLGEVENT; the dialog stays shown. A help dialog
// number of 0 and a null help procedure mean no help.
BOOL WINAPI FDoDialogExt(HWND owner, LPCSTR library, INT dialogId, LPCSTR procName,
                         LPCSTR helpLibrary, INT helpDialogId, LPCSTR helpProcName);
BOOL WINAPI FKillNDialogs(INT count);  // from the top; -1 removes all

HCURSOR WINAPI HShowWaitCursor(void);
BOOL WINAPI FRestoreCursor(HCURSOR previous);
INT WINAPI DoMsgBox(LPCSTR text, LPCSTR caption, UINT style);
BOOL WINAPI FValidDir(LPCSTR path);

// The copy list and the copy engine. GrcCopyFilesInCopyList: 0 or less when
// everything was copied, positive when not (48: the user quit).
VOID WINAPI ResetCopyList(void);
BOOL WINAPI FAddSectionFilesToCopyList(LPCSTR section, LPCSTR sourceDir, LPCSTR destDir);
INT WINAPI GrcCopyFilesInCopyList(HINSTANCE instance);
// The copy list as filled (MSCOMSTF), entries counted from 0: full source
// and destination paths; FALSE, nothing cut, when a buffer cannot hold one.
UINT WINAPI MsSetupCopyListCount(void);
BOOL WINAPI MsSetupGetCopyListEntry(UINT index, LPSTR source, UINT sourceSize, LPSTR destination,
                                    UINT destinationSize);
INT WINAPI ProSetPos(INT x, INT y);  // gauge position; -1, -1 centres it
INT WINAPI SetSizeCheckMode(INT mode);

// Program groups and their items.
BOOL WINAPI FCreateProgManGroup(LPCSTR group, LPCSTR groupFile, INT options);
BOOL WINAPI FShowProgManGroup(LPCSTR group, LPCSTR showCommand, INT options);
BOOL WINAPI FCreateProgManItem(LPCSTR group, LPCSTR title, LPCSTR commandLine, INT options);

// The transcript's lines are kept byte for byte: tools and people match on them.
// One line of the run's transcript (MSCOMSTF), for what the program itself
// decides: how the driver choice and the restart were answered, how the run
// ended. Nothing happens when no transcript is open.
VOID WINAPI AddTranscriptLine(LPCSTR line);

// The answers of the run (MSCOMSTF), from the toolkit's session itself, never
// from a symbol: whether an answer file was given (*answered), and what its
// [Setup] section says: the driver's INF file name and model, each into its
// buffer of the given size (empty when not named), and the restart answer
// (*restart: one of the kRestart... values below). FALSE, with empty texts,
// when an argument is null or a text and its NUL do not fit: nothing is cut.
BOOL WINAPI FGetRunAnswers(BOOL* answered, LPSTR driverInf, UINT driverInfSize, LPSTR driverModel,
                           UINT driverModelSize, INT* restart);

#ifdef __cplusplus
}

// FGetRunAnswers' restart answer: no Restart line (or no answer file),
// Restart = yes, Restart = no.
constexpr INT kRestartNotAnswered = 0;
constexpr INT kRestartYes = 1;
constexpr INT kRestartNo = 2;

// The run's own state, as symbols that the toolkit sets when it starts
// (docs/answer-file.md), for the dialog library and for tools; the program
// itself takes the answers from FGetRunAnswers:
// - STF_SRCDIR: the medium's folder, or the /srcdir folder, with a trailing
//   backslash; a setup information file may not define it.
// - STF_TRANSCRIPT: the transcript's path; empty when none could be written.
// - STF_UNATTENDED: "1" in an answered run (/answers), else empty.
// - STF_ANSWER_DRIVER_INF, STF_ANSWER_DRIVER_MODEL: the driver the answer
//   file's [Setup] section names (the INF's file name on the medium and the
//   model: the driver's description or one of its hardware IDs), else empty.
// - STF_ANSWER_RESTART: "YES" or "NO" from [Setup], empty when not given.
// - STF_FAILURE_REASON: the reason that stops setup, one plain sentence, for
//   the failure screen; empty at start. A toolkit operation that fails leaves
//   it; the program writes it for the failures it finds itself.
constexpr const char kSourceDirSymbol[] = "STF_SRCDIR";
constexpr const char kTranscriptSymbol[] = "STF_TRANSCRIPT";
constexpr const char kUnattendedSymbol[] = "STF_UNATTENDED";
constexpr const char kAnswerDriverInfSymbol[] = "STF_ANSWER_DRIVER_INF";
constexpr const char kAnswerDriverModelSymbol[] = "STF_ANSWER_DRIVER_MODEL";
constexpr const char kAnswerRestartSymbol[] = "STF_ANSWER_RESTART";
constexpr const char kFailureReasonSymbol[] = "STF_FAILURE_REASON";
constexpr const char kAnswerYes[] = "YES";
constexpr const char kAnswerNo[] = "NO";

// The result of GrcCopyFilesInCopyList when the user cancelled the copy.
constexpr INT kGrcUserQuit = 48;

// What the copy engine copied, for the program's record of the installation
// (docs/toolkit-install-engine.md), added up over every copy of the run: each
// destination copied in order (a list), their bytes in decimal (a symbol) and
// each folder the copy made (a list).
constexpr const char kCopiedFilesList[] = "STF_COPIED_FILES";
constexpr const char kCopiedBytesSymbol[] = "STF_COPIED_BYTES";
constexpr const char kCreatedFoldersList[] = "STF_CREATED_FOLDERS";

// The options of the program-group calls. kCommonGroup (FCreateProgManGroup,
// FShowProgManGroup) puts the group in the all-users Programs folder; without
// it the group is the current user's. kShowGroupNormal is FShowProgManGroup's
// show command, a ShowWindow command passed as decimal text ("1"). With
// kReplaceItem FCreateProgManItem replaces an item of the same title; without
// it an existing item is kept and the call fails.
constexpr INT kCommonGroup = 1;
constexpr INT kShowGroupNormal = 1;
constexpr INT kReplaceItem = 0x400;
#endif
