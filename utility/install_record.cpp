// RecordInstallation: after the utility is installed, puts the uninstaller
// into the install folder, writes the install record beside it and makes the
// installed-programs entry whose commands run the uninstaller.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/format_text.h"
#include "platform/platform.h"
#include "setup/setup_state.h"
#include "toolkit/guarded.h"
#include "toolkit/toolkit_api.h"
#include "uninstall/record_format.h"
#include "utility/utility_install.h"

namespace {

constexpr size_t kCommandSize = MAX_PATH + 2;  // a path and its quotes

// A file of the install folder: DestDir ends with a backslash. False when
// the path does not fit.
bool FormInstallFolderPath(const char* name, char (&path)[MAX_PATH]) {
  const int length = FormatText(path, sizeof path, "%s%s", SetupState.DestDir, name);
  return length >= 0 && static_cast<size_t>(length) < sizeof path;
}

// The same for a path that must fit: one that does not is never used cut,
// setup stops at the failure screen (the folder check keeps this from
// happening after the copy).
void InstallFolderPath(const char* name, char (&path)[MAX_PATH]) {
  if (!FormInstallFolderPath(name, path))
    FailBecause("The path of ", name, " in the install folder is too long.");
}

// The uninstaller ships beside setup.exe (not in a /srcdir folder): it is
// copied from there, since the medium may be gone when it runs. Null when
// it was copied; else why the medium gives no entry.
const char* CopyUninstaller(void) {
  char source[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, source, sizeof source);
  char* lastBackslash = length > 0 && length < sizeof source ? std::strrchr(source, '\\') : nullptr;
  static constexpr char kTooLong[] = "the path of wemunins.exe beside setup.exe is too long";
  if (lastBackslash == nullptr) return kTooLong;
  lastBackslash[1] = '\0';
  const size_t folderLength = std::strlen(source);
  const int formed =
      FormatText(source + folderLength, sizeof source - folderLength, "%s", kUninstallerName);
  if (formed < 0 || static_cast<size_t>(formed) >= sizeof source - folderLength) return kTooLong;

  char destination[MAX_PATH];
  InstallFolderPath(kUninstallerName, destination);
  if (CopyFileA(source, destination, FALSE)) return nullptr;
  if (GetLastError() == ERROR_FILE_NOT_FOUND)
    return "the medium has no wemunins.exe beside setup.exe";
  FailBecause("The uninstaller ", source, " cannot be copied to the install folder.");
}

// One value of the record; a record that cannot be written whole would let
// the uninstaller leave files behind, so setup stops instead.
void WriteRecordValue(const char* section, const char* key, const char* value, const char* record) {
  if (!WritePrivateProfileStringA(section, key, value, record))
    FailBecause("The install record ", record, " cannot be written.");
}

void WriteNumbered(const char* section, int number, const char* value, const char* record) {
  char key[16];
  (void)FormatText(key, sizeof key, "%d", number);
  WriteRecordValue(section, key, value, record);
}

// The copied files as a section of numbered paths, written in one call: a
// call per file rewrites the growing file each time (a thousand files took
// seconds under Wine).
void WriteCopiedFiles(const char* record) {
  const unsigned short length = ListLength(kCopiedFilesList);
  if (length == 0) return;
  constexpr size_t kLineSize = 8 + MAX_PATH;  // "65535=", a path and its NUL
  char* lines = static_cast<char*>(std::malloc(length * kLineSize + 1));
  if (lines == nullptr) FailBecause("The install record ", record, " cannot be written.");
  size_t used = 0;
  for (int index = 1; index <= length; ++index) {
    char path[MAX_PATH];
    ReadListItem(kCopiedFilesList, index, path, sizeof path);
    const int written = FormatText(lines + used, kLineSize, "%d=%s", index, path);
    used += static_cast<size_t>(written > 0 ? written : 0) + 1;
  }
  lines[used] = '\0';  // the empty string that ends the list
  const BOOL written = WritePrivateProfileSectionA(kRecordFiles, lines, record);
  std::free(lines);
  if (!written) FailBecause("The install record ", record, " cannot be written.");
}

// The folders setup made for this installation: those an earlier run into
// the same folder recorded (a run over an installation makes none, yet they
// are still setup's), then those this copy made. At most kMaxMadeFolders,
// far more than a path's new folders can be.
constexpr int kMaxMadeFolders = 32;
struct MadeFolders {
  char paths[kMaxMadeFolders][MAX_PATH];
  int count;
};

void AddMadeFolder(MadeFolders* folders, const char* path) {
  for (int index = 0; index < folders->count; ++index)
    if (std::strcmp(folders->paths[index], path) == 0) return;
  if (folders->count == kMaxMadeFolders) return;
  (void)FormatText(folders->paths[folders->count++], MAX_PATH, "%s", path);
}

void CollectMadeFolders(const char* record, MadeFolders* folders) {
  folders->count = 0;
  for (int number = 1; number <= kMaxMadeFolders; ++number) {
    char key[16];
    char path[MAX_PATH];
    (void)FormatText(key, sizeof key, "%d", number);
    const DWORD length =
        GetPrivateProfileStringA(kRecordFolders, key, "", path, sizeof path, record);
    if (length == 0 || length >= sizeof path - 1) break;
    AddMadeFolder(folders, path);
  }
  const unsigned short made = ListLength(kCreatedFoldersList);
  for (int index = 1; index <= made; ++index) {
    char path[MAX_PATH];
    ReadListItem(kCreatedFoldersList, index, path, sizeof path);
    AddMadeFolder(folders, path);
  }
}

void WriteRecord(const char* logonCommand) {
  char record[MAX_PATH];
  InstallFolderPath(kRecordName, record);
  static MadeFolders folders;  // 8 KB: off the stack
  CollectMadeFolders(record, &folders);
  // A record left by an earlier installation into this folder is replaced.
  static const char* const kSections[] = {kRecordFiles, kRecordFolders, kRecordGroup, kRecordLogon,
                                          kRecordEntry};
  for (const char* section : kSections) WriteRecordValue(section, nullptr, nullptr, record);

  WriteCopiedFiles(record);
  for (int index = 0; index < folders.count; ++index)
    WriteNumbered(kRecordFolders, index + 1, folders.paths[index], record);

  WriteRecordValue(kRecordGroup, kRecordGroupName, SetupState.GroupName, record);
  for (int item = 0; item < SetupState.ItemCount; ++item) {
    char key[16];
    (void)FormatText(key, sizeof key, "%s%d", kRecordItemPrefix, item + 1);
    WriteRecordValue(kRecordGroup, key, SetupState.ItemNames[item], record);
  }

  if (logonCommand[0] != '\0') {
    WriteRecordValue(kRecordLogon, kRecordLogonName, SetupState.GroupName, record);
    WriteRecordValue(kRecordLogon, kRecordLogonCommand, logonCommand, record);
  }
  WriteRecordValue(kRecordEntry, kRecordEntryKey, SetupState.GroupName, record);
}

void SetText(HKEY key, const char* name, const char* text) {
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                 static_cast<DWORD>(std::strlen(text) + 1));
}

