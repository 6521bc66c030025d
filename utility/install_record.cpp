// RecordInstallation: after the utility is installed, puts the uninstaller
// into the install folder, writes the install record beside it and makes the
// installed-programs entry whose commands run the uninstaller. Before the
// copy, NoteWhatThisRunMakes writes the run note in the record's text.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/format_text.h"
#include "platform/platform.h"
#include "setup/setup_state.h"
#include "toolkit/guarded.h"
#include "toolkit/setup_session.h"
#include "toolkit/toolkit_api.h"
#include "uninstall/file_identity.h"
#include "uninstall/folder_protection.h"
#include "uninstall/record_format.h"
#include "uninstall/saved_copy.h"
#include "utility/record_lines.h"
#include "utility/utility_install.h"

namespace {

constexpr size_t kCommandSize = MAX_PATH + 2;  // a path and its quotes

// The install folder without its trailing backslash, as the folder lists
// name folders.
void FormInstallFolder(char (&folder)[MAX_PATH]) {
  (void)FormatText(folder, sizeof folder, "%s", SetupState.DestDir);
  const size_t length = std::strlen(folder);
  if (length > 0 && folder[length - 1] == '\\') folder[length - 1] = '\0';
}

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

// A folder of setup's in the Windows directory (for `what` it holds), made
// once, with the list that lets only administrators change it.
void MakeProtectedFolder(const char* folder, const char* what) {
  if (!CreateDirectoryA(folder, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    char after[64];
    (void)FormatText(after, sizeof after, " for %s cannot be made.", what);
    FailBecause("The folder ", folder, after);
  }
  if (!ProtectFolder(folder))
    FailBecause("The folder ", folder, " cannot be made safe from changes by other users.");
}

// Where the uninstaller goes, chosen by ChooseUninstallerPlace before it is
// copied: the entry's commands, its icon and the record name this path.
char UninstallerPath[MAX_PATH];
// Set when that is not the install folder (one setup did not make).
bool UninstallerElsewhere = false;

// A file in the folder of path (the part up to its last backslash), which
// must fit.
bool FormBesidePath(const char* path, const char* name, char (&beside)[MAX_PATH]) {
  const char* last = std::strrchr(path, '\\');
  if (last == nullptr) return false;
  const int length = FormatText(beside, sizeof beside, "%.*s\\%s",
                                static_cast<int>(last - path), path, name);
  return length >= 0 && static_cast<size_t>(length) < sizeof beside;
}

// The uninstaller's name while it is copied: "~wem" and this run's process id
// in eight hex digits, a name of this run alone and no longer than
// "wemunins.exe", so that a folder the uninstaller fits in takes it too. It
// lies beside the uninstaller, so that the rename stays in one folder.
bool FormStagedUninstallerPath(const char* uninstaller, char (&path)[MAX_PATH]) {
  char name[sizeof kUninstallerName];
  (void)FormatText(name, sizeof name, "~wem%08lx",
                   static_cast<unsigned long>(GetCurrentProcessId()));
  return FormBesidePath(uninstaller, name, path);
}

// The protected place of the uninstaller of an installation into a folder
// setup did not make (any folder outside Program Files may be writable by
// users, and the uninstaller runs elevated): its own folder in the Windows
// directory, one for each entry, "wemunins-" and the entry's name, made
// with the list that lets only administrators change it. False when the
// path does not fit.
bool FormProtectedUninstallerPath(char (&path)[MAX_PATH]) {
  char windowsDir[MAX_PATH];
  const UINT length = GetWindowsDirectoryA(windowsDir, sizeof windowsDir);
  if (length == 0 || length >= sizeof windowsDir) return false;
  const char* separator = windowsDir[length - 1] == '\\' ? "" : "\\";
  const int formed = FormatText(path, sizeof path, "%s%s%s%s\\%s", windowsDir, separator,
                                kUninstallerFolderPrefix, SetupState.GroupName, kUninstallerName);
  return formed >= 0 && static_cast<size_t>(formed) < sizeof path;
}

// The uninstaller ships beside setup.exe (not in a /srcdir folder): it is
// copied from there, since the medium may be gone when it runs. Null when
// it was copied; else why the medium gives no entry. Like every payload file
// it is copied under a temporary name and then renamed over the working one,
// so that a full disk or a killed run never leaves a cut uninstaller under
// its name. The temporary name must be new: a file already there (a link a
// user planted, say) is never written through nor deleted.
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

  const char* destination = UninstallerPath;
  char staged[MAX_PATH];
  if (!FormStagedUninstallerPath(destination, staged))
    FailBecause("The path of the uninstaller's copy in the install folder is too long.");
  char folder[MAX_PATH];
  (void)FormatText(folder, sizeof folder, "%.*s",
                   static_cast<int>(std::strrchr(destination, '\\') - destination), destination);
  if (UninstallerElsewhere) MakeProtectedFolder(folder, "the uninstaller");
  if (!CopyFileA(source, staged, TRUE)) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) {
      // Its protected folder goes again, unless an earlier one is in it.
      if (UninstallerElsewhere) RemoveDirectoryA(folder);
      return "the medium has no wemunins.exe beside setup.exe";
    }
    // What a failed copy of this run's own left goes; a file that was there
    // before is not this run's.
    if (error != ERROR_FILE_EXISTS) DeleteFileA(staged);
    FailBecause("The uninstaller ", source,
                UninstallerElsewhere ? " cannot be copied to its protected folder."
                                     : " cannot be copied to the install folder.");
  }
  if (!MoveFileExA(staged, destination, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileA(staged);
    FailBecause("The uninstaller ", destination, " cannot be put in place.");
  }
  return nullptr;
}

