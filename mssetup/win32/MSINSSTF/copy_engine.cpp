// The copy engine: GrcCopyFilesInCopyList copies every file of the copy list
// (kept by MSCOMSTF) in the order it was filled.
//
// Each file streams through a temporary file on its destination's drive,
// gets the source's timestamps and is then renamed over the destination in
// one step, so a destination is never left cut short, also when the process
// is killed mid-copy. A destination folder that receives many files gets a
// staging folder of its own for their temporary files ("~setup<pid>.tmp",
// removed once its last file is done); other files' temporary files sit
// beside them ("~<name>.tmp<pid>"). Temporary files and staging folders that
// a killed run left behind are removed when a later run copies to that folder.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "mssetup/core/boundary.h"
#include "mssetup/install/install_rules.h"
#include "mssetup/win32/MSINSSTF/gauge.h"
#include "mssetup/win32/MSINSSTF/install_state.h"
#include "mssetup/win32/toolkit_internal.h"
#include "toolkit/toolkit_api.h"

namespace mssetup {
namespace {

// Results of GrcCopyFilesInCopyList; every positive one means "not done".
const INT kGrcCopied = 0;
const INT kGrcFileFailed = 1;  // a file failed and the copy was aborted
const INT kGrcNoSpace = 2;     // a destination drive is too small (size check on)
const INT kGrcNoMemory = 3;    // the copy buffer could not be had
// and kGrcUserQuit (48, toolkit_api.h): the user cancelled the copy

const DWORD kBufferBytes = 1u << 20;
const UINT kEntryChars = 1024;  // room to see that an entry is too long for the system

const uint64_t kSizeUnknown = UINT64_MAX;

struct FileToCopy {
  std::string source;
  std::string destination;
  bool readable;                      // false: the entry did not fit our buffers
  uint64_t listedBytes = kSizeUnknown;  // the source's size when the copy began
};

enum class FileOutcome { kCopied, kSkipped, kAborted, kQuit };

std::string UpperCase(std::string text) {
  if (!text.empty()) CharUpperBuffA(&text[0], static_cast<DWORD>(text.size()));
  return text;
}

// A destination folder with this many files of the list or more gets a
// staging folder. Making a file in a folder looks through all the folder's
// names for one that differs only in case (Wine reads the whole folder), so
// the temporary file and the rename each cost a pass over a growing folder;
// with the temporary file in a folder of its own, only the rename does.
// Making and removing the staging folder cost about as much as one such file.
const size_t kStageFrom = 4;

// The staging folders of one copy, by upper-cased destination folder. Those
// still there when the copy ends, however it ends, are removed.
class StagingFolders {
 public:
  StagingFolders() = default;
  StagingFolders(const StagingFolders&) = delete;
  StagingFolders& operator=(const StagingFolders&) = delete;
  ~StagingFolders() {
    for (auto& entry : folders_) Remove(entry.second);
  }

  // One more file of the list goes to folder.
  void Count(const std::string& folder) { ++folders_[UpperCase(folder)].filesLeft; }

  // Makes folder's staging folder when it receives enough files; without one
  // (too few files, or it could not be made) the temporary files sit beside.
  void Make(const std::string& folder) {
    Folder& staging = folders_[UpperCase(folder)];
    if (staging.filesLeft < kStageFrom) return;
    const std::string path = mssetup::StagingFolderFor(folder, GetCurrentProcessId());
    if (CreateDirectoryA(WithoutSeparator(path).c_str(), nullptr)) staging.path = path;
  }

  // Where folder's temporary files are made: its staging folder, or "".
  std::string PathFor(const std::string& folder) const {
    const auto found = folders_.find(UpperCase(folder));
    return found == folders_.end() ? std::string() : found->second.path;
  }