void SetNumber(HKEY key, const char* name, DWORD number) {
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
}

// An optional symbol as a value of the entry: left out when empty.
void SetSymbolText(HKEY key, const char* name, const char* symbol) {
  char text[kPathTextSize];
  ReadSymbol(symbol, text, kTextReadBound);
  if (text[0] != '\0') SetText(key, name, text);
}

// The bytes the copy engine copied, in kilobytes rounded up, as Windows wants
// the estimated size.
DWORD CopiedKilobytes(void) {
  char text[32];
  ReadSymbol(kCopiedBytesSymbol, text, sizeof text - 1);
  const unsigned long long kilobytes = (std::strtoull(text, nullptr, 10) + 1023) / 1024;
  return kilobytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(kilobytes);
}

bool EndsWithExe(const char* extension) {
  const char expected[] = ".exe";
  for (int at = 0; at < 4; ++at) {
    char letter = extension[at];
    if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
    if (letter != expected[at]) return false;
  }
  return true;
}

// The icon of the entry: the first program item that is a program, else the
// uninstaller.
void FormIconPath(char (&path)[MAX_PATH]) {
  for (int item = 0; item < SetupState.ItemCount; ++item) {
    const char* file = SetupState.ItemFiles[item];
    const size_t length = std::strlen(file);
    if (length > 4 && EndsWithExe(file + length - 4)) {
      InstallFolderPath(file, path);
      return;
    }
  }
  InstallFolderPath(kUninstallerName, path);
}