// The record's text, grown on the heap (a run may copy thousands of files).
// It is written in one registry call, so it is whole or not there at all.
struct RecordText {
  char* bytes;
  size_t used;
  size_t size;
};

// The entry's key while setup makes it and its record is not written yet.
const char* CreatedEntry = nullptr;
// What the record's writing holds on the heap, given back however it ends.
void* RecordHeld[2] = {nullptr, nullptr};

void ReleaseOtherEntries(void);

void ReleaseRecordHeld(void) {
  ReleaseOtherEntries();
  for (void*& held : RecordHeld) {
    std::free(held);
    held = nullptr;
  }
}

[[noreturn]] void FailRecord(HKEY key) {
  ReleaseRecordHeld();
  RegCloseKey(key);
  if (CreatedEntry != nullptr) RegDeleteKeyA(HKEY_LOCAL_MACHINE, CreatedEntry);
  FailBecause("The install record cannot be written, so the installation could not be removed.");
}

void AppendBytes(RecordText* text, const char* part, size_t length, HKEY key) {
  if (text->used + length + 1 > text->size) {
    const size_t size = (text->used + length + 1) * 2;
    char* grown = static_cast<char*>(std::realloc(text->bytes, size));
    if (grown == nullptr) {
      std::free(text->bytes);
      FailRecord(key);
    }
    text->bytes = grown;
    text->size = size;
  }
  std::memcpy(text->bytes + text->used, part, length);
  text->used += length;
  text->bytes[text->used] = '\0';
}

void Append(RecordText* text, const char* part, HKEY key) {
  AppendBytes(text, part, std::strlen(part), key);
}

void AppendSection(RecordText* text, const char* section, HKEY key) {
  Append(text, "[", key);
  Append(text, section, key);
  Append(text, "]\r\n", key);
}

// A value holding a line break would end its line early and add another:
// such a value is never recorded.
void AppendValue(RecordText* text, const char* name, const char* value, HKEY key) {
  if (std::strpbrk(value, "\r\n") != nullptr) {
    std::free(text->bytes);
    FailRecord(key);
  }
  Append(text, name, key);
  Append(text, "=", key);
  Append(text, value, key);
  Append(text, "\r\n", key);
}

void AppendNumbered(RecordText* text, int number, const char* value, HKEY key) {
  char name[16];
  (void)FormatText(name, sizeof name, "%d", number);
  AppendValue(text, name, value, key);
}

// The folders setup made for this installation: those an earlier run under
// the same entry recorded (a run over an installation makes none, yet they
// are still setup's), then those this copy made. At most kMaxMadeFolders,
// far more than a path's new folders can be.
constexpr int kMaxMadeFolders = 32;
// Files of earlier installations under this entry carried into the record.
constexpr int kMaxCarriedFiles = 4096;
struct MadeFolders {
  char paths[kMaxMadeFolders][MAX_PATH];
  int count;
};

void AddMadeFolder(MadeFolders* folders, const char* path, size_t length) {
  if (length == 0 || length >= MAX_PATH) return;
  for (int index = 0; index < folders->count; ++index) {
    if (std::strlen(folders->paths[index]) == length &&
        std::memcmp(folders->paths[index], path, length) == 0)
      return;
  }
  if (folders->count == kMaxMadeFolders) return;
  std::memcpy(folders->paths[folders->count], path, length);
  folders->paths[folders->count++][length] = '\0';
}

// What earlier runs that stopped before their record noted (the run note)
// and is still there as a plain folder: the folders they made, and their
// install folders when elsewhere, carried like an earlier installation's.
struct NotedFolders {
  MadeFolders folders;
  MadeFolders installFolders;
};
NotedFolders Noted;

void TakeOverNotedFolders(void) {
  Noted.folders.count = 0;
  Noted.installFolders.count = 0;
  size_t size = 0;
  const char* note = EarlierRunNote(&size);
  if (note == nullptr) return;
  ForEachRecordLine(note, size, [](Span section, Span name, Span value) {
    const bool made = IsText(section, kRecordFolders);
    const bool installFolder = IsText(section, kRecordPlace) && IsText(name, kRecordInstallFolder);
    char path[MAX_PATH];
    if ((made || installFolder) && CopySpan(value, path) && IsPlainFolder(path))
      AddMadeFolder(made ? &Noted.folders : &Noted.installFolders, path, value.length);
  });
}

// The record an earlier installation left in this entry, on the heap;
// nullptr when there is none.
// The binary value name of key (a record or a note), on the heap; nullptr
// when there is none, or, with *size not 0, when it cannot be read.
char* ReadRecordValue(HKEY key, const char* name, DWORD* size) {
  DWORD type = REG_NONE;
  *size = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, size) != ERROR_SUCCESS ||
      type != REG_BINARY) {
    *size = 0;
    return nullptr;
  }
  if (*size == 0) return nullptr;
  char* bytes = static_cast<char*>(std::malloc(*size));
  if (bytes != nullptr && RegQueryValueExA(key, name, nullptr, &type,
                                           reinterpret_cast<BYTE*>(bytes), size) == ERROR_SUCCESS)
    return bytes;
  std::free(bytes);
  return nullptr;
}

char* ReadEarlierRecord(HKEY key, DWORD* size) { return ReadRecordValue(key, kRecordValue, size); }

// The files of the Windows directory and its fonts folder that were there
// before setup and that this run kept aside before the copy replaced them
// (or found kept by a run stopped before its record), and where each copy is.
struct SavedFile {
  char destination[MAX_PATH];
  char copy[MAX_PATH];
};
SavedFile SavedFiles[kMaxSavedFiles];
int SavedCount = 0;

