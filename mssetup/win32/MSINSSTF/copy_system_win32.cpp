// The copy engine's system (mssetup/install/copy_system.h) over the file
// services, the toolkit's exports and the message box, and the export
// GrcCopyFilesInCopyList. The gauge's part is in gauge.cpp.
#include <windows.h>

#include <string>
#include <vector>

#include "mssetup/core/boundary.h"
#include "mssetup/install/copy_engine.h"
#include "mssetup/install/copy_system.h"
#include "mssetup/win32/MSINSSTF/gauge.h"
#include "mssetup/win32/MSINSSTF/install_state.h"
#include "mssetup/win32/MSINSSTF/link_safe_delete.h"
#include "mssetup/win32/toolkit_internal.h"
#include "toolkit/toolkit_api.h"

namespace mssetup {

static_assert(kSysOk == ERROR_SUCCESS && kSysPathNotFound == ERROR_PATH_NOT_FOUND &&
                  kSysAccessDenied == ERROR_ACCESS_DENIED && kSysWriteFault == ERROR_WRITE_FAULT &&
                  kSysNameTooLong == ERROR_FILENAME_EXCED_RANGE &&
                  kSysCancelled == ERROR_CANCELLED,
              "the engine's error codes are the system's");
static_assert(kSysMaxPath == MAX_PATH && kSysReadOnly == FILE_ATTRIBUTE_READONLY &&
                  kSysFolder == FILE_ATTRIBUTE_DIRECTORY &&
                  kSysNoAttributes == INVALID_FILE_ATTRIBUTES,
              "the engine's attributes are the system's");

namespace {

const UINT kEntryChars = 1024;  // room to see that an entry is too long for the system

HANDLE Handle(SysFile file) { return static_cast<HANDLE>(file); }
SysError LastError() { return GetLastError(); }

// SetFileInformationByHandle with FILE_RENAME_INFO (Vista and later): renames
// an open file in one call. MoveFileEx opens the file again by name and costs
// several times as much per file (under Wine it doubled the time of a copy of
// many small files). The structure is declared here because the build targets
// XP, where the call is missing and MoveFileEx takes over.
struct RenameInfo {
  BOOLEAN replaceIfExists;
  HANDLE rootDirectory;  // cppcheck-suppress unusedStructMember ; part of the layout
  DWORD fileNameLength;  // bytes, without a terminating NUL
  WCHAR fileName[MAX_PATH];
};
const int kFileRenameInfo = 3;  // FILE_INFO_BY_HANDLE_CLASS
using SetFileInformationByHandleCall = BOOL(WINAPI*)(HANDLE, int, LPVOID, DWORD);

SetFileInformationByHandleCall HandleRenameCall() {
  static SetFileInformationByHandleCall call =
      reinterpret_cast<SetFileInformationByHandleCall>(reinterpret_cast<void*>(
          GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetFileInformationByHandle")));
  return call;
}

}  // namespace

unsigned SysCopyListCount() { return MsSetupCopyListCount(); }

bool SysCopyListEntry(unsigned index, std::string* source, std::string* destination) {
  char sourceText[kEntryChars];
  char destinationText[kEntryChars];
  if (!MsSetupGetCopyListEntry(index, sourceText, sizeof(sourceText), destinationText,
                               sizeof(destinationText))) {
    return false;
  }
  *source = sourceText;
  *destination = destinationText;
  return true;
}

bool SysIsUnattended() { return MsSetupIsUnattended() != FALSE; }
bool SysSizeCheckOn() { return Settings().sizeCheckMode != 0; }
void SysTranscript(const std::string& line) { TranscriptLine(line); }
void SysSetFailureReason(const std::string& sentence) { MsSetupSetFailureReason(sentence.c_str()); }
bool SysAddListItem(const char* list, const std::string& value) {
  return FAddListItem(list, value.c_str()) != FALSE;
}

std::string SysSymbol(const char* name) {
  char text[32] = "";
  return CbGetSymbolValue(name, text, sizeof text) < sizeof text ? std::string(text)
                                                                 : std::string();
}

void SysSetSymbol(const char* name, const std::string& value) {
  MsSetupSetSymbol(name, value.c_str());
}

unsigned long SysProcessId() { return GetCurrentProcessId(); }
std::string SysErrorText(SysError error) { return SystemErrorText(error); }

std::string SysUpperCase(const std::string& text) {
  std::string upper = text;
  if (!upper.empty()) CharUpperBuffA(&upper[0], static_cast<DWORD>(upper.size()));
  return upper;
}

std::vector<SysFolderEntry> SysListFolder(const std::string& pattern) {
  std::vector<SysFolderEntry> entries;
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA(pattern.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    if (lstrcmpA(data.cFileName, ".") == 0 || lstrcmpA(data.cFileName, "..") == 0) continue;
    entries.push_back({data.cFileName, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                       (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0,
                       (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow});
  } while (FindNextFileA(search, &data));
  FindClose(search);
  return entries;
}

bool SysFileSize(const std::string& path, uint64_t* bytes) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  *bytes = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

unsigned long SysAttributes(const std::string& path) { return GetFileAttributesA(path.c_str()); }

bool SysSetAttributes(const std::string& path, unsigned long attributes) {
  return SetFileAttributesA(path.c_str(), attributes) != FALSE;
}

bool SysCreateFolder(const std::string& path, SysError* error) {
  if (CreateDirectoryA(path.c_str(), nullptr)) return true;
  *error = LastError();
  return false;
}

bool SysRemoveFolder(const std::string& path) { return RemoveDirectoryA(path.c_str()) != FALSE; }
bool SysDeleteFile(const std::string& path) { return DeleteFileA(path.c_str()) != FALSE; }

SysError SysDeleteLeftover(const std::string& folder, const std::string& name, bool isFolder) {
  return DeletePlainEntry(folder.c_str(), name.c_str(), isFolder);
}

bool SysFreeSpace(const std::string& root, uint64_t* bytes) {
  ULARGE_INTEGER freeBytes;
  if (!GetDiskFreeSpaceExA(root.c_str(), &freeBytes, nullptr, nullptr)) return false;
  *bytes = freeBytes.QuadPart;
  return true;
}

SysError SysOpenSource(const std::string& path, SysFile* file) {
  HANDLE source = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (source == INVALID_HANDLE_VALUE) return LastError();
  *file = source;
  return kSysOk;
}

SysError SysCreateTemp(const std::string& path, SysFile* file) {
  HANDLE temp = CreateFileA(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (temp == INVALID_HANDLE_VALUE) {
    *file = nullptr;
    return LastError();
  }
  *file = temp;
  return kSysOk;
}

SysError SysRead(SysFile file, char* buffer, size_t size, size_t* got) {
  DWORD read = 0;
  if (!ReadFile(Handle(file), buffer, static_cast<DWORD>(size), &read, nullptr)) return LastError();
  *got = read;
  return kSysOk;
}

SysError SysWrite(SysFile file, const char* buffer, size_t size) {
  DWORD put = 0;
  if (!WriteFile(Handle(file), buffer, static_cast<DWORD>(size), &put, nullptr)) return LastError();
  return put == size ? kSysOk : kSysWriteFault;
}

SysError SysCopyTimes(SysFile from, SysFile to) {
  FILETIME created, accessed, written;
  if (!GetFileTime(Handle(from), &created, &accessed, &written) ||
      !SetFileTime(Handle(to), &created, &accessed, &written)) {
    return LastError();
  }
  return kSysOk;
}

SysError SysClose(SysFile file) { return CloseHandle(Handle(file)) ? kSysOk : LastError(); }

bool SysRenamesOpenFiles() { return HandleRenameCall() != nullptr; }

SysError SysRenameOpenFile(SysFile file, const std::string& destination) {
  RenameInfo info = {};
  info.replaceIfExists = TRUE;
  const int chars =
      MultiByteToWideChar(CP_ACP, 0, destination.c_str(), -1, info.fileName, MAX_PATH);
  if (chars <= 0) return LastError();
  info.fileNameLength = static_cast<DWORD>(chars - 1) * sizeof(WCHAR);
  return HandleRenameCall()(Handle(file), kFileRenameInfo, &info, sizeof(info)) ? kSysOk
                                                                                : LastError();
}

SysError SysMoveFile(const std::string& from, const std::string& destination) {
  return MoveFileExA(from.c_str(), destination.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? kSysOk
             : LastError();
}

char* SysAllocateBuffer(size_t bytes) {
  return static_cast<char*>(VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
}

void SysFreeBuffer(char* buffer) { VirtualFree(buffer, 0, MEM_RELEASE); }

namespace {

SysAnswer AnswerOf(int choice) {
  switch (choice) {
    case IDRETRY:
      return SysAnswer::kRetry;
    case IDIGNORE:
      return SysAnswer::kIgnore;
    case IDABORT:
      return SysAnswer::kAbort;
    default:
      return SysAnswer::kCancel;
  }
}

}  // namespace

SysAnswer SysAskAboutFile(const std::string& text, const char* title) {
  return AnswerOf(MessageBoxA(GaugeOwner(), text.c_str(), title,
                              MB_ABORTRETRYIGNORE | MB_ICONEXCLAMATION | MB_DEFBUTTON2));
}

SysAnswer SysAskAboutSpace(const std::string& text, const char* title) {
  return AnswerOf(
      MessageBoxA(GaugeOwner(), text.c_str(), title, MB_RETRYCANCEL | MB_ICONEXCLAMATION));
}

}  // namespace mssetup

// ---------------------------------------------------------------------------
// GrcCopyFilesInCopyList: copies the copy list with the gauge up. instance is
// the frame's (the gauge's class belongs to this DLL). Returns 0 when every
// file was copied or skipped by the user's choice; 48 when the user cancelled;
// 1 when a file failed (or could not be noted in the lists of what was
// copied) and the copy was aborted (always so when unattended); 2 when the
// free-space check found a drive too small; 3 when memory ran out (for the
// copy buffer or for the engine's own lists).
INT WINAPI GrcCopyFilesInCopyList(HINSTANCE instance) {
  (void)instance;
  const INT result = mssetup::NoThrow(mssetup::kGrcNoMemory, mssetup::CopyFilesInCopyList);
  mssetup::NoThrow([result] { mssetup::TranscriptLine("copy result " + std::to_string(result)); });
  return result;
}
