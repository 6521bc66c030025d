// InstallUtilityFiles: copies the listed files, then makes the utility's
// program group and items, writes the install log and the logon entry.
#include <cstdio>
#include <cstring>

#include "platform/format_text.h"
#include "platform/platform.h"
#include "setup/setup_state.h"
#include "toolkit/guarded.h"
#include "toolkit/toolkit_api.h"
#include "utility/utility_install.h"

namespace {

constexpr size_t kCommandTextSize = 256;
// The install log's names are kept byte for byte: tools and people match on them.
constexpr char kInstallLog[] = "wemsetup.log";

// A file of the destination folder as a command: DestDir ends with a
// backslash, so the name follows directly. A command with a space in it is
// quoted when `quoted`, so that Windows cannot take a prefix of the path for
// the program. False when the command does not fit.
bool FormCommand(const char* file, bool quoted, char (&command)[kCommandTextSize]) {
  int length = FormatText(command, sizeof command, "%s%s", SetupState.DestDir, file);
  if (length < 0 || static_cast<size_t>(length) >= sizeof command) return false;
  if (!quoted || std::strchr(command, ' ') == nullptr) return true;
  length = FormatText(command, sizeof command, "\"%s%s\"", SetupState.DestDir, file);
  return length >= 0 && static_cast<size_t>(length) < sizeof command;
}

// The startup file runs at every logon under the group's name. Without the
// right to open the "Run" key there is no logon entry, and setup goes on.
// The command written stays in `command` for the install record; it is empty
// when no value was set.
void RegisterLogonProgram(char (&command)[kCommandTextSize]) {
  command[0] = '\0';
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", 0,
                    KEY_SET_VALUE, &key) != ERROR_SUCCESS)
    return;
  bool formed = FormCommand(SetupState.StartupFile, true, command);
  bool set = formed && RegSetValueExA(key, SetupState.GroupName, 0, REG_SZ,
                                      reinterpret_cast<const BYTE*>(command),
                                      static_cast<DWORD>(std::strlen(command) + 1)) ==
                           ERROR_SUCCESS;
  RegCloseKey(key);
  // A command that does not fit is never written cut.
  if (!formed)
    FailBecause("The logon command of ", SetupState.StartupFile, " is too long for its field.");
  if (!set) command[0] = '\0';
}

}  // namespace

bool UtilityFitsFolder(void) {
  char command[kCommandTextSize];
  for (int item = 0; item < SetupState.ItemCount; ++item)
    if (!FormCommand(SetupState.ItemFiles[item], false, command)) return false;
  if (SetupState.StartupFile[0] != '\0' && !FormCommand(SetupState.StartupFile, true, command))
    return false;
  return RecordFitsInstallFolder();
}

void InstallUtilityFiles(void) {
  NoteWhatThisRunMakes();
  KeepReplacedFiles();
  CopyListedFiles();

  HCURSOR cursor = BeginWaitCursor();
  MakeGroup(SetupState.GroupName, "", kCommonGroup);
  ShowGroup(SetupState.GroupName, kShowGroupNormal, kCommonGroup);
  for (int item = 0; item < SetupState.ItemCount; ++item) {
    char command[kCommandTextSize];
    // An item whose command does not fit is not made cut: setup stops there.
    if (!FormCommand(SetupState.ItemFiles[item], false, command)) {
      FailBecause("The command of the program item ", SetupState.ItemNames[item],
                  " is too long for its field.");
    }
    MakeGroupItem(SetupState.GroupName, SetupState.ItemNames[item], command, kReplaceItem);
  }

  WritePrivateProfileStringA("program group", "name", SetupState.GroupName, kInstallLog);
  WritePrivateProfileStringA("install directory", "path", SetupState.DestDir, kInstallLog);

  char logonCommand[kCommandTextSize] = "";
  if (SetupState.StartupFile[0] != '\0') RegisterLogonProgram(logonCommand);
  RecordInstallation(logonCommand);
  EndWaitCursor(cursor);
}