bool IsSavedNow(Span path) {
  for (int index = 0; index < SavedCount; ++index)
    if (SamePath(path, SavedFiles[index].destination)) return true;
  return false;
}

constexpr int kMaxEarlierLines = 512;

// What a run into this entry keeps of the earlier installation, so that one
// uninstall removes both: its files (a file skipped now, in use, stays
// recorded), its folders, its uninstaller and its install folder when those
// were elsewhere.
struct Earlier {
  MadeFolders folders;
  MadeFolders installFolders;  // earlier install folders other than this one
  Span files[kMaxCarriedFiles];
  int fileCount;
  Span saved[kMaxSavedFiles];  // files from before setup that an earlier run kept aside
  int savedCount;
  // The groups and logon values of installations under other group names,
  // as [earlier] lines: a name of record_format.h and its value.
  const char* earlierNames[kMaxEarlierLines];
  Span earlierValues[kMaxEarlierLines];
  int earlierCount;
  char uninstaller[MAX_PATH];  // an earlier uninstaller elsewhere, "" when none
};

bool IsCopiedNow(Span path) {
  const unsigned short copied = ListLength(kCopiedFilesList);
  for (int index = 1; index <= copied; ++index) {
    char now[MAX_PATH];
    ReadListItem(kCopiedFilesList, index, now, sizeof now);
    if (SamePath(path, now)) return true;
  }
  return false;
}

// The length of a path's folder: up to its last backslash (0 without one).
// The name after it is ASCII, so that backslash is no second byte.
size_t FolderLength(Span path) {
  size_t length = path.length;
  while (length > 0 && path.at[length - 1] != '\\') --length;
  return length > 0 ? length - 1 : 0;
}

void AddEarlierLine(Earlier* earlier, const char* name, Span value) {
  if (earlier->earlierCount == kMaxEarlierLines) return;
  earlier->earlierNames[earlier->earlierCount] = name;
  earlier->earlierValues[earlier->earlierCount++] = value;
}

// An [earlier] line's name as record_format.h spells it; nullptr for another.
const char* EarlierName(Span name) {
  static const char* const kNames[] = {kEarlierGroup, kEarlierItem, kEarlierLogon, kEarlierCommand};
  const char* const* found = std::find_if(std::begin(kNames), std::end(kNames),
                                          [name](const char* known) { return IsText(name, known); });
  return found != std::end(kNames) ? *found : nullptr;
}

// otherEntry: the record of an installation under another group name, whose
// group and logon value become [earlier] lines of this one.
void TakeOverEarlier(const char* bytes, DWORD size, const char* uninstaller, Earlier* earlier,
                     bool otherEntry) {
  Span recordUninstaller = {"", 0};
  ForEachRecordLine(bytes, size, [&](Span section, Span name, Span value) {
    if (IsText(section, kRecordPlace) && IsText(name, kRecordUninstaller)) recordUninstaller = value;
    if (IsText(section, kRecordEarlier)) {
      if (const char* known = EarlierName(name)) AddEarlierLine(earlier, known, value);
    } else if (otherEntry && IsText(section, kRecordGroup)) {
      if (IsText(name, kRecordGroupName)) {
        AddEarlierLine(earlier, kEarlierGroup, value);
      } else if (name.length > std::strlen(kRecordItemPrefix) &&
                 std::memcmp(name.at, kRecordItemPrefix, std::strlen(kRecordItemPrefix)) == 0) {
        AddEarlierLine(earlier, kEarlierItem, value);
      }
    } else if (otherEntry && IsText(section, kRecordLogon)) {
      if (IsText(name, kRecordLogonName)) AddEarlierLine(earlier, kEarlierLogon, value);
      if (IsText(name, kRecordLogonCommand)) AddEarlierLine(earlier, kEarlierCommand, value);
    } else if (IsText(section, kRecordFolders)) {
      AddMadeFolder(&earlier->folders, value.at, value.length);
    } else if (IsText(section, kRecordFiles)) {
      if (!IsCopiedNow(FilePathOf(value)) && earlier->fileCount < kMaxCarriedFiles)
        earlier->files[earlier->fileCount++] = value;
    } else if (IsText(section, kRecordSaved)) {
      if (!IsSavedNow(FilePathOf(value)) && earlier->savedCount < kMaxSavedFiles)
        earlier->saved[earlier->savedCount++] = value;
    } else if (IsText(section, kRecordPlace) && IsText(name, kRecordUninstaller) &&
               !SamePath(value, uninstaller) && value.length < MAX_PATH) {
      std::memcpy(earlier->uninstaller, value.at, value.length);
      earlier->uninstaller[value.length] = '\0';
      const char* last = std::strrchr(earlier->uninstaller, '\\');
      if (last != nullptr) {
        AddMadeFolder(&earlier->installFolders, earlier->uninstaller,
                      static_cast<size_t>(last - earlier->uninstaller));
      }
    } else if (IsText(section, kRecordPlace) && IsText(name, kRecordInstallFolder)) {
      AddMadeFolder(&earlier->installFolders, value.at, value.length);
    } else if (IsText(section, kRecordPlace) && IsText(name, kRecordInstalledTo)) {
      // An installation into a folder setup did not make: its files are in
      // that folder, and its uninstaller's protected folder is one setup made.
      AddMadeFolder(&earlier->installFolders, value.at, value.length);
      if (!SamePath(recordUninstaller, uninstaller))
        AddMadeFolder(&earlier->folders, recordUninstaller.at, FolderLength(recordUninstaller));
    }
  });
}