  // Whether name in folder is this copy's staging folder there (made when the
  // folder came in another case): a process id of a killed run comes again
  // in a later one, so any other of that name is stale.
  bool IsOwn(const std::string& folder, const std::string& name) const {
    const std::string path = PathFor(folder);
    return !path.empty() && UpperCase(folder + name + "\\") == UpperCase(path);
  }

  // The staging folder has gone (something else removed it): the folder's
  // temporary files sit beside their destinations from now on.
  void Forget(const std::string& folder) { folders_[UpperCase(folder)].path.clear(); }

  // A file of folder is done (copied or skipped); after its last, the
  // staging folder goes.
  void FileDone(const std::string& folder) {
    Folder& staging = folders_[UpperCase(folder)];
    if (staging.filesLeft > 0 && --staging.filesLeft == 0) Remove(staging);
  }

 private:
  struct Folder {
    std::string path;  // the staging folder with its trailing backslash; "" when none
    size_t filesLeft = 0;
  };

  static std::string WithoutSeparator(const std::string& path) {
    return path.substr(0, path.size() - 1);
  }

  // Empty by then: each temporary file is renamed or deleted before the next.
  static void Remove(Folder& staging) {
    if (staging.path.empty()) return;
    RemoveDirectoryA(WithoutSeparator(staging.path).c_str());
    staging.path.clear();
  }

