// Calls between the toolkit's own DLLs. The process-wide state (symbols,
// lists, the copy list, the answers of an unattended run and the transcript)
// lives in MSCOMSTF.dll alone; the other DLLs reach it through these exports,
// never through a copy of their own.
#pragma once

#include "platform/platform.h"
#include "toolkit/toolkit_api.h"

#ifdef __cplusplus
extern "C" {
#endif

// Called once by InitializeFrame: takes the toolkit's options from the command
// line (/answers FILE, /transcript FILE, /srcdir DIR), sets STF_SRCDIR to
// mediumDir (with its trailing backslash) or to the /srcdir folder, loads the
// answer file and opens the transcript. FALSE when the command line or the
// answer file cannot be used.
BOOL WINAPI MsSetupStart(LPCSTR commandLine, LPCSTR mediumDir);
// Closes the transcript; called by TerminateFrame.
VOID WINAPI MsSetupStop(void);

// The frame window, registered by InitializeFrame (NULL again by
// TerminateFrame): the owner of DoMsgBox's message boxes, since MSCOMSTF
// cannot import MSSHLSTF.
VOID WINAPI MsSetupSetFrameWindow(HWND frame);

// Unattended runs: TRUE when an answer file was given. MsSetupTakeAnswer takes
// the next answer for one showing of dialogId, applies the symbols and list
// items it gives and copies its event text; FALSE when none is left, or when
// the event text and its NUL do not fit size (nothing is taken then). Dialog
// 400 with no answer left answers itself with CONTINUE.
BOOL WINAPI MsSetupIsUnattended(void);
BOOL WINAPI MsSetupTakeAnswer(INT dialogId, LPSTR eventText, UINT size);
// /quiet (answered runs only): no frame, no gauge, no window at all.
BOOL WINAPI MsSetupIsQuiet(void);

// Reasons and transcript lines are kept byte for byte: tools and people match on them.
// The reason that stops setup, one plain sentence, left in STF_FAILURE_REASON
// by the operation that failed, for the failure screen.
VOID WINAPI MsSetupSetFailureReason(LPCSTR sentence);

// Backing of FSetSymbolValue (MSSHLSTF) and ResetCopyList (MSINSSTF).
BOOL WINAPI MsSetupSetSymbol(LPCSTR name, LPCSTR value);
VOID WINAPI MsSetupClearCopyList(void);

// The copy list in the order it was filled: full source and destination paths
// (each below MAX_PATH). Entries are counted from 0; an entry is copied only
// when both buffers hold it with its NUL, else FALSE and nothing is cut.
UINT WINAPI MsSetupCopyListCount(void);
BOOL WINAPI MsSetupGetCopyListEntry(UINT index, LPSTR source, UINT sourceSize, LPSTR destination,
                                    UINT destinationSize);

// Loads a library of the medium (a bare file name such as "mscuistf.dll")
// by the full path of the toolkit's own folder, its imports from the system
// folder only; flags as LoadLibraryExA's (LOAD_LIBRARY_AS_DATAFILE for its
// resources alone). NULL with the last error set when it cannot.
HMODULE WINAPI MsSetupLoadLibrary(LPCSTR name, DWORD flags);

#ifdef __cplusplus
}

#include <string>

namespace mssetup {

// One line of the transcript from the code of the other DLLs, through the
// same export the program writes its own lines with (no line break; written
// and flushed at once).
inline void TranscriptLine(const std::string& line) { AddTranscriptLine(line.c_str()); }

}  // namespace mssetup
#endif