void AppendSpan(RecordText* text, Span span, HKEY key) {
  char part[MAX_PATH + 1 + kFileIdentitySize];
  if (span.length >= sizeof part) return;
  std::memcpy(part, span.at, span.length);
  part[span.length] = '\0';
  Append(text, part, key);
}

// The entries of earlier installations under other group names: one
// product, one installation. They are the keys setup made, known by the
// record value in them; another program's entry has none.
constexpr int kMaxOtherEntries = 8;
struct OtherEntries {
  int count;
  char names[kMaxOtherEntries][kPathTextSize];
  char* records[kMaxOtherEntries];
  DWORD sizes[kMaxOtherEntries];
};
OtherEntries Others = {};

// Their records go; their names stay for RemoveOtherEntries.
void ReleaseOtherEntries(void) {
  for (int index = 0; index < Others.count; ++index) {
    std::free(Others.records[index]);
    Others.records[index] = nullptr;
  }
}

bool FormEntryPath(const char* name, char (&path)[sizeof kUninstallKeyPath + kPathTextSize]) {
  const int formed = FormatText(path, sizeof path, "%s\\%s", kUninstallKeyPath, name);
  return formed >= 0 && static_cast<size_t>(formed) < sizeof path;
}

void ReadOtherEntries(void) {
  ReleaseOtherEntries();
  Others.count = 0;
  HKEY list = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKeyPath, 0, KEY_ENUMERATE_SUB_KEYS, &list) !=
      ERROR_SUCCESS)
    return;
  for (DWORD index = 0; Others.count < kMaxOtherEntries; ++index) {
    char* name = Others.names[Others.count];
    DWORD length = kPathTextSize;
    const LONG listed = RegEnumKeyExA(list, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (listed == ERROR_NO_MORE_ITEMS) break;
    char path[sizeof kUninstallKeyPath + kPathTextSize];
    HKEY entry = nullptr;
    if (listed != ERROR_SUCCESS || SamePath(Span{name, length}, SetupState.GroupName) ||
        !FormEntryPath(name, path) ||
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_QUERY_VALUE, &entry) != ERROR_SUCCESS)
      continue;
    Others.records[Others.count] = ReadEarlierRecord(entry, &Others.sizes[Others.count]);
    RegCloseKey(entry);
    if (Others.records[Others.count] != nullptr) ++Others.count;
  }
  RegCloseKey(list);
}

// Once this record, which carries what they named, is on the disk, the
// entries of the earlier installations go: the programs list shows the
// product once, and one uninstall removes all of it.
void RemoveOtherEntries(void) {
  for (int index = 0; index < Others.count; ++index) {
    char path[sizeof kUninstallKeyPath + kPathTextSize];
    if (FormEntryPath(Others.names[index], path) &&
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, path) == ERROR_SUCCESS)
      continue;
    char line[kPathTextSize + 96];
    (void)FormatText(line, sizeof line, "installed-programs entry %s of an earlier installation kept",
                     Others.names[index]);
    AddTranscriptLine(line);
  }
  Others.count = 0;
}

// Whether the record carries path from an earlier installation already.
bool IsCarried(const Earlier& earlier, const char* path) {
  for (int index = 0; index < earlier.fileCount; ++index)
    if (SamePath(FilePathOf(earlier.files[index]), path)) return true;
  return SamePath(Span{earlier.uninstaller, std::strlen(earlier.uninstaller)}, path);
}

// A line of the earlier record, as it was, under a new number.
void AppendNumberedSpan(RecordText* text, int number, Span value, HKEY key) {
  char name[16];
  (void)FormatText(name, sizeof name, "%d=", number);
  Append(text, name, key);
  AppendSpan(text, value, key);
  Append(text, "\r\n", key);
}

