// The guarded calls that hand their arguments to one toolkit operation, and
// the few unguarded ones whose results do not matter.
#include <cstdio>

#include "platform/format_text.h"
#include "platform/platform.h"
#include "toolkit/guarded.h"
#include "toolkit/toolkit_api.h"

void SetFrameBitmap(LPCSTR library, int bitmapId) {
  if (!FSetBitmap(library, bitmapId))
    FailBecause("The frame bitmap cannot be loaded from ", library, ".");
}

void OpenSetupInf(LPCSTR path) {
  if (!FOpenInf(path, TRUE, FALSE))
    FailBecause("The setup information file ", path, " cannot be opened.");
}

bool ReadRunAnswers(LPSTR driverInf, LPSTR driverModel, int size, INT* restart) {
  BOOL answered = FALSE;
  if (size <= 0 || !FGetRunAnswers(&answered, driverInf, static_cast<UINT>(size), driverModel,
                                   static_cast<UINT>(size), restart))
    FailBecause("The answer file's driver is named too long for its field.");
  return answered != FALSE;
}

void SetFrameTitle(LPCSTR title) { SetWindowTextA(HwndFrame(), title); }

void SetGaugePosition(int x, int y) { ProSetPos(x, y); }

HCURSOR BeginWaitCursor(void) { return HShowWaitCursor(); }

void EndWaitCursor(HCURSOR cursor) {
  if (!FRestoreCursor(cursor)) FailBecause("The cursor cannot be restored.");
}

void AddSectionFiles(LPCSTR section, LPCSTR sourceDir, LPCSTR destDir) {
  if (!FAddSectionFilesToCopyList(section, sourceDir, destDir))
    FailBecause("The files of the section ", section, " cannot be listed for copying.");
}

// 0 or less: everything was copied. Positive: the copy did not complete; 48
// is the user's own cancel, which the run's end tells as the user quitting.
void CopyListedFiles(void) {
  const int result = GrcCopyFilesInCopyList(HinstFrame());
  if (result <= 0) return;
  if (result == kGrcUserQuit) FailureExitStatus = kExitUserQuit;
  FailBecause("The files were not all copied.");
}

void MakeGroup(LPCSTR group, LPCSTR text, int number) {
  if (!FCreateProgManGroup(group, text, number))
    FailBecause("The program group ", group, " cannot be created.");
}

// The toolkit takes the show command as decimal text.
void ShowGroup(LPCSTR group, int number, int flag) {
  char numberText[16];  // room for any int
  (void)FormatText(numberText, sizeof numberText, "%d", number);
  if (!FShowProgManGroup(group, numberText, flag))
    FailBecause("The program group ", group, " cannot be shown.");
}

void MakeGroupItem(LPCSTR group, LPCSTR title, LPCSTR commandLine, int options) {
  if (!FCreateProgManItem(group, title, commandLine, options))
    FailBecause("The program item ", title, " cannot be created.");
}