  std::map<std::string, Folder> folders_;
};

struct CopyRun {
  Gauge gauge;
  char* buffer = nullptr;
  std::set<std::string> readyFolders;                         // exist, leftovers removed
  std::map<std::string, std::vector<std::string>> leftovers;  // folder -> "~*" files found
  StagingFolders staging;
};

// A source folder with fewer files on the list than this has them queried
// one by one: listing a large folder for a few of its files costs more than
// it saves.
const size_t kListFolderFrom = 8;

bool SizeOf(const std::string& path, uint64_t* bytes) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  *bytes = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

uint64_t FileSize(const std::string& path) {
  uint64_t bytes = 0;
  return SizeOf(path, &bytes) ? bytes : 0;
}

// The sizes of the files in folder, by upper-cased name, from one listing.
std::map<std::string, uint64_t> FolderSizes(const std::string& folder) {
  std::map<std::string, uint64_t> sizes;
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA((folder + "*").c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return sizes;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    sizes[UpperCase(data.cFileName)] =
        (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  } while (FindNextFileA(search, &data));
  FindClose(search);
  return sizes;
}

// Notes each source's size and returns the bytes of all, for the gauge: one
// listing per source folder with many files on the list rather than one
// query per file, which counts with many small files.
uint64_t ListSourceSizes(std::vector<FileToCopy>& entries) {
  std::map<std::string, size_t> filesPerFolder;
  for (const FileToCopy& entry : entries) {
    if (entry.readable) ++filesPerFolder[mssetup::FolderOf(entry.source)];
  }
  std::map<std::string, std::map<std::string, uint64_t>> listings;
  uint64_t total = 0;
  for (FileToCopy& entry : entries) {
    if (!entry.readable) continue;
    const std::string folder = mssetup::FolderOf(entry.source);
    if (filesPerFolder[folder] < kListFolderFrom) {
      uint64_t bytes = 0;
      if (SizeOf(entry.source, &bytes)) entry.listedBytes = bytes;
    } else {
      auto [listing, fresh] = listings.try_emplace(folder);
      if (fresh) listing->second = FolderSizes(folder);
      const auto file = listing->second.find(UpperCase(mssetup::NameOf(entry.source)));
      if (file != listing->second.end()) entry.listedBytes = file->second;
    }
    if (entry.listedBytes != kSizeUnknown) total += entry.listedBytes;
  }
  return total;
}

std::vector<FileToCopy> ReadCopyList() {
  std::vector<FileToCopy> entries;
  const UINT count = MsSetupCopyListCount();
  entries.reserve(count);
  for (UINT index = 0; index < count; ++index) {
    char source[kEntryChars];
    char destination[kEntryChars];
    FileToCopy entry;
    entry.readable = MsSetupGetCopyListEntry(index, source, sizeof(source), destination,
                                             sizeof(destination)) != FALSE;
    if (entry.readable) {
      entry.source = source;
      entry.destination = destination;
    }
    entries.push_back(entry);
  }
  return entries;
}

// Free-space check: each destination drive against what the copy needs there
// (mssetup::RequiredSpace). Retry looks again; in an unattended run a short
// drive fails at once.
bool EnoughSpace(const std::vector<FileToCopy>& entries, const CopyRun& run) {
  std::vector<mssetup::CopySpace> files;
  for (const FileToCopy& entry : entries) {
    if (entry.readable)
      files.push_back({entry.destination, FileSize(entry.source), FileSize(entry.destination)});
  }
  for (const mssetup::DriveSpace& drive : mssetup::RequiredSpace(files)) {
    const std::string& root = drive.root;
    const uint64_t required = drive.requiredBytes;
    for (;;) {
      ULARGE_INTEGER freeBytes;
      std::optional<uint64_t> known;
      if (GetDiskFreeSpaceExA(root.c_str(), &freeBytes, nullptr, nullptr))
        known = freeBytes.QuadPart;
      if (!mssetup::IsShortOfSpace(required, known)) break;
      const uint64_t available = known.value_or(0);  // set: a drive that cannot tell is never short
      TranscriptLine("space short " + root + " needs " + std::to_string(required) + " has " +
                     std::to_string(available));
      const std::string reason = mssetup::NoSpaceReason(root, required, available);
      if (MsSetupIsUnattended()) {
        MsSetupSetFailureReason(reason.c_str());
        return false;
      }
      const std::string text = "There is not enough free space on " + root +
                               " to copy the files.\n\n" +
                               "Needed: " + mssetup::ByteText(required) +
                               "\nAvailable: " + mssetup::ByteText(available) +
                               "\n\nFree some space and choose Retry, or choose Cancel to stop.";
      if (MessageBoxA(run.gauge.Owner(), text.c_str(), "Not Enough Space",
                      MB_RETRYCANCEL | MB_ICONEXCLAMATION) != IDRETRY) {
        MsSetupSetFailureReason(reason.c_str());
        return false;
      }
    }
  }
  return true;
}

// Removes temporary files that an earlier, killed run left for this file.
void RemoveStaleTemps(const std::string& folder, const std::string& name, CopyRun& run) {
  auto found = run.leftovers.find(folder);
  if (found == run.leftovers.end()) return;
  for (const std::string& candidate : found->second) {
    if (mssetup::IsStaleTempName(candidate, name)) DeleteFileA((folder + candidate).c_str());
  }
}

// Removes a staging folder that an earlier, killed run left: the temporary
// files in it, then the folder (which stays when anything else is in it).
void RemoveStaleStaging(const std::string& path) {
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA((path + "\\*").c_str(), &data);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        DeleteFileA((path + "\\" + data.cFileName).c_str());
    } while (FindNextFileA(search, &data));
    FindClose(search);
  }
  RemoveDirectoryA(path.c_str());
}

// Makes every missing folder of the destination, outermost first, notes the
// files in it that could be leftovers of a killed run and removes the
// staging folders such runs left (one listing per folder, so many files in
// one folder stay fast), then makes this copy's staging folder there.
DWORD PrepareFolder(const std::string& folder, CopyRun& run) {
  if (folder.empty() || run.readyFolders.count(folder) != 0) return ERROR_SUCCESS;
  for (const std::string& path : mssetup::FolderChain(folder)) {
    if (IsExistingFolder(path)) continue;
    if (CreateDirectoryA(path.c_str(), nullptr)) {
      TranscriptLine("folder created " + path);
      FAddListItem(kCreatedFoldersList, path.c_str());
    } else if (!IsExistingFolder(path)) {
      return GetLastError();
    }
  }
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA((folder + "~*").c_str(), &data);
  if (search != INVALID_HANDLE_VALUE) {
    std::vector<std::string>& names = run.leftovers[folder];
    do {
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        names.push_back(data.cFileName);
      } else if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                 mssetup::IsStagingFolderName(data.cFileName) &&
                 !run.staging.IsOwn(folder, data.cFileName)) {
        // A link of that name is no folder of ours: what it points at is
        // never looked into, let alone emptied.
        RemoveStaleStaging(folder + data.cFileName);
      }
    } while (FindNextFileA(search, &data));
    FindClose(search);
  }
  run.staging.Make(folder);
  run.readyFolders.insert(folder);
  return ERROR_SUCCESS;
}