// The whole record into the entry's key, in one write. A record of an
// earlier installation under this entry is replaced by it, with what that
// installation made carried over.
void WriteRecord(HKEY key, const char* logonCommand) {
  // 50 KB: on the heap, neither on the stack nor in the image's data.
  Earlier* held = static_cast<Earlier*>(std::calloc(1, sizeof(Earlier)));
  RecordHeld[0] = held;
  if (held == nullptr) FailRecord(key);
  Earlier& earlier = *held;
  const char* uninstaller = UninstallerPath;
  DWORD earlierSize = 0;
  char* earlierBytes = ReadEarlierRecord(key, &earlierSize);
  RecordHeld[1] = earlierBytes;
  if (earlierBytes != nullptr)
    TakeOverEarlier(earlierBytes, earlierSize, uninstaller, &earlier, false);
  ReadOtherEntries();
  for (int index = 0; index < Others.count; ++index)
    TakeOverEarlier(Others.records[index], Others.sizes[index], uninstaller, &earlier, true);
  for (int index = 0; index < Noted.folders.count; ++index) {
    const char* folder = Noted.folders.paths[index];
    AddMadeFolder(&earlier.folders, folder, std::strlen(folder));
  }
  for (int index = 0; index < Noted.installFolders.count; ++index) {
    const char* folder = Noted.installFolders.paths[index];
    AddMadeFolder(&earlier.installFolders, folder, std::strlen(folder));
  }
  size_t noteSize = 0;
  const char* note = EarlierRunNote(&noteSize);
  const unsigned short made = ListLength(kCreatedFoldersList);
  for (int index = 1; index <= made; ++index) {
    char path[MAX_PATH];
    ReadListItem(kCreatedFoldersList, index, path, sizeof path);
    AddMadeFolder(&earlier.folders, path, std::strlen(path));
  }

  RecordText text = {nullptr, 0, 0};
  AppendSection(&text, kRecordPlace, key);
  AppendValue(&text, kRecordUninstaller, uninstaller, key);
  char thisFolder[MAX_PATH];
  FormInstallFolder(thisFolder);
  if (UninstallerElsewhere) AppendValue(&text, kRecordInstalledTo, thisFolder, key);
  for (int index = 0; index < earlier.installFolders.count; ++index) {
    const char* folder = earlier.installFolders.paths[index];
    if (!SamePath(Span{folder, std::strlen(folder)}, thisFolder))
      AppendValue(&text, kRecordInstallFolder, folder, key);
  }

  const unsigned short copied = ListLength(kCopiedFilesList);
  const bool earlierUninstaller = earlier.uninstaller[0] != '\0';
  if (copied > 0 || earlier.fileCount > 0 || earlierUninstaller || note != nullptr)
    AppendSection(&text, kRecordFiles, key);
  int number = 0;
  for (int index = 1; index <= copied; ++index) {
    // The path, then what identifies the file: the uninstaller removes it
    // only while it is still this one.
    char line[MAX_PATH + 1 + kFileIdentitySize];
    ReadListItem(kCopiedFilesList, index, line, MAX_PATH);
    char identity[kFileIdentitySize];
    if (FileIdentityOf(line, identity)) {
      const size_t length = std::strlen(line);
      line[length] = '|';
      std::memcpy(line + length + 1, identity, std::strlen(identity) + 1);
    }
    AppendNumbered(&text, ++number, line, key);
  }
  for (int index = 0; index < earlier.fileCount; ++index) {
    AppendNumberedSpan(&text, ++number, earlier.files[index], key);
  }
  // The files stopped runs noted that are still there, plain, with their
  // identity as it is now; this run's own uninstaller goes by [place].
  if (note != nullptr) {
    ForEachRecordLine(note, noteSize, [&](Span section, Span, Span value) {
      char line[MAX_PATH + 1 + kFileIdentitySize];
      char now[kFileIdentitySize];
      if (!IsText(section, kRecordFiles) || value.length >= MAX_PATH) return;
      std::memcpy(line, value.at, value.length);
      line[value.length] = '\0';
      if (SamePath(value, uninstaller) || IsCopiedNow(value) || IsCarried(earlier, line) ||
          !PlainFileIdentityOf(line, now))
        return;
      line[value.length] = '|';
      std::memcpy(line + value.length + 1, now, std::strlen(now) + 1);
      AppendNumbered(&text, ++number, line, key);
    });
  }
  char identity[kFileIdentitySize];
  if (earlierUninstaller && FileIdentityOf(earlier.uninstaller, identity)) {
    char line[MAX_PATH + 1 + kFileIdentitySize];
    (void)FormatText(line, sizeof line, "%s|%s", earlier.uninstaller, identity);
    AppendNumbered(&text, ++number, line, key);
  }
  if (earlier.folders.count > 0) AppendSection(&text, kRecordFolders, key);
  for (int index = 0; index < earlier.folders.count; ++index)
    AppendNumbered(&text, index + 1, earlier.folders.paths[index], key);

  AppendSection(&text, kRecordGroup, key);
  AppendValue(&text, kRecordGroupName, SetupState.GroupName, key);
  for (int item = 0; item < SetupState.ItemCount; ++item) {
    char name[16];
    (void)FormatText(name, sizeof name, "%s%d", kRecordItemPrefix, item + 1);
    AppendValue(&text, name, SetupState.ItemNames[item], key);
  }
  if (logonCommand[0] != '\0') {
    AppendSection(&text, kRecordLogon, key);
    AppendValue(&text, kRecordLogonName, SetupState.GroupName, key);
    AppendValue(&text, kRecordLogonCommand, logonCommand, key);
  }
  if (earlier.earlierCount > 0) AppendSection(&text, kRecordEarlier, key);
  for (int index = 0; index < earlier.earlierCount; ++index) {
    Append(&text, earlier.earlierNames[index], key);
    Append(&text, "=", key);
    AppendSpan(&text, earlier.earlierValues[index], key);
    Append(&text, "\r\n", key);
  }
  if (SavedCount > 0 || earlier.savedCount > 0) AppendSection(&text, kRecordSaved, key);
  number = 0;
  for (int index = 0; index < SavedCount; ++index) {
    // The copy's identity: the uninstaller puts back only that file.
    char line[MAX_PATH + 1 + kFileIdentitySize];
    char copyIdentity[kFileIdentitySize];
    if (!FileIdentityOf(SavedFiles[index].copy, copyIdentity)) FailRecord(key);
    (void)FormatText(line, sizeof line, "%s|%s", SavedFiles[index].destination, copyIdentity);
    AppendNumbered(&text, ++number, line, key);
  }
  for (int index = 0; index < earlier.savedCount; ++index) {
    AppendNumberedSpan(&text, ++number, earlier.saved[index], key);
  }
  const LONG written =
      RegSetValueExA(key, kRecordValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(text.bytes),
                     static_cast<DWORD>(text.used));
  std::free(text.bytes);
  ReleaseRecordHeld();
  if (written != ERROR_SUCCESS) FailRecord(key);
}

// A value of the entry that is not written leaves an entry the programs list
// cannot use: setup stops.
[[noreturn]] void FailEntry(HKEY key) {
  RegCloseKey(key);
  FailBecause("The installed-programs entry cannot be written.");
}

void SetText(HKEY key, const char* name, const char* text) {
  if (RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                     static_cast<DWORD>(std::strlen(text) + 1)) != ERROR_SUCCESS)
    FailEntry(key);
}

