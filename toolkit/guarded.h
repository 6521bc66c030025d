// The guarded layer through which the program uses the toolkit. A guarded call
// never reports a failure to its caller: it ends setup through FailureExit, so
// code after a guarded call may take its success for granted.
#pragma once

#include "platform/platform.h"
#include "toolkit/setup_session.h"

// Outcomes of a dialog, from the first two characters of its event text.
constexpr unsigned short EventCancel = 132;
constexpr unsigned short EventProceed = 146;
constexpr unsigned short EventExit = 157;

// Every screen passes this size for its event text.
constexpr int kScreenEventTextSize = 15;

// Dialogs and the message queue.
void RunDialog(LPCSTR library, int dialogId, LPCSTR procName, int helpDialogId, LPCSTR helpProcName,
               LPSTR eventText, int size);
unsigned short ClassifyEvent(LPCSTR eventText);
// One showing of a dialog of the dialog library, with its outcome: RunDialog
// into an event text of its own, then ClassifyEvent. A help dialog number of 0
// and a null help procedure mean no help.
unsigned short ShowLibraryDialog(int dialogId, LPCSTR procName, int helpDialogId,
                                 LPCSTR helpProcName);
void PopDialogs(int count);
void PopAllDialogs(void);
void PumpMessages(void);

// Symbols and lists.
LPSTR ReadSymbol(LPCSTR name, LPSTR buffer, int size);
void WriteSymbol(LPCSTR name, LPCSTR value);
void AppendListItem(LPCSTR list, LPCSTR value);
unsigned short ListLength(LPCSTR list);
LPSTR ReadListItem(LPCSTR list, int index, LPSTR buffer, int size);

// The run's answers, from the toolkit's session (FGetRunAnswers), never from
// a symbol: true for an answered run. The driver the answer file names goes
// into driverInf and driverModel (size bytes each; empty when none is named)
// and the restart answer into *restart; answers that do not fit end setup.
bool ReadRunAnswers(LPSTR driverInf, LPSTR driverModel, int size, INT* restart);

// Frame, INF, copy and groups.
void SetFrameBitmap(LPCSTR library, int bitmapId);
void OpenSetupInf(LPCSTR path);
void SetFrameTitle(LPCSTR title);
void SetGaugePosition(int x, int y);
HCURSOR BeginWaitCursor(void);
void EndWaitCursor(HCURSOR cursor);
void AddSectionFiles(LPCSTR section, LPCSTR sourceDir, LPCSTR destDir);
void CopyListedFiles(void);
void MakeGroup(LPCSTR group, LPCSTR text, int number);
void ShowGroup(LPCSTR group, int number, int flag);
void MakeGroupItem(LPCSTR group, LPCSTR title, LPCSTR commandLine, int options);