// Streams source into temp; counts the bytes on the gauge in *counted. A
// read shorter than asked that reaches the listed size is the file's end, so
// the read that would return nothing is spared; a file whose size changed
// since the listing is read until a read returns nothing.
DWORD StreamFile(HANDLE source, HANDLE temp, uint64_t listedBytes, CopyRun& run,
                 uint64_t* counted) {
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(source, run.buffer, kBufferBytes, &got, nullptr)) return GetLastError();
    if (got == 0) return ERROR_SUCCESS;
    DWORD put = 0;
    if (!WriteFile(temp, run.buffer, got, &put, nullptr)) return GetLastError();
    if (put != got) return ERROR_WRITE_FAULT;
    *counted += got;
    if (!run.gauge.Advance(got)) return ERROR_CANCELLED;
    if (got < kBufferBytes && *counted == listedBytes) return ERROR_SUCCESS;
  }
}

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

bool RenameOpenFile(HANDLE file, const std::string& destination) {
  RenameInfo info = {};
  info.replaceIfExists = TRUE;
  const int chars =
      MultiByteToWideChar(CP_ACP, 0, destination.c_str(), -1, info.fileName, MAX_PATH);
  if (chars <= 0) return false;
  info.fileNameLength = static_cast<DWORD>(chars - 1) * sizeof(WCHAR);
  return HandleRenameCall()(file, kFileRenameInfo, &info, sizeof(info)) != FALSE;
}

// Puts the finished temporary file in the place of destination in one step
// and closes it (*temp is then INVALID_HANDLE_VALUE). A read-only destination
// loses that attribute first; it gets it back when the rename still fails.
DWORD PutInPlace(HANDLE* temp, const std::string& tempPath, const std::string& destination) {
  const bool byHandle = HandleRenameCall() != nullptr;
  if (!byHandle) {
    CloseHandle(*temp);
    *temp = INVALID_HANDLE_VALUE;
  }
  auto rename = [&]() {
    return byHandle ? RenameOpenFile(*temp, destination)
                    : MoveFileExA(tempPath.c_str(), destination.c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
  };
  DWORD error = rename() ? ERROR_SUCCESS : GetLastError();
  const DWORD attributes =
      error == ERROR_ACCESS_DENIED ? GetFileAttributesA(destination.c_str()) : 0;
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
      !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
      SetFileAttributesA(destination.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY)) {
    error = rename() ? ERROR_SUCCESS : GetLastError();
    if (error != ERROR_SUCCESS) SetFileAttributesA(destination.c_str(), attributes);
  }
  if (*temp != INVALID_HANDLE_VALUE && !CloseHandle(*temp) && error == ERROR_SUCCESS) {
    error = GetLastError();
  }
  *temp = INVALID_HANDLE_VALUE;
  return error;
}