void SetNumber(HKEY key, const char* name, DWORD number) {
  if (RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                     sizeof number) != ERROR_SUCCESS)
    FailEntry(key);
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
  (void)FormatText(path, sizeof path, "%s", UninstallerPath);
}

// The installed-programs entry under the group's name, with the record in
// it. Only an administrator can make it; without it the installation could
// not be removed, and setup stops at the failure screen.
void MakeUninstallEntry(const char* logonCommand) {
  char keyPath[sizeof kUninstallKeyPath + kPathTextSize];
  const int formed =
      FormatText(keyPath, sizeof keyPath, "%s\\%s", kUninstallKeyPath, SetupState.GroupName);
  if (formed < 0 || static_cast<size_t>(formed) >= sizeof keyPath)
    FailBecause("The installed-programs entry's name is too long.");

  const char* uninstaller = UninstallerPath;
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
  DWORD disposition = 0;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &key,
                      &disposition) != ERROR_SUCCESS) {
    FailBecause("The installed-programs entry ", SetupState.GroupName,
                " cannot be made, so the installation could not be removed.");
  }
  // The record first: an entry without it would remove nothing. A key made
  // now that does not get its record is taken away again.
  CreatedEntry = disposition == REG_CREATED_NEW_KEY ? keyPath : nullptr;
  WriteRecord(key, logonCommand);
  CreatedEntry = nullptr;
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
  // On the disk before setup reports the installation done.
  if (RegFlushKey(key) != ERROR_SUCCESS) FailRecord(key);
  RegCloseKey(key);
  // What stopped runs noted is in this record now.
  RemoveRunNote();
  RemoveOtherEntries();
}

}  // namespace