// The installed-programs entry under the group's name. Without the right to
// make it there is no entry, and setup goes on, as for the logon value.
void MakeUninstallEntry(void) {
  char keyPath[sizeof kUninstallKeyPath + kPathTextSize];
  const int formed =
      FormatText(keyPath, sizeof keyPath, "%s\\%s", kUninstallKeyPath, SetupState.GroupName);
  if (formed < 0 || static_cast<size_t>(formed) >= sizeof keyPath)
    FailBecause("The installed-programs entry's name is too long.");

  char uninstaller[MAX_PATH];
  InstallFolderPath(kUninstallerName, uninstaller);
  // Quoted when it holds a space, so that Windows cannot start a prefix of it.
  const char* quote = std::strchr(uninstaller, ' ') != nullptr ? "\"" : "";
  char command[kCommandSize];
  char quietCommand[kCommandSize + sizeof kQuietOption];
  (void)FormatText(command, sizeof command, "%s%s%s", quote, uninstaller, quote);
  (void)FormatText(quietCommand, sizeof quietCommand, "%s %s", command, kQuietOption);
  char icon[MAX_PATH];
  FormIconPath(icon);
  char displayName[kPathTextSize];
  ReadSymbol("APP_DISPLAY_NAME", displayName, kTextReadBound);
  if (displayName[0] == '\0') ReadSymbol("APP_TITLE", displayName, kTextReadBound);

  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  SetText(key, "DisplayName", displayName);
  SetSymbolText(key, "DisplayVersion", "APP_VERSION");
  SetSymbolText(key, "Publisher", "APP_PUBLISHER");
  SetText(key, "InstallLocation", SetupState.DestDir);
  SetText(key, "DisplayIcon", icon);
  SetNumber(key, "EstimatedSize", CopiedKilobytes());
  SetNumber(key, "NoModify", 1);
  SetNumber(key, "NoRepair", 1);
  SetText(key, "UninstallString", command);
  SetText(key, "QuietUninstallString", quietCommand);
  RegCloseKey(key);
}

}  // namespace

// The values of the entry that setupNT.ini gives, read with their bound now,
// before anything is installed: one too long for it stops setup here.
void CheckEntrySymbols(void) {
  static const char* const kEntrySymbols[] = {"APP_DISPLAY_NAME", "APP_VERSION", "APP_PUBLISHER"};
  char text[kPathTextSize];
  for (const char* symbol : kEntrySymbols) ReadSymbol(symbol, text, kTextReadBound);
}

bool RecordFitsInstallFolder(void) {
  char path[MAX_PATH];
  return FormInstallFolderPath(kUninstallerName, path) && FormInstallFolderPath(kRecordName, path);
}

// A medium without the uninstaller installs the utility as a plain setup
// does, without a record or an entry nothing could act on.
void RecordInstallation(const char* logonCommand) {
  if (const char* reason = CopyUninstaller()) {
    char line[128];
    (void)FormatText(line, sizeof line, "installed-programs entry not made: %s", reason);
    AddTranscriptLine(line);
    return;
  }
  WriteRecord(logonCommand);
  MakeUninstallEntry();
}
