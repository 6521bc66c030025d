// Removing what the install record lists, in this order: the files, the
// program group's links and then the group folder when it is left empty, the
// logon value when it still holds what setup wrote, setup's two values in the
// install log (and the log once empty), the installed-programs entry, the
// record, the uninstaller itself, the install folder when it is empty and the
// folders the copy made above it, each once empty.
// What is already gone is no error; what a person added stays and is named.
#pragma once

#include <vector>

#include "uninstall/uninstall_rules.h"
#include "uninstall/uninstall_text.h"

namespace uninstall {

struct Place {
  Roots roots;  // install: the uninstaller's own folder, or the record's (TakeRecordedFolders)
  Text uninstaller;    // the running file's path
  Text installLog;     // "wemsetup.log" in the Windows directory
};

struct Outcome {
  int removed = 0;
  int refused = 0;  // record lines the safety rule turned down
  int failed = 0;   // removals the system refused
  std::vector<Text> kept;  // paths a person added, left in place
  bool atRestart = false;         // the own file (and folder) go at the next start
  int ExitStatus() const;
};

// The record of the installation whose uninstaller is at `uninstaller`: the
// record value of the installed-programs entry (under HKEY_LOCAL_MACHINE,
// which only administrators change) that names this uninstaller. Never a
// file: what lies in the install folder a user may have written. The
// entry's key is where it was found. False when no entry names it.
bool FindRecord(const Text& uninstaller, Record* record);

// The folders the record names as the installation's: the install folder
// when the uninstaller lives in its protected folder elsewhere (else it
// stays the uninstaller's own), and the earlier installations' folders
// under this entry, which go with this one.
void TakeRecordedFolders(const Record& record, Place* place);

Outcome RemoveInstallation(const Record& record, const Place& place);

// Without a record, an uninstaller alone in its folder is what a removal
// stopped after the entry (and the record in it) went has left: it removes
// itself and the folder, and the job is done. False, with nothing done, when
// anything else is in the folder.
bool FinishRemoval(const Place& place, Outcome* outcome);

}  // namespace uninstall