namespace {

// The record the entry of this group holds from an earlier installation, on
// the heap; nullptr when there is none.
char* ReadEntryRecord(DWORD* size) {
  char keyPath[sizeof kUninstallKeyPath + kPathTextSize];
  const int formed =
      FormatText(keyPath, sizeof keyPath, "%s\\%s", kUninstallKeyPath, SetupState.GroupName);
  HKEY key = nullptr;
  *size = 0;
  if (formed < 0 || static_cast<size_t>(formed) >= sizeof keyPath ||
      RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return nullptr;
  char* bytes = ReadEarlierRecord(key, size);
  RegCloseKey(key);
  return bytes;
}

// Whether an earlier record names path in section (the files or the folders
// setup made).
bool RecordNames(const char* bytes, DWORD size, const char* section, const char* path) {
  bool named = false;
  ForEachRecordLine(bytes, size, [&](Span lineSection, Span, Span value) {
    named = named || (IsText(lineSection, section) && SamePath(FilePathOf(value), path));
  });
  return named;
}

// Whether an earlier installation, under this entry (its record, bytes) or
// another group's, made path (a file or a folder, by section).
bool MadeEarlier(const char* bytes, DWORD size, const char* section, const char* path) {
  if (bytes != nullptr && RecordNames(bytes, size, section, path)) return true;
  for (int index = 0; index < Others.count; ++index)
    if (RecordNames(Others.records[index], Others.sizes[index], section, path)) return true;
  return false;
}

// The copy of destination kept aside at copy, made under a name of this run
// first and then renamed, so that a full disk or a killed run never leaves a
// cut copy under its name. A copy already there was kept by a run that
// stopped before writing its record: that one is the file from before.
void KeepAside(const char* destination, const char* copy, const char* savedFolder) {
  char identity[kFileIdentitySize];
  if (FileIdentityOf(copy, identity)) return;
  char staged[MAX_PATH];
  const int length = FormatText(staged, sizeof staged, "%s\\~wem%08lx", savedFolder,
                                static_cast<unsigned long>(GetCurrentProcessId()));
  if (length < 0 || static_cast<size_t>(length) >= sizeof staged)
    FailBecause("The path of the copy of ", destination, " is too long.");
  if (!CopyFileA(destination, staged, TRUE)) {
    if (GetLastError() != ERROR_FILE_EXISTS) DeleteFileA(staged);
    FailBecause("The file ", destination, " that setup replaces cannot be kept aside.");
  }
  if (!MoveFileExA(staged, copy, MOVEFILE_WRITE_THROUGH)) {
    DeleteFileA(staged);
    FailBecause("The file ", destination, " that setup replaces cannot be kept aside.");
  }
}

}  // namespace

void KeepReplacedFiles(void) {
  SavedCount = 0;
  char windowsDir[MAX_PATH];
  char fontsDir[MAX_PATH];
  char savedFolder[MAX_PATH];
  const UINT length = GetWindowsDirectoryA(windowsDir, sizeof windowsDir);
  if (length == 0 || length >= sizeof windowsDir ||
      !FormFontsFolder(windowsDir, fontsDir, sizeof fontsDir) ||
      !FormSavedFolder(windowsDir, savedFolder, sizeof savedFolder))
    FailBecause("The Windows folder or its fonts folder cannot be found.");
  // The earlier record, read when a file is found there.
  DWORD earlierSize = 0;
  bool earlierRead = false;
  const UINT count = MsSetupCopyListCount();
  for (UINT index = 0; index < count; ++index) {
    char source[MAX_PATH];
    SavedFile saved;
    if (!MsSetupGetCopyListEntry(index, source, sizeof source, saved.destination,
                                 sizeof saved.destination))
      FailBecause("The copy list cannot be read.");
    const int formed = FormSavedCopyPath(saved.destination, windowsDir, fontsDir, saved.copy,
                                         sizeof saved.copy);
    if (formed == 0 || IsSavedNow(Span{saved.destination, std::strlen(saved.destination)}))
      continue;
    // Only a file that is there, and that no earlier run of setup installed.
    char identity[kFileIdentitySize];
    if (!FileIdentityOf(saved.destination, identity)) continue;
    if (!earlierRead) {
      RecordHeld[1] = ReadEntryRecord(&earlierSize);
      ReadOtherEntries();
      earlierRead = true;
    }
    if (MadeEarlier(static_cast<const char*>(RecordHeld[1]), earlierSize, kRecordFiles,
                    saved.destination))
      continue;
    if (formed < 0) FailBecause("The path of the copy of ", saved.destination, " is too long.");
    if (SavedCount == kMaxSavedFiles)
      FailBecause("Setup replaces more files of the Windows folder than it can keep aside.");
    if (SavedCount == 0) MakeProtectedFolder(savedFolder, "the files setup replaces");
    KeepAside(saved.destination, saved.copy, savedFolder);
    SavedFiles[SavedCount++] = saved;
  }
  ReleaseRecordHeld();
}

void TakeInstallationGuard(void) {
  // Held until the process ends, when the system lets it go.
  HANDLE guard = CreateMutexA(nullptr, FALSE, kInstallationGuard);
  // Access denied: another user's run made it.
  if (guard != nullptr && GetLastError() != ERROR_ALREADY_EXISTS) return;
  AddTranscriptLine(
      "setup stopped: another installation or removal of the display utility is "
      "in progress");
  char driverInf[kPathTextSize];
  char driverModel[kPathTextSize];
  INT restart = 0;
  if (!ReadRunAnswers(driverInf, driverModel, kTextReadBound, &restart)) {
    DoMsgBox(
        "Another installation or removal of the display utility is in progress. Wait "
        "until it has finished, then run Setup again.",
        "Display Adapter Setup", MB_OK | MB_ICONINFORMATION);
  }
  LeaveSetup(kExitAnotherInstallation);
}

void ProtectOrFail(const char* path) {
  if (!ProtectFolder(path))
    FailBecause("The folder ", path, " cannot be made safe from changes by other users.");
}

// The folders this copy made, and those that stopped runs made and this
// record takes over (still there, plain: they never got the list), before
// the uninstaller goes into them.
void ProtectMadeFolders(void) {
  const unsigned short made = ListLength(kCreatedFoldersList);
  for (int index = 1; index <= made; ++index) {
    char path[MAX_PATH];
    ReadListItem(kCreatedFoldersList, index, path, sizeof path);
    ProtectOrFail(path);
  }
  for (int index = 0; index < Noted.folders.count; ++index)
    ProtectOrFail(Noted.folders.paths[index]);
}

// The values of the entry that setupNT.ini gives, read with their bound now,
// before anything is installed: one too long for it stops setup here.
void CheckEntrySymbols(void) {
  static const char* const kEntrySymbols[] = {"APP_DISPLAY_NAME", "APP_VERSION", "APP_PUBLISHER"};
  char text[kPathTextSize];
  for (const char* symbol : kEntrySymbols) ReadSymbol(symbol, text, kTextReadBound);
}

// Both places the uninstaller may go to, with its temporary name.
bool RecordFitsInstallFolder(void) {
  char path[MAX_PATH];
  char staged[MAX_PATH];
  return FormInstallFolderPath(kUninstallerName, path) && FormStagedUninstallerPath(path, staged) &&
         FormProtectedUninstallerPath(path) && FormStagedUninstallerPath(path, staged);
}

namespace {

// The uninstaller goes into the install folder when setup made that folder
// (this run, a stopped run whose note this one took over, or an earlier
// one whose record this one carries), which has
// the protected list; else into its protected folder of the Windows
// directory. One rule, decided once, before the uninstaller is copied.
void ChooseUninstallerPlace(void) {
  char folder[MAX_PATH];
  FormInstallFolder(folder);
  const Span installFolder = {folder, std::strlen(folder)};
  bool made = false;
  const unsigned short count = ListLength(kCreatedFoldersList);
  for (int index = 1; index <= count && !made; ++index) {
    char path[MAX_PATH];
    ReadListItem(kCreatedFoldersList, index, path, sizeof path);
    made = SamePath(installFolder, path);
  }
  // A folder a stopped run made and this one took over is setup's too: it
  // has the protected list now.
  for (int index = 0; index < Noted.folders.count && !made; ++index)
    made = SamePath(installFolder, Noted.folders.paths[index]);
  if (!made) {
    DWORD size = 0;
    RecordHeld[1] = ReadEntryRecord(&size);
    ReadOtherEntries();
    made = MadeEarlier(static_cast<const char*>(RecordHeld[1]), size, kRecordFolders, folder);
    ReleaseRecordHeld();
  }
  UninstallerElsewhere = !made;
  if (made) {
    InstallFolderPath(kUninstallerName, UninstallerPath);
  } else if (!FormProtectedUninstallerPath(UninstallerPath)) {
    FailBecause("The path of the uninstaller's protected folder is too long.");
  }
}

}  // namespace

// A medium without the uninstaller installs the utility as a plain setup
// does, without a record or an entry nothing could act on.
void RecordInstallation(const char* logonCommand) {
  TakeOverNotedFolders();
  ProtectMadeFolders();
  ChooseUninstallerPlace();
  if (const char* reason = CopyUninstaller()) {
    char line[128];
    (void)FormatText(line, sizeof line, "installed-programs entry not made: %s", reason);
    AddTranscriptLine(line);
    return;
  }
  MakeUninstallEntry(logonCommand);
}

// The run note (record_format.h): before the copy, what this run is about to
// make, so that what a killed or failed run made is taken over by the next.
namespace {

// The note earlier stopped runs left, read before this run's replaced it.
char* EarlierNote = nullptr;
DWORD EarlierNoteSize = 0;

// Whether a note already names path in section.
bool Names(const char* bytes, size_t size, const char* path, const char* section) {
  bool named = false;
  ForEachRecordLine(bytes, size, [&](Span in, Span, Span value) {
    named = named || (IsText(in, section) && SamePath(value, path));
  });
  return named;
}

// A destination of the copy list.
void ReadDestination(UINT index, char (&destination)[MAX_PATH], HKEY key, RecordText* text) {
  char source[MAX_PATH];
  if (MsSetupGetCopyListEntry(index, source, sizeof source, destination, sizeof destination))
    return;
  std::free(text->bytes);
  FailRecord(key);
}

// One line of this run's part in section, unless the earlier note, or this
// part from ownFrom on, names the path there already.
void AppendLine(RecordText* text, size_t ownFrom, const char* section, const char* path, HKEY key) {
  if ((EarlierNote != nullptr && Names(EarlierNote, EarlierNoteSize, path, section)) ||
      Names(text->bytes + ownFrom, text->used - ownFrom, path, section))
    return;
  AppendValue(text, "1", path, key);
}

bool IsThere(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// Each folder of path, below its root (a drive's, or a share's), that is not
// there yet, outermost first. Stepped by characters of the ANSI code page,
// so that the second byte of a double-byte character is never a separator.
void AppendMissingFolders(RecordText* text, size_t ownFrom, const char* path, HKEY key) {
  const int rootSeparators = path[0] == '\\' && path[1] == '\\' ? 4 : 1;
  int separators = 0;
  for (const char* at = path; *at != '\0'; at = CharNextA(at)) {
    if (*at != '\\' || ++separators <= rootSeparators) continue;
    char folder[MAX_PATH];
    const size_t length = static_cast<size_t>(at - path);
    if (length >= sizeof folder) return;
    std::memcpy(folder, path, length);
    folder[length] = '\0';
    if (!IsThere(folder)) AppendLine(text, ownFrom, kRecordFolders, folder, key);
  }
}

}  // namespace

void NoteWhatThisRunMakes(void) {
  std::free(EarlierNote);
  EarlierNote = nullptr;
  EarlierNoteSize = 0;
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kRunNoteKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    FailRecord(nullptr);
  // What earlier stopped runs noted stays noted, first: a run killed twice
  // leaves the first one's folders too.
  RecordText text = {nullptr, 0, 0};
  EarlierNote = ReadRecordValue(key, kRunNoteValue, &EarlierNoteSize);
  if (EarlierNote == nullptr && EarlierNoteSize != 0) FailRecord(key);
  if (EarlierNote != nullptr) AppendBytes(&text, EarlierNote, EarlierNoteSize, key);

  const size_t partStart = text.used;
  char folder[MAX_PATH];
  (void)FormatText(folder, sizeof folder, "%s", SetupState.DestDir);
  const size_t folderLength = std::strlen(folder);
  if (folderLength > 0 && folder[folderLength - 1] == '\\') folder[folderLength - 1] = '\0';
  AppendSection(&text, kRecordPlace, key);
  if (!Names(text.bytes, partStart, folder, kRecordPlace))
    AppendValue(&text, kRecordInstallFolder, folder, key);
  // The destinations not there yet, then the folders: a file that is there
  // is someone's (or kept aside before the copy), never this run's. Each
  // destination is one of its own; the folders this part names already are
  // looked up in its [folders] alone, which stays short.
  char uninstaller[MAX_PATH];
  const int formed =
      FormatText(uninstaller, sizeof uninstaller, "%s%s", SetupState.DestDir, kUninstallerName);
  AppendSection(&text, kRecordFiles, key);
  const UINT count = MsSetupCopyListCount();
  for (UINT index = 0; index < count; ++index) {
    char destination[MAX_PATH];
    ReadDestination(index, destination, key, &text);
    if (!IsThere(destination)) AppendLine(&text, text.used, kRecordFiles, destination, key);
  }
  if (formed > 0 && static_cast<size_t>(formed) < sizeof uninstaller && !IsThere(uninstaller))
    AppendLine(&text, text.used, kRecordFiles, uninstaller, key);
  const size_t foldersStart = text.used;
  AppendSection(&text, kRecordFolders, key);
  for (UINT index = 0; index < count; ++index) {
    char destination[MAX_PATH];
    ReadDestination(index, destination, key, &text);
    AppendMissingFolders(&text, foldersStart, destination, key);
  }
  AppendMissingFolders(&text, foldersStart, uninstaller, key);

  // One value, so the note is the earlier one or this whole one; on the disk
  // before the copy starts.
  const bool written =
      RegSetValueExA(key, kRunNoteValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(text.bytes),
                     static_cast<DWORD>(text.used)) == ERROR_SUCCESS &&
      RegFlushKey(key) == ERROR_SUCCESS;
  std::free(text.bytes);
  if (!written) FailRecord(key);
  RegCloseKey(key);
}

const char* EarlierRunNote(size_t* size) {
  *size = EarlierNoteSize;
  return EarlierNote;
}

void RemoveRunNote(void) {
  std::free(EarlierNote);
  EarlierNote = nullptr;
  EarlierNoteSize = 0;
  const LONG removed = RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRunNoteKeyPath);
  if (removed != ERROR_SUCCESS && removed != ERROR_FILE_NOT_FOUND)
    AddTranscriptLine("run note kept");
}
