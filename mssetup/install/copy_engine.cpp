// The copy engine: CopyFilesInCopyList copies every file of the copy list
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
#include "mssetup/install/copy_engine.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "mssetup/install/copy_system.h"
#include "mssetup/install/install_rules.h"
#include "toolkit/toolkit_api.h"

namespace mssetup {
namespace {

const size_t kBufferBytes = size_t{1} << 20;
const uint64_t kSizeUnknown = UINT64_MAX;

struct FileToCopy {
  std::string source;
  std::string destination;
  std::string sourceFolder;  // the paths' pieces, split once
  std::string folder;        // of the destination
  std::string name;
  bool readable;                        // false: the entry did not fit our buffers
  uint64_t listedBytes = kSizeUnknown;  // the source's size when the copy began
};

enum class FileOutcome { kCopied, kSkipped, kAborted, kQuit };

// A destination folder with this many files of the list or more gets a
// staging folder. Making a file in a folder looks through all the folder's
// names for one that differs only in case (Wine reads the whole folder), so
// the temporary file and the rename each cost a pass over a growing folder;
// with the temporary file in a folder of its own, only the rename does.
// Making and removing the staging folder cost about as much as one such file.
const size_t kStageFrom = 4;

std::string WithoutSeparator(const std::string& path) { return path.substr(0, path.size() - 1); }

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
  void Count(const std::string& folder) { ++folders_[SysUpperCase(folder)].filesLeft; }

  // Makes folder's staging folder when it receives enough files; without one
  // (too few files, or it could not be made) the temporary files sit beside.
  void Make(const std::string& folder) {
    Folder& staging = folders_[SysUpperCase(folder)];
    if (staging.filesLeft < kStageFrom) return;
    const std::string path = StagingFolderFor(folder, SysProcessId());
    SysError error = kSysOk;
    if (SysCreateFolder(WithoutSeparator(path), &error)) staging.path = path;
  }

  // Where folder's temporary files are made: its staging folder, or "".
  std::string PathFor(const std::string& folder) const {
    const auto found = folders_.find(SysUpperCase(folder));
    return found == folders_.end() ? std::string() : found->second.path;
  }

  // Whether name in folder is this copy's staging folder there (made when the
  // folder came in another case): a process id of a killed run comes again
  // in a later one, so any other of that name is stale.
  bool IsOwn(const std::string& folder, const std::string& name) const {
    const std::string path = PathFor(folder);
    return !path.empty() && SysUpperCase(folder + name + "\\") == SysUpperCase(path);
  }

  // The staging folder has gone (something else removed it): the folder's
  // temporary files sit beside their destinations from now on.
  void Forget(const std::string& folder) { folders_[SysUpperCase(folder)].path.clear(); }

  // A file of folder is done (copied or skipped); after its last, the
  // staging folder goes.
  void FileDone(const std::string& folder) {
    Folder& staging = folders_[SysUpperCase(folder)];
    if (staging.filesLeft > 0 && --staging.filesLeft == 0) Remove(staging);
  }

 private:
  struct Folder {
    std::string path;  // the staging folder with its trailing backslash; "" when none
    size_t filesLeft = 0;
  };

  // Empty by then: each temporary file is renamed or deleted before the next.
  static void Remove(Folder& staging) {
    if (staging.path.empty()) return;
    SysRemoveFolder(WithoutSeparator(staging.path));
    staging.path.clear();
  }

  std::map<std::string, Folder> folders_;
};

// The frame's windows take no input while the copy runs, as under a modal
// dialog; they get it back when the copy ends, however it ends (a window
// that has gone meanwhile is left alone).
class FrameWindowsLock {
 public:
  FrameWindowsLock() : disabled_(SysFrameWindowsEnabled()) {
    for (SysWindow window : disabled_) SysEnableWindow(window, false);
  }
  FrameWindowsLock(const FrameWindowsLock&) = delete;
  FrameWindowsLock& operator=(const FrameWindowsLock&) = delete;
  ~FrameWindowsLock() {
    for (SysWindow window : disabled_) {
      if (SysIsWindow(window)) SysEnableWindow(window, true);
    }
  }

