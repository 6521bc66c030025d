// The guarded calls that hand their arguments to one toolkit operation, and
// the few unguarded ones whose results do not matter.
#include <cstdio>

#include "platform/platform.h"
#include "toolkit/guarded.h"
#include "toolkit/toolkit_api.h"

void SetFrameBitmap(LPCSTR library, int bitmapId) {
  if (!FSetBitmap(library, bitmapId)) FailureExit();
}

void OpenSetupInf(LPCSTR path) {
  if (!FOpenInf(path, TRUE, FALSE)) FailureExit();
}

void SetFrameTitle(LPCSTR title) { SetWindowTextA(HwndFrame(), title); }

void SetGaugePosition(int x, int y) { ProSetPos(x, y); }

HCURSOR BeginWaitCursor(void) { return HShowWaitCursor(); }

void EndWaitCursor(HCURSOR cursor) {
  if (!FRestoreCursor(cursor)) FailureExit();
}

void AddSectionFiles(LPCSTR section, LPCSTR sourceDir, LPCSTR destDir) {
  if (!FAddSectionFilesToCopyList(section, sourceDir, destDir)) FailureExit();
}

// 0 or less: everything was copied. Positive, 48 for a user's quit included:
// the copy did not complete.
void CopyListedFiles(void) {
  if (GrcCopyFilesInCopyList(HinstFrame()) > 0) FailureExit();
}

void MakeGroup(LPCSTR group, LPCSTR text, int number) {
  if (!FCreateProgManGroup(group, text, number)) FailureExit();
}

// The toolkit takes the show command as decimal text.
void ShowGroup(LPCSTR group, int number, int flag) {
  char numberText[16];  // room for any int
  (void)std::snprintf(numberText, sizeof numberText, "%d", number);
  if (!FShowProgManGroup(group, numberText, flag)) FailureExit();
}

void MakeGroupItem(LPCSTR group, LPCSTR title, LPCSTR commandLine, int options) {
  if (!FCreateProgManItem(group, title, commandLine, options)) FailureExit();
}
