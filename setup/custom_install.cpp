// The custom installation screen: the destination folder and the two
// components. It keeps asking until the folder is acceptable or the user
// leaves setup.
#include "platform/platform.h"
#include "setup/paths.h"
#include "setup/screens.h"
#include "setup/setup_state.h"
#include "toolkit/dialog_library.h"
#include "toolkit/guarded.h"
#include "toolkit/toolkit_api.h"
#include "utility/utility_install.h"

namespace {

// The symbols and lists the dialog starts from, written once.
void OfferChoices(LPSTR folder) {
  lstrcpyA(folder, SetupState.DestDir);
  RemoveTrailingBackslash(folder);
  WriteSymbol(kEditTextInSymbol, folder);
  WriteSymbol(kEditFocusSymbol, "END");
  AppendListItem(kCheckItemsStateList, kCheckOn);
  AppendListItem(kCheckItemsStateList, kCheckOn);
  // The items' texts are kept byte for byte: tools and people match on them.
  AppendListItem(kStatusItemsTextList, "Display Control Panel Utility");
  AppendListItem(kStatusItemsTextList, "Windows NT Display Drivers");
}

// Refused, in this order: an empty folder, one the toolkit rejects, one that
// still has no backslash of its own once one was added (it ended in a lead
// byte alone, which the added byte completed: C:\Tools and 0x95 would
// become the folder C:\Tools<0x95 0x5C>), the setup medium's own folder
// (compared after the backslash was added), and one too long for the
// utility's commands and record (so that nothing fails for it after the
// copy). Every folder that passes the first two tests replaces DestDir.
bool AcceptFolder(LPCSTR folder) {
  if (lstrlenA(folder) == 0) return false;
  if (!FValidDir(folder)) return false;
  lstrcpyA(SetupState.DestDir, folder);
  AddTrailingBackslash(SetupState.DestDir);
  if (!EndsWithBackslash(SetupState.DestDir)) return false;
  if (lstrcmpA(SetupState.DestDir, SetupState.SourceDir) == 0) return false;
  if (UtilityFitsFolder()) return true;
  AddTranscriptLine("folder refused: the utility's commands or record would not fit in it");
  return false;
}

int IsChecked(int item, LPSTR scratch) {
  ReadListItem(kCheckItemsStateList, item, scratch, kTextReadBound);
  return lstrcmpA(scratch, kCheckOn) == 0 ? 1 : 0;
}

}  // namespace

int RunCustomInstall(int dialogNumber) {
  char folder[kPathTextSize];

  OfferChoices(folder);

  for (;;) {
    if (ShowLibraryDialog(dialogNumber, kCustInstDlgProc, kHelpDialog, kHelpDlgProc) == EventExit) {
      ConfirmQuit();
      continue;
    }
    // Any other outcome, a cancel included, hands in the folder as typed.
    ReadSymbol(kEditTextOutSymbol, folder, kTextReadBound);
    if (AcceptFolder(folder)) break;
    ShowBadPath();
  }

  SetupState.InstallUtility = IsChecked(1, folder);
  SetupState.InstallDriver = IsChecked(2, folder);
  PopDialogs(1);
  return 1;
}