 private:
  std::vector<SysWindow> disabled_;
};

// The gauge, up for the whole copy however it ends.
class GaugeShown {
 public:
  explicit GaugeShown(uint64_t totalBytes) { SysGaugeOpen(totalBytes); }
  GaugeShown(const GaugeShown&) = delete;
  GaugeShown& operator=(const GaugeShown&) = delete;
  ~GaugeShown() { SysGaugeClose(); }
};

struct CopyRun {
  char* buffer = nullptr;
  std::set<std::string> readyFolders;                         // exist, leftovers removed
  std::map<std::string, std::vector<std::string>> leftovers;  // folder -> "~*" files found
  StagingFolders staging;
};

// A source folder with fewer files on the list than this has them queried
// one by one: listing a large folder for a few of its files costs more than
// it saves.
const size_t kListFolderFrom = 8;

uint64_t FileSize(const std::string& path) {
  uint64_t bytes = 0;
  return SysFileSize(path, &bytes) ? bytes : 0;
}

// The sizes of the files in folder, by upper-cased name, from one listing.
std::map<std::string, uint64_t> FolderSizes(const std::string& folder) {
  std::map<std::string, uint64_t> sizes;
  for (const SysFolderEntry& entry : SysListFolder(folder + "*")) {
    if (!entry.folder) sizes[SysUpperCase(entry.name)] = entry.bytes;
  }
  return sizes;
}

// Notes each source's size and returns the bytes of all, for the gauge: one
// listing per source folder with many files on the list rather than one
// query per file, which counts with many small files.
uint64_t ListSourceSizes(std::vector<FileToCopy>& entries) {
  std::map<std::string, size_t> filesPerFolder;
  for (const FileToCopy& entry : entries) {
    if (entry.readable) ++filesPerFolder[entry.sourceFolder];
  }
  std::map<std::string, std::map<std::string, uint64_t>> listings;
  uint64_t total = 0;
  for (FileToCopy& entry : entries) {
    if (!entry.readable) continue;
    const std::string& folder = entry.sourceFolder;
    if (filesPerFolder[folder] < kListFolderFrom) {
      uint64_t bytes = 0;
      if (SysFileSize(entry.source, &bytes)) entry.listedBytes = bytes;
    } else {
      auto [listing, fresh] = listings.try_emplace(folder);
      if (fresh) listing->second = FolderSizes(folder);
      const auto file =
          listing->second.find(SysUpperCase(entry.source.substr(folder.size())));
      if (file != listing->second.end()) entry.listedBytes = file->second;
    }
    if (entry.listedBytes != kSizeUnknown) total += entry.listedBytes;
  }
  return total;
}

std::vector<FileToCopy> ReadCopyList() {
  std::vector<FileToCopy> entries;
  const unsigned count = SysCopyListCount();
  entries.reserve(count);
  for (unsigned index = 0; index < count; ++index) {
    FileToCopy entry;
    entry.readable = SysCopyListEntry(index, &entry.source, &entry.destination);
    if (entry.readable) {
      entry.sourceFolder = FolderOf(entry.source);
      entry.folder = FolderOf(entry.destination);
      entry.name = entry.destination.substr(entry.folder.size());
    } else {
      entry.source.clear();
      entry.destination.clear();
    }
    entries.push_back(entry);
  }
  return entries;
}

// Free-space check: each destination drive against what the copy needs there
// (RequiredSpace). Retry looks again; in an unattended run a short drive
// fails at once.
bool EnoughSpace(const std::vector<FileToCopy>& entries) {
  std::vector<CopySpace> files;
  for (const FileToCopy& entry : entries) {
    if (entry.readable)
      files.push_back({entry.destination, FileSize(entry.source), FileSize(entry.destination)});
  }
  for (const DriveSpace& drive : RequiredSpace(files)) {
    const std::string& root = drive.root;
    const uint64_t required = drive.requiredBytes;
    for (;;) {
      uint64_t freeBytes = 0;
      std::optional<uint64_t> known;
      if (SysFreeSpace(root, &freeBytes)) known = freeBytes;
      if (!IsShortOfSpace(required, known)) break;
      const uint64_t available = known.value_or(0);  // set: a drive that cannot tell is never short
      SysTranscript("space short " + root + " needs " + std::to_string(required) + " has " +
                    std::to_string(available));
      const std::string reason = NoSpaceReason(root, required, available);
      if (SysIsUnattended()) {
        SysSetFailureReason(reason);
        return false;
      }
      // The box's texts are kept byte for byte: tools and people match on them.
      const std::string text = "There is not enough free space on " + root +
                               " to copy the files.\n\n" + "Needed: " + ByteText(required) +
                               "\nAvailable: " + ByteText(available) +
                               "\n\nFree some space and choose Retry, or choose Cancel to stop.";
      if (SysAskAboutSpace(text, "Not Enough Space") != SysAnswer::kRetry) {
        SysSetFailureReason(reason);
        return false;
      }
    }
  }
  return true;
}

// Removes temporary files that an earlier, killed run left for this file
// (each is tried once: one that stays, a link, stays for good).
void RemoveStaleTemps(const std::string& folder, const std::string& name, CopyRun& run) {
  auto found = run.leftovers.find(folder);
  if (found == run.leftovers.end()) return;
  std::vector<std::string>& candidates = found->second;
  for (auto candidate = candidates.begin(); candidate != candidates.end();) {
    if (!IsStaleTempName(*candidate, name)) {
      ++candidate;
      continue;
    }
    SysDeleteLeftover(folder, *candidate, false);
    candidate = candidates.erase(candidate);
  }
}

// Removes a staging folder that an earlier, killed run left: the temporary
// files in it, then the folder (which stays when anything else is in it).
// Each is named from folder, so that one deleted through a staging folder
// that is (or has meanwhile become) a link is refused.
void RemoveStaleStaging(const std::string& folder, const std::string& name) {
  for (const SysFolderEntry& entry : SysListFolder(folder + name + "\\*")) {
    if (!entry.folder) SysDeleteLeftover(folder, name + "\\" + entry.name, false);
  }
  SysDeleteLeftover(folder, name, true);
}

// Appends value to list; a list that takes no more stops the copy, since the
// record of what was installed is written from it.
bool Note(const char* list, const std::string& value) {
  if (SysAddListItem(list, value)) return true;
  SysTranscript(std::string("list full ") + list + ": " + value);
  SysSetFailureReason("The list " + std::string(list) + " cannot take " + value +
                      ", so the record of the installation would be incomplete.");
  return false;
}

// Makes every missing folder of the destination, outermost first, notes the
// files in it that could be leftovers of a killed run and removes the
// staging folders such runs left (one listing per folder, so many files in
// one folder stay fast), then makes this copy's staging folder there.
// *noted is false when a folder made could not be noted.
SysError PrepareFolder(const std::string& folder, CopyRun& run, bool* noted) {
  if (folder.empty() || run.readyFolders.count(folder) != 0) return kSysOk;
  for (const std::string& path : FolderChain(folder)) {
    const unsigned long attributes = SysAttributes(path);
    if (attributes != kSysNoAttributes && (attributes & kSysFolder)) continue;
    SysError error = kSysOk;
    if (SysCreateFolder(path, &error)) {
      SysTranscript("folder created " + path);
      if (!Note(kCreatedFoldersList, path)) {
        *noted = false;
        return kSysOk;
      }
    } else {
      const unsigned long now = SysAttributes(path);
      if (now == kSysNoAttributes || !(now & kSysFolder)) return error;
    }
  }
  std::vector<std::string>& names = run.leftovers[folder];
  for (const SysFolderEntry& entry : SysListFolder(folder + "~*")) {
    if (!entry.folder) {
      names.push_back(entry.name);
    } else if (!entry.link && IsStagingFolderName(entry.name) &&
               !run.staging.IsOwn(folder, entry.name)) {
      RemoveStaleStaging(folder, entry.name);
    }
  }
  run.staging.Make(folder);
  run.readyFolders.insert(folder);
  return kSysOk;
}

// Streams source into temp; counts the bytes on the gauge in *counted. A
// read shorter than asked that reaches the listed size is the file's end, so
// the read that would return nothing is spared; a file whose size changed
// since the listing is read until a read returns nothing.
SysError StreamFile(SysFile source, SysFile temp, uint64_t listedBytes, CopyRun& run,
                    uint64_t* counted) {
  for (;;) {
    size_t got = 0;
    SysError error = SysRead(source, run.buffer, kBufferBytes, &got);
    if (error != kSysOk) return error;
    if (got == 0) return kSysOk;
    error = SysWrite(temp, run.buffer, got);
    if (error != kSysOk) return error;
    *counted += got;
    if (!SysGaugeAdvance(got)) return kSysCancelled;
    if (got < kBufferBytes && *counted == listedBytes) return kSysOk;
  }
}

// Puts the finished temporary file in the place of destination in one step
// and closes it (*temp is then nullptr). A read-only destination loses that
// attribute first; it gets it back when the rename still fails.
SysError PutInPlace(SysFile* temp, const std::string& tempPath, const std::string& destination) {
  const bool byHandle = SysRenamesOpenFiles();
  if (!byHandle) {
    SysClose(*temp);
    *temp = nullptr;
  }
  auto rename = [&]() {
    return byHandle ? SysRenameOpenFile(*temp, destination) : SysMoveFile(tempPath, destination);
  };
  SysError error = rename();
  const unsigned long attributes = error == kSysAccessDenied ? SysAttributes(destination) : 0;
  if (attributes != kSysNoAttributes && (attributes & kSysReadOnly) && !(attributes & kSysFolder) &&
      SysSetAttributes(destination, attributes & ~kSysReadOnly)) {
    error = rename();
    if (error != kSysOk) SysSetAttributes(destination, attributes);
  }
  if (*temp != nullptr) {
    const SysError closed = SysClose(*temp);
    if (error == kSysOk) error = closed;
  }
  *temp = nullptr;
  return error;
}

// Makes the temporary file for entry's destination, in its folder's staging folder
// when there is one, in *temp; returns its path, "" (with *error set) when
// it cannot be made there.
std::string CreateTemp(const FileToCopy& entry, CopyRun& run, SysFile* temp, SysError* error) {
  for (;;) {
    const std::string staging = run.staging.PathFor(entry.folder);
    std::string path = TempPathFor(entry.destination, staging, SysProcessId(), kSysMaxPath - 1);
    if (path.empty()) {
      *temp = nullptr;
      *error = kSysNameTooLong;
      return path;
    }
    *error = SysCreateTemp(path, temp);
    // A staging folder that something else removed: beside the destination, then.
    if (*error == kSysOk || staging.empty() || *error != kSysPathNotFound) return path;
    run.staging.Forget(entry.folder);
  }
}

// One copy of one file through its temporary file. The temporary file is
// not flushed to disk before the rename: the rename alone already keeps a
// killed process from leaving a cut destination, and a flush per file made
// a copy of many small files half as fast again. A power cut can still
// leave a renamed file empty; the next run of setup copies it again.
SysError CopyThroughTemp(const FileToCopy& entry, CopyRun& run, uint64_t* counted) {
  SysFile source = nullptr;
  SysError error = SysOpenSource(entry.source, &source);
  if (error != kSysOk) return error;
  SysFile temp = nullptr;
  const std::string tempPath = CreateTemp(entry, run, &temp, &error);
  // Only a temporary file made here is deleted: a name that was taken (by a
  // link, say) is none of ours.
  const bool made = error == kSysOk;
  if (error == kSysOk) error = StreamFile(source, temp, entry.listedBytes, run, counted);
  if (error == kSysOk) error = SysCopyTimes(source, temp);
  if (error == kSysOk) error = PutInPlace(&temp, tempPath, entry.destination);
  if (temp != nullptr) SysClose(temp);
  SysClose(source);
  if (error != kSysOk && made) SysDeleteFile(tempPath);
  return error;
}

// What the copy made, for the program's own record of the installation (an
// uninstaller's list): every destination copied in this session, in order, in
// the list STF_COPIED_FILES, and their bytes in the symbol STF_COPIED_BYTES.
// A file skipped or failed is not named. The folders the copy made, outermost
// first, are in the list STF_CREATED_FOLDERS. False when the file could not
// be noted.
bool NoteCopied(const std::string& destination, uint64_t bytes) {
  if (!Note(kCopiedFilesList, destination)) return false;
  const uint64_t total =
      std::strtoull(SysSymbol(kCopiedBytesSymbol).c_str(), nullptr, 10) + bytes;
  SysSetSymbol(kCopiedBytesSymbol, std::to_string(total));
  return true;
}

// This file's message boxes keep their texts byte for byte: tools and people match on them.
// Retry, Skip (the box's Ignore) or Abort for a file that failed; an
// unattended run has nobody to ask and aborts.
SysAnswer AskAboutFailure(const FileToCopy& entry, SysError error) {
  if (SysIsUnattended()) return SysAnswer::kAbort;
  SysGaugeRefresh();
  const std::string text = "Setup cannot copy the file\n\n" + entry.source + "\n\nto\n\n" +
                           entry.destination + "\n\n" + SysErrorText(error) +
                           ".\n\nChoose Retry to try again, Ignore to skip this file, "
                           "or Abort to stop copying.";
  return SysAskAboutFile(text, "File Copy Error");
}

FileOutcome CopyOneEntry(const FileToCopy& entry, CopyRun& run) {
  const std::string& folder = entry.folder;
  const std::string what = entry.source + " -> " + entry.destination;
  for (;;) {
    uint64_t counted = 0;
    bool noted = true;
    SysGaugeBeginFile(entry.destination);
    SysError error = entry.readable ? PrepareFolder(folder, run, &noted) : kSysNameTooLong;
    if (!noted) return FileOutcome::kAborted;
    if (error == kSysOk) {
      RemoveStaleTemps(folder, entry.name, run);
      error = CopyThroughTemp(entry, run, &counted);
    }
    if (error == kSysOk) {
      SysTranscript("file copied " + what);
      return NoteCopied(entry.destination, counted) ? FileOutcome::kCopied : FileOutcome::kAborted;
    }
    SysGaugeRewind(counted);
    if (SysGaugeCancelled()) return FileOutcome::kQuit;
    SysTranscript("file failed " + what + ": " + SysErrorText(error));
    const SysAnswer choice = AskAboutFailure(entry, error);
    if (choice == SysAnswer::kRetry) continue;
    if (choice == SysAnswer::kIgnore) {
      SysTranscript("file skipped " + what);
      return FileOutcome::kSkipped;
    }
    SysSetFailureReason("The file " + entry.source + " cannot be copied to " + entry.destination +
                        ": " + SysErrorText(error) + ".");
    return FileOutcome::kAborted;
  }
}

int CopyAll(const std::vector<FileToCopy>& entries, CopyRun& run) {
  if (SysSizeCheckOn() && !EnoughSpace(entries)) return kGrcNoSpace;
  for (const FileToCopy& entry : entries) {
    if (SysGaugeCancelled()) return kGrcUserQuit;
    switch (CopyOneEntry(entry, run)) {
      case FileOutcome::kCopied:
      case FileOutcome::kSkipped:
        if (entry.readable) run.staging.FileDone(entry.folder);
        break;
      case FileOutcome::kAborted:
        return kGrcFileFailed;
      case FileOutcome::kQuit:
        return kGrcUserQuit;
    }
  }
  return SysGaugeCancelled() ? kGrcUserQuit : kGrcCopied;
}

// The gauge is up and the frame's windows take no input for the whole copy.
// The windows get their input back before the gauge goes, so that the frame
// takes the focus again.
int CopyWithGaugeUp(const std::vector<FileToCopy>& entries, CopyRun& run, uint64_t total) {
  const GaugeShown gauge(total);
  const FrameWindowsLock lock;
  return CopyAll(entries, run);
}

// The copy buffer goes back however the copy ends.
struct BufferRelease {
  void operator()(char* buffer) const { SysFreeBuffer(buffer); }
};

}  // namespace

int CopyFilesInCopyList() {
  std::vector<FileToCopy> entries = ReadCopyList();
  CopyRun run;
  for (const FileToCopy& entry : entries) {
    if (entry.readable) run.staging.Count(entry.folder);
  }
  const uint64_t total = ListSourceSizes(entries);
  const std::unique_ptr<char, BufferRelease> buffer(SysAllocateBuffer(kBufferBytes));
  if (buffer == nullptr) {
    SysSetFailureReason("There is not enough memory to copy the files.");
    return kGrcNoMemory;
  }
  run.buffer = buffer.get();
  const int result = CopyWithGaugeUp(entries, run, total);
  if (result == kGrcUserQuit) SysSetFailureReason("The copy of the files was cancelled.");
  return result;
}

}  // namespace mssetup
