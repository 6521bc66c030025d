#include "mssetup/win32/MSINSSTF/link_safe_delete.h"

#include "mssetup/install/entry_identity.h"

namespace mssetup {
namespace {

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
const int kFileDispositionInfo = 4;  // FILE_INFO_BY_HANDLE_CLASS
const DWORD kFinalPathChars = 1024;

// Both calls are Vista's; the build targets XP, where they are missing: no
// final path there (a link opened as itself shows as one), and no delete by
// handle (a leftover then stays).
using FinalPathCall = DWORD(WINAPI*)(HANDLE, LPSTR, DWORD, DWORD);
using SetInformationCall = BOOL(WINAPI*)(HANDLE, int, LPVOID, DWORD);

FARPROC KernelCall(const char* name) { return GetProcAddress(GetModuleHandleA("kernel32.dll"), name); }

FinalPathCall FinalPathByHandle() {
  static FinalPathCall call = reinterpret_cast<FinalPathCall>(
      reinterpret_cast<void*>(KernelCall("GetFinalPathNameByHandleA")));
  return call;
}

SetInformationCall SetInformationByHandle() {
  static SetInformationCall call = reinterpret_cast<SetInformationCall>(
      reinterpret_cast<void*>(KernelCall("SetFileInformationByHandle")));
  return call;
}

struct OpenEntry {
  HANDLE handle = INVALID_HANDLE_VALUE;
  EntryFacts facts = {0, 0, nullptr};
  char finalPath[kFinalPathChars] = "";
};

// What the open handle is. False with the last error set when it cannot be
// read.
bool ReadFacts(HANDLE handle, OpenEntry* entry) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return false;
  entry->facts.attributes = info.dwFileAttributes;
  entry->facts.volumeSerial = info.dwVolumeSerialNumber;
  if (FinalPathByHandle() != nullptr) {
    const DWORD chars = FinalPathByHandle()(handle, entry->finalPath, kFinalPathChars, 0);
    // A path that does not fit is told as none, which no entry matches.
    entry->facts.finalPath = chars > 0 && chars < kFinalPathChars ? entry->finalPath : "";
  }
  return true;
}

// Opens path (its last component as itself with asItself, a link there not
// followed) and reads what it is. False with the last error set when it
// cannot be opened or read.
bool Open(const char* path, DWORD access, bool asItself, OpenEntry* entry) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (asItself ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  entry->handle = CreateFileA(path, access, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
  return entry->handle != INVALID_HANDLE_VALUE && ReadFacts(entry->handle, entry);
}

void Close(OpenEntry* entry) {
  if (entry->handle != INVALID_HANDLE_VALUE) CloseHandle(entry->handle);
  entry->handle = INVALID_HANDLE_VALUE;
}

// folder + "\" + name into path, without a second separator; false when it
// does not fit.
bool JoinInto(const char* folder, const char* name, char* path, int size) {
  const int folderChars = lstrlenA(folder);
  const int nameChars = lstrlenA(name);
  const bool separated =
      folderChars > 0 && (folder[folderChars - 1] == '\\' || folder[folderChars - 1] == '/') &&
      CharPrevA(folder, folder + folderChars) == folder + folderChars - 1;
  const int chars = folderChars + (separated ? 0 : 1) + nameChars;
  if (folderChars == 0 || nameChars == 0 || chars >= size) return false;
  lstrcpynA(path, folder, folderChars + 1);
  if (!separated) path[folderChars] = '\\';
  lstrcpynA(path + folderChars + (separated ? 0 : 1), name, nameChars + 1);
  return true;
}

}  // namespace

DWORD DeletePlainEntry(const char* folder, const char* name, BOOL isFolder) {
  char path[MAX_PATH];
  if (folder == nullptr || name == nullptr || !JoinInto(folder, name, path, MAX_PATH)) {
    return ERROR_FILENAME_EXCED_RANGE;
  }
  OpenEntry parent;
  OpenEntry entry;
  DWORD error = ERROR_SUCCESS;
  // The folder is the caller's and may lie behind a link of its own (the
  // entry's path goes through that link too): it is opened as it resolves.
  if (!Open(folder, FILE_READ_ATTRIBUTES, false, &parent) ||
      !Open(path, DELETE | FILE_READ_ATTRIBUTES, true, &entry)) {
    error = GetLastError();
  } else if (!IsPlainEntryOf(parent.facts, entry.facts, name, isFolder != FALSE)) {
    error = kNotPlainEntry;
  } else if (SetInformationByHandle() == nullptr) {
    error = ERROR_CALL_NOT_IMPLEMENTED;
  } else {
    BOOLEAN deleteFile = TRUE;  // FILE_DISPOSITION_INFO
    if (!SetInformationByHandle()(entry.handle, kFileDispositionInfo, &deleteFile,
                                  sizeof deleteFile)) {
      error = GetLastError();
    }
  }
  Close(&entry);  // the delete happens as the handle closes
  Close(&parent);
  return error;
}

BOOL IsPlainEntryOpenedAs(HANDLE entryHandle, const char* path, BOOL isFolder) {
  // The folder is path up to its last separator, stepping by characters so
  // that a second byte 0x5C is no separator.
  const char* name = nullptr;
  for (const char* at = path; *at != '\0'; at = CharNextA(at))
    if (*at == '\\' || *at == '/') name = at + 1;
  char folder[MAX_PATH];
  if (name == nullptr || *name == '\0' || name - path >= MAX_PATH) return FALSE;
  lstrcpynA(folder, path, static_cast<int>(name - path) + 1);  // with its separator
  OpenEntry parent;
  OpenEntry entry;
  const BOOL plain = Open(folder, FILE_READ_ATTRIBUTES, false, &parent) &&
                     ReadFacts(entryHandle, &entry) &&
                     IsPlainEntryOf(parent.facts, entry.facts, name, isFolder != FALSE);
  Close(&parent);  // entry's handle is the caller's
  return plain;
}

}  // namespace mssetup