// Makes the temporary file for destination, in its folder's staging folder
// when there is one, in *temp; returns its path, "" (with the last error
// set) when it cannot be made there.
std::string CreateTemp(const std::string& destination, CopyRun& run, HANDLE* temp) {
  const std::string folder = mssetup::FolderOf(destination);
  for (;;) {
    const std::string staging = run.staging.PathFor(folder);
    std::string path =
        mssetup::TempPathFor(destination, staging, GetCurrentProcessId(), MAX_PATH - 1);
    if (path.empty()) {
      *temp = INVALID_HANDLE_VALUE;
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return path;
    }
    *temp = CreateFileA(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    // A staging folder that something else removed: beside the destination, then.
    if (*temp != INVALID_HANDLE_VALUE || staging.empty() || GetLastError() != ERROR_PATH_NOT_FOUND)
      return path;
    run.staging.Forget(folder);
  }
}

// One copy of one file through its temporary file. The temporary file is
// not flushed to disk before the rename: the rename alone already keeps a
// killed process from leaving a cut destination, and a flush per file made
// a copy of many small files half as fast again. A power cut can still
// leave a renamed file empty; the next run of setup copies it again.
DWORD CopyThroughTemp(const FileToCopy& entry, CopyRun& run, uint64_t* counted) {
  HANDLE source = CreateFileA(entry.source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (source == INVALID_HANDLE_VALUE) return GetLastError();
  HANDLE temp = INVALID_HANDLE_VALUE;
  const std::string tempPath = CreateTemp(entry.destination, run, &temp);
  DWORD error = temp == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
  if (error == ERROR_SUCCESS) error = StreamFile(source, temp, entry.listedBytes, run, counted);
  if (error == ERROR_SUCCESS) {
    FILETIME created, accessed, written;
    if (!GetFileTime(source, &created, &accessed, &written) ||
        !SetFileTime(temp, &created, &accessed, &written)) {
      error = GetLastError();
    }
  }
  if (error == ERROR_SUCCESS) error = PutInPlace(&temp, tempPath, entry.destination);
  if (temp != INVALID_HANDLE_VALUE) CloseHandle(temp);
  CloseHandle(source);
  if (error != ERROR_SUCCESS && !tempPath.empty()) DeleteFileA(tempPath.c_str());
  return error;
}

// What the copy made, for the program's own record of the installation (an
// uninstaller's list): every destination copied in this session, in order, in
// the list STF_COPIED_FILES, and their bytes in the symbol STF_COPIED_BYTES.
// A file skipped or failed is not named. The folders the copy made, outermost
// first, are in the list STF_CREATED_FOLDERS.
void NoteCopied(const std::string& destination, uint64_t bytes) {
  FAddListItem(kCopiedFilesList, destination.c_str());
  char text[32] = "";
  CbGetSymbolValue(kCopiedBytesSymbol, text, sizeof text);
  const uint64_t total = std::strtoull(text, nullptr, 10) + bytes;
  MsSetupSetSymbol(kCopiedBytesSymbol, std::to_string(total).c_str());
}

// This file's message boxes keep their texts byte for byte: tools and people match on them.
// Retry, Skip (the box's Ignore) or Abort for a file that failed; an
// unattended run has nobody to ask and aborts.
int AskAboutFailure(const FileToCopy& entry, DWORD error, CopyRun& run) {
  if (MsSetupIsUnattended()) return IDABORT;
  run.gauge.Refresh();
  const std::string text = "Setup cannot copy the file\n\n" + entry.source + "\n\nto\n\n" +
                           entry.destination + "\n\n" + SystemErrorText(error) +
                           ".\n\nChoose Retry to try again, Ignore to skip this file, "
                           "or Abort to stop copying.";
  return MessageBoxA(run.gauge.Owner(), text.c_str(), "File Copy Error",
                     MB_ABORTRETRYIGNORE | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
}

FileOutcome CopyOneEntry(const FileToCopy& entry, CopyRun& run) {
  const std::string folder = mssetup::FolderOf(entry.destination);
  const std::string name = mssetup::NameOf(entry.destination);
  const std::string what = entry.source + " -> " + entry.destination;
  for (;;) {
    uint64_t counted = 0;
    run.gauge.BeginFile(entry.destination);
    DWORD error = entry.readable ? PrepareFolder(folder, run) : ERROR_FILENAME_EXCED_RANGE;
    if (error == ERROR_SUCCESS) {
      RemoveStaleTemps(folder, name, run);
      error = CopyThroughTemp(entry, run, &counted);
    }
    if (error == ERROR_SUCCESS) {
      TranscriptLine("file copied " + what);
      NoteCopied(entry.destination, counted);
      return FileOutcome::kCopied;
    }
    run.gauge.Rewind(counted);
    if (run.gauge.Cancelled()) return FileOutcome::kQuit;
    TranscriptLine("file failed " + what + ": " + SystemErrorText(error));
    const int choice = AskAboutFailure(entry, error, run);
    if (choice == IDRETRY) continue;
    if (choice == IDIGNORE) {
      TranscriptLine("file skipped " + what);
      return FileOutcome::kSkipped;
    }
    const std::string reason = "The file " + entry.source + " cannot be copied to " +
                               entry.destination + ": " + SystemErrorText(error) + ".";
    MsSetupSetFailureReason(reason.c_str());
    return FileOutcome::kAborted;
  }
}

INT CopyAll(const std::vector<FileToCopy>& entries, CopyRun& run) {
  if (Settings().sizeCheckMode != 0 && !EnoughSpace(entries, run)) return kGrcNoSpace;
  for (const FileToCopy& entry : entries) {
    if (run.gauge.Cancelled()) return kGrcUserQuit;
    switch (CopyOneEntry(entry, run)) {
      case FileOutcome::kCopied:
      case FileOutcome::kSkipped:
        if (entry.readable) run.staging.FileDone(mssetup::FolderOf(entry.destination));
        break;
      case FileOutcome::kAborted:
        return kGrcFileFailed;
      case FileOutcome::kQuit:
        return kGrcUserQuit;
    }
  }
  return run.gauge.Cancelled() ? kGrcUserQuit : kGrcCopied;
}

// The copy buffer goes back however the copy ends.
struct BufferRelease {
  void operator()(char* buffer) const { VirtualFree(buffer, 0, MEM_RELEASE); }
};

INT CopyFilesInCopyList() {
  std::vector<FileToCopy> entries = ReadCopyList();
  CopyRun run;
  for (const FileToCopy& entry : entries) {
    if (entry.readable) run.staging.Count(mssetup::FolderOf(entry.destination));
  }
  const uint64_t total = ListSourceSizes(entries);
  const std::unique_ptr<char, BufferRelease> buffer(static_cast<char*>(
      VirtualAlloc(nullptr, kBufferBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)));
  if (buffer == nullptr) {
    MsSetupSetFailureReason("There is not enough memory to copy the files.");
    return kGrcNoMemory;
  }
  run.buffer = buffer.get();
  run.gauge.Open(total);
  const INT result = CopyAll(entries, run);
  run.gauge.Close();
  if (result == kGrcUserQuit) MsSetupSetFailureReason("The copy of the files was cancelled.");
  return result;
}

}  // namespace
}  // namespace mssetup

// ---------------------------------------------------------------------------
// GrcCopyFilesInCopyList: copies the copy list with the gauge up. instance is
// the frame's (the gauge's class belongs to this DLL). Returns 0 when every
// file was copied or skipped by the user's choice; 48 when the user cancelled;
// 1 when a file failed and the copy was aborted (always so when unattended);
// 2 when the free-space check found a drive too small; 3 when memory ran out
// (for the copy buffer or for the engine's own lists).
INT WINAPI GrcCopyFilesInCopyList(HINSTANCE instance) {
  (void)instance;
  const INT result = mssetup::NoThrow(mssetup::kGrcNoMemory, mssetup::CopyFilesInCopyList);
  mssetup::NoThrow([result] { mssetup::TranscriptLine("copy result " + std::to_string(result)); });
  return result;
}
