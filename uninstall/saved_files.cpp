#include "uninstall/saved_files.h"

#include <cstring>

#include "uninstall/uninstall_run.h"
#include "uninstall/uninstall_system.h"

namespace uninstall {
namespace {

void SayKept(const char* copy, const char* why, Outcome* outcome) {
  char line[2 * kSavedPathSize + 64];
  (void)PutTexts(line, sizeof line, {"saved kept ", copy, ": ", why});
  SysTranscript(line);
  outcome->kept.push_back(copy);
}

void RestoreOne(const char* destination, const char* identity, const Roots& roots,
                Outcome* outcome) {
  char line[2 * kSavedPathSize + 512];
  char copy[kSavedPathSize];
  const Verdict verdict = CheckRecordedFile(destination, roots);
  if (verdict != Verdict::kAllowed ||
      FormSavedCopyPath(destination, roots.windows.c_str(), roots.fonts.c_str(), copy,
                        sizeof copy) != 1) {
    (void)PutTexts(line, sizeof line,
                   {"saved refused ", destination, ": ",
                    verdict != Verdict::kAllowed ? VerdictText(verdict)
                                                 : "not in the Windows folder or its fonts folder"});
    SysTranscript(line);
    ++outcome->refused;
    return;
  }
  if (identity[0] == '\0') return SayKept(copy, "no identity recorded", outcome);
  // What the removal did not take away, or someone put there since, stays.
  if (SysFileExists(destination)) return SayKept(copy, "its place holds another file", outcome);
  char error[256] = "";
  switch (SysRestoreFile(copy, identity, destination, error, sizeof error)) {
    case Removal::kRemoved:
      (void)PutTexts(line, sizeof line, {"file restored ", destination});
      SysTranscript(line);
      ++outcome->removed;
      return;
    case Removal::kGone:
      (void)PutTexts(line, sizeof line, {"saved gone ", copy});
      SysTranscript(line);
      return;
    case Removal::kChanged:
      return SayKept(copy, "changed since setup", outcome);
    case Removal::kLink:
      return SayKept(copy, "a link, not what setup made", outcome);
    case Removal::kFailed:
      break;
  }
  (void)PutTexts(line, sizeof line, {"saved failed ", copy, ": ", error});
  SysTranscript(line);
  ++outcome->failed;
}

}  // namespace

void RestoreSavedFiles(const SavedFiles& saved, const Roots& roots, Outcome* outcome) {
  if (saved.count == 0) return;
  for (int index = 0; index < saved.count; ++index)
    RestoreOne(saved.destinations[index], saved.identities[index], roots, outcome);
  char folder[kSavedPathSize];
  if (!FormSavedFolder(roots.windows.c_str(), folder, sizeof folder) || !SysFolderExists(folder))
    return;
  char line[kSavedPathSize + 512];
  Text error;
  if (!SysFolderNames(folder).empty()) {
    (void)PutTexts(line, sizeof line, {"saved folder kept ", folder, ": it holds files kept aside"});
  } else if (SysRemoveFolder(folder, &error)) {
    (void)PutTexts(line, sizeof line, {"saved folder removed ", folder});
  } else {
    (void)PutTexts(line, sizeof line, {"saved folder failed ", folder, ": ", error.c_str()});
    ++outcome->failed;
  }
  SysTranscript(line);
}

}  // namespace uninstall
