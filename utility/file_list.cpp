// BuildUtilityFileList: the utility's files on the toolkit's copy list, for
// the destination folder, the Windows directory and its fonts folder.
#include <cstdio>
#include <cstring>

#include "platform/format_text.h"
#include "platform/platform.h"
#include "setup/setup_state.h"
#include "toolkit/guarded.h"
#include "toolkit/toolkit_api.h"
#include "utility/utility_install.h"

// The separator follows from the directory's last backslash byte: none after
// a drive root's own.
bool FormFontsFolder(const char* windowsDir, char* fontsDir, size_t size) {
  const char* lastBackslash = std::strrchr(windowsDir, '\\');
  if (lastBackslash == nullptr) return false;
  const char* separator = lastBackslash[1] == '\0' ? "" : "\\";
  int length = FormatText(fontsDir, size, "%s%s%s", windowsDir, separator, "Fonts");
  return length >= 0 && static_cast<size_t>(length) < size;
}

void BuildUtilityFileList(void) {
  HCURSOR cursor = BeginWaitCursor();
  ResetCopyList();
  AddSectionFiles("app", SetupState.SourceDir, SetupState.DestDir);

  // A Windows directory the system did not report whole, or one that gives
  // no fonts folder, goes on no copy list: setup stops at the failure screen.
  char windowsDir[MAX_PATH];
  char fontsDir[MAX_PATH];
  UINT length = GetWindowsDirectoryA(windowsDir, sizeof windowsDir);
  if (length == 0 || length >= sizeof windowsDir ||
      !FormFontsFolder(windowsDir, fontsDir, sizeof fontsDir))
    FailBecause("The Windows folder or its fonts folder cannot be found.");

  AddSectionFiles("win", SetupState.SourceDir, windowsDir);
  AddSectionFiles("fonts", SetupState.SourceDir, fontsDir);
  EndWaitCursor(cursor);
}
