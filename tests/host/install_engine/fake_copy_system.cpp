#include "tests/host/install_engine/fake_copy_system.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "mssetup/core/symbol_table.h"

using mssetup::SysError;
using mssetup::SysFile;
using mssetup::SysFolderEntry;
using mssetup::SysWindow;

namespace {

const SysError kFileNotFound = 2;
const SysError kAlreadyExists = 183;
const SysError kFolderNotEmpty = 145;
const SysError kFileExists = 80;
const SysError kNotPlainEntry = 681;

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
  return text;
}

// A path's key: upper-cased, '/' as '\', no trailing separator.
std::string Key(const std::string& path) {
  std::string key = Upper(path);
  std::replace(key.begin(), key.end(), '/', '\\');
  while (!key.empty() && key.back() == '\\') key.pop_back();
  return key;
}

std::string ParentKey(const std::string& key) {
  const size_t separator = key.rfind('\\');
  return separator == std::string::npos ? std::string() : key.substr(0, separator);
}

bool IsDrive(const std::string& key) { return key.size() == 2 && key[1] == ':'; }

// The key with every link on the way followed.
std::string Resolve(const std::string& path) {
  std::string key = Key(path);
  if (!CopySystem().hasLinks) return key;
  for (int hops = 0; hops < 16; ++hops) {
    std::string resolved;
    bool followed = false;
    size_t start = 0;
    while (start <= key.size()) {
      size_t end = key.find('\\', start);
      if (end == std::string::npos) end = key.size();
      if (start == 0) {
        resolved = key.substr(0, end);
      } else {
        resolved += '\\';
        resolved.append(key, start, end - start);
      }
      const auto found = CopySystem().disk.find(resolved);
      if (found != CopySystem().disk.end() && !found->second.linkTarget.empty()) {
        resolved = Key(found->second.linkTarget);
        followed = true;
      }
      start = end + 1;
    }
    key = resolved;
    if (!followed) break;
  }
  return key;
}

FakeEntry* Find(const std::string& key) {
  const auto found = CopySystem().disk.find(key);
  return found == CopySystem().disk.end() ? nullptr : &found->second;
}

bool IsFolderKey(const std::string& key) {
  const FakeEntry* entry = Find(key);
  return IsDrive(key) || (entry != nullptr && entry->folder);
}

void Log(const std::string& call) { CopySystem().calls.push_back(call); }

// The next scripted error of operation on path, kSysOk when none is left.
SysError Scripted(const std::string& operation, const std::string& path) {
  auto found = CopySystem().failures.find(operation + " " + path);
  if (found == CopySystem().failures.end() || found->second.empty()) return mssetup::kSysOk;
  const SysError error = found->second.front();
  found->second.pop_front();
  return error;
}

std::string WindowName(SysWindow window) {
  return "w" + std::to_string(reinterpret_cast<uintptr_t>(window));
}

struct OpenFile {
  std::string key;
  size_t position = 0;
};
std::map<SysFile, OpenFile>& Handles() {
  static std::map<SysFile, OpenFile> handles;
  return handles;
}
uintptr_t& NextHandle() {
  static uintptr_t next = 0x1000;
  return next;
}

SysFile OpenHandle(const std::string& key) {
  SysFile file = reinterpret_cast<SysFile>(NextHandle()++);
  Handles()[file] = {key, 0};
  CopySystem().openFiles[file] = key;
  return file;
}

SysError Move(const std::string& fromKey, const std::string& destination, SysFile file) {
  const std::string to = Resolve(destination);
  const FakeEntry* there = Find(to);
  if (there != nullptr && (there->folder || (there->attributes & mssetup::kSysReadOnly))) {
    return mssetup::kSysAccessDenied;
  }
  if (!IsFolderKey(ParentKey(to))) return mssetup::kSysPathNotFound;
  FakeEntry moved = CopySystem().disk.at(fromKey);
  moved.name = destination;
  CopySystem().disk.erase(fromKey);
  CopySystem().disk[to] = moved;
  if (file != nullptr) {
    Handles()[file].key = to;
    CopySystem().openFiles[file] = to;
  }
  return mssetup::kSysOk;
}

}  // namespace

FakeCopySystem& CopySystem() {
  static FakeCopySystem system;
  return system;
}

void ResetCopySystem() {
  CopySystem() = FakeCopySystem();
  Handles().clear();
  mssetup::ClearSymbols();
}

void AddFolder(const std::string& path) {
  const std::string key = Key(path);
  if (key.empty() || IsDrive(key) || Find(key) != nullptr) return;
  AddFolder(path.substr(0, ParentKey(key).size()));
  FakeEntry entry;
  entry.name = path.substr(0, key.size());
  entry.folder = true;
  CopySystem().disk[key] = entry;
}

void AddFile(const std::string& path, const std::string& content, unsigned long attributes) {
  const std::string key = Key(path);
  AddFolder(path.substr(0, ParentKey(key).size()));
  FakeEntry entry;
  entry.name = path;
  entry.content = content;
  entry.attributes = attributes;
  CopySystem().disk[key] = entry;
}

void AddLink(const std::string& path, const std::string& target) {
  const std::string key = Key(path);
  AddFolder(path.substr(0, ParentKey(key).size()));
  FakeEntry entry;
  entry.name = path;
  entry.linkTarget = target;
  CopySystem().disk[key] = entry;
  CopySystem().hasLinks = true;
}

bool Exists(const std::string& path) { return Find(Key(path)) != nullptr; }

std::string Content(const std::string& path) {
  const FakeEntry* entry = Find(Resolve(path));
  return entry == nullptr || entry->folder ? std::string() : entry->content;
}

std::vector<std::string> NamesIn(const std::string& folder) {
  const std::string key = Key(folder);
  std::vector<std::string> names;
  for (const auto& [entryKey, entry] : CopySystem().disk) {
    if (ParentKey(entryKey) == key) names.push_back(entry.name.substr(key.size() + 1));
  }
  return names;
}

std::vector<std::string> CallsOf(const std::string& prefix) {
  std::vector<std::string> found;
  std::copy_if(CopySystem().calls.begin(), CopySystem().calls.end(), std::back_inserter(found),
               [&](const std::string& call) { return call.compare(0, prefix.size(), prefix) == 0; });
  return found;
}

namespace mssetup {

unsigned SysCopyListCount() { return static_cast<unsigned>(CopySystem().copyList.size()); }

bool SysCopyListEntry(unsigned index, std::string* source, std::string* destination) {
  if (CopySystem().unreadableEntries.count(index) != 0) return false;
  *source = CopySystem().copyList.at(index).first;
  *destination = CopySystem().copyList.at(index).second;
  return true;
}

bool SysIsUnattended() { return CopySystem().unattended; }
bool SysSizeCheckOn() { return CopySystem().sizeCheck; }
void SysTranscript(const std::string& line) { CopySystem().transcript.push_back(line); }
void SysSetFailureReason(const std::string& sentence) { CopySystem().failureReason = sentence; }
bool SysAddListItem(const char* list, const std::string& value) {
  return AddListItem(list, value.c_str());
}
std::string SysSymbol(const char* name) { return SymbolValue(name); }
void SysSetSymbol(const char* name, const std::string& value) {
  SetSymbolValue(name, value.c_str());
}
unsigned long SysProcessId() { return CopySystem().processId; }
std::string SysErrorText(SysError error) { return "error " + std::to_string(error); }
std::string SysUpperCase(const std::string& text) { return Upper(text); }

std::vector<SysFolderEntry> SysListFolder(const std::string& pattern) {
  const size_t separator = pattern.rfind('\\');
  const std::string folder = Resolve(pattern.substr(0, separator));
  const std::string prefix = Upper(pattern.substr(separator + 1, pattern.size() - separator - 2));
  std::vector<SysFolderEntry> entries;
  for (const auto& [key, entry] : CopySystem().disk) {
    if (ParentKey(key) != folder) continue;
    const std::string name = entry.name.substr(entry.name.rfind('\\') + 1);
    if (Upper(name).compare(0, prefix.size(), prefix) != 0) continue;
    SysFolderEntry listed = {name, entry.folder, false, entry.content.size()};
    if (!entry.linkTarget.empty()) {
      const FakeEntry* target = Find(Resolve(entry.linkTarget));
      listed.folder = target != nullptr && target->folder;
      listed.link = listed.folder;  // a file link shows no reparse mark under Wine
      listed.bytes = target != nullptr ? target->content.size() : 0;
    }
    entries.push_back(listed);
  }
  return entries;
}

bool SysFileSize(const std::string& path, uint64_t* bytes) {
  const FakeEntry* entry = Find(Resolve(path));
  if (entry == nullptr || entry->folder) return false;
  *bytes = entry->content.size();
  return true;
}

unsigned long SysAttributes(const std::string& path) {
  const std::string key = Resolve(path);
  if (IsDrive(key)) return kSysFolder;
  const FakeEntry* entry = Find(key);
  if (entry == nullptr) return kSysNoAttributes;
  return entry->folder ? kSysFolder | entry->attributes : 0x20 | entry->attributes;
}

bool SysSetAttributes(const std::string& path, unsigned long attributes) {
  Log("SetAttributes " + path + " " + std::to_string(attributes & ~0x20ul));
  FakeEntry* entry = Find(Resolve(path));
  if (entry == nullptr) return false;
  entry->attributes = attributes & kSysReadOnly;
  return true;
}

bool SysCreateFolder(const std::string& path, SysError* error) {
  Log("CreateFolder " + path);
  *error = Scripted("CreateFolder", path);
  const std::string key = Resolve(path);
  if (*error == kSysOk && (Find(key) != nullptr || IsDrive(key))) *error = kAlreadyExists;
  if (*error == kSysOk && !IsFolderKey(ParentKey(key))) *error = kSysPathNotFound;
  if (*error != kSysOk) return false;
  FakeEntry entry;
  entry.name = path;
  entry.folder = true;
  CopySystem().disk[key] = entry;
  return true;
}

bool SysRemoveFolder(const std::string& path) {
  Log("RemoveFolder " + path);
  const std::string key = Resolve(path);
  if (!IsFolderKey(key) || IsDrive(key) || !NamesIn(key).empty()) return false;
  CopySystem().disk.erase(key);
  return true;
}

// As DeleteFile does under Wine: a link's target goes.
bool SysDeleteFile(const std::string& path) {
  Log("DeleteFile " + path);
  const std::string key = Resolve(path);
  const FakeEntry* entry = Find(key);
  if (entry == nullptr || entry->folder) return false;
  CopySystem().disk.erase(key);
  return true;
}

// As DeletePlainEntry does: nothing through a link in name's components.
SysError SysDeleteLeftover(const std::string& folder, const std::string& name, bool isFolder) {
  const std::string path = folder + name;
  const std::string folderKey = Resolve(folder);
  std::string key = folderKey;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('\\', start);
    if (end == std::string::npos) end = name.size();
    key += "\\" + Upper(name.substr(start, end - start));
    const FakeEntry* step = Find(key);
    if (step == nullptr) {
      Log("DeleteLeftover " + path + " missing");
      return kFileNotFound;
    }
    if (!step->linkTarget.empty()) {
      Log("DeleteLeftover " + path + " kept, a link");
      return kNotPlainEntry;
    }
    start = end + 1;
  }
  const FakeEntry* entry = Find(key);
  if (entry->folder != isFolder) return kNotPlainEntry;
  if (entry->folder && !NamesIn(key).empty()) {
    Log("DeleteLeftover " + path + " kept, not empty");
    return kFolderNotEmpty;
  }
  Log("DeleteLeftover " + path);
  CopySystem().disk.erase(key);
  return kSysOk;
}

bool SysFreeSpace(const std::string& root, uint64_t* bytes) {
  Log("FreeSpace " + root);
  const auto found = CopySystem().freeBytes.find(Upper(root));
  if (found == CopySystem().freeBytes.end() || found->second.empty()) return false;
  *bytes = found->second.front();
  if (found->second.size() > 1) found->second.pop_front();
  return true;
}

SysError SysOpenSource(const std::string& path, SysFile* file) {
  const SysError error = Scripted("OpenSource", path);
  if (error != kSysOk) return error;
  const std::string key = Resolve(path);
  const FakeEntry* entry = Find(key);
  if (entry == nullptr || entry->folder) return kFileNotFound;
  *file = OpenHandle(key);
  return kSysOk;
}

SysError SysCreateTemp(const std::string& path, SysFile* file) {
  Log("CreateTemp " + path);
  FakeCopySystem& system = CopySystem();
  if (!system.vanishOnFirstTemp.empty()) {
    const std::string gone = Key(system.vanishOnFirstTemp);
    for (auto it = system.disk.begin(); it != system.disk.end();) {
      const bool inside = it->first == gone || it->first.compare(0, gone.size() + 1, gone + "\\") == 0;
      it = inside ? system.disk.erase(it) : std::next(it);
    }
    system.vanishOnFirstTemp.clear();
  }
  *file = nullptr;
  SysError error = Scripted("CreateTemp", path);
  const std::string key = Resolve(path);
  if (error == kSysOk && !IsFolderKey(ParentKey(key))) error = kSysPathNotFound;
  // Anything of that name, a link too, is never opened.
  if (error == kSysOk && (Find(Key(path)) != nullptr || Find(key) != nullptr)) error = kFileExists;
  if (error != kSysOk) return error;
  FakeEntry entry;
  entry.name = path;
  CopySystem().disk[key] = entry;
  *file = OpenHandle(key);
  return kSysOk;
}

SysError SysRead(SysFile file, char* buffer, size_t size, size_t* got) {
  OpenFile& open = Handles().at(file);
  const std::string& content = CopySystem().disk.at(open.key).content;
  *got = std::min(size, content.size() - open.position);
  std::memcpy(buffer, content.data() + open.position, *got);
  open.position += *got;
  return kSysOk;
}

SysError SysWrite(SysFile file, const char* buffer, size_t size) {
  FakeEntry& entry = CopySystem().disk.at(Handles().at(file).key);
  const SysError error = Scripted("Write", entry.name);
  if (error != kSysOk) return error;
  entry.content.append(buffer, size);
  return kSysOk;
}

SysError SysCopyTimes(SysFile from, SysFile to) {
  (void)from;
  (void)to;
  return kSysOk;
}

SysError SysClose(SysFile file) {
  Handles().erase(file);
  CopySystem().openFiles.erase(file);
  return kSysOk;
}

bool SysRenamesOpenFiles() { return CopySystem().renamesOpenFiles; }

SysError SysRenameOpenFile(SysFile file, const std::string& destination) {
  const std::string from = Handles().at(file).key;
  Log("Rename " + CopySystem().disk.at(from).name + " -> " + destination);
  const SysError error = Scripted("Rename", destination);
  return error != kSysOk ? error : Move(from, destination, file);
}

SysError SysMoveFile(const std::string& from, const std::string& destination) {
  Log("MoveFile " + from + " -> " + destination);
  const SysError error = Scripted("Rename", destination);
  if (error != kSysOk) return error;
  if (Find(Resolve(from)) == nullptr) return kFileNotFound;
  return Move(Resolve(from), destination, nullptr);
}

char* SysAllocateBuffer(size_t bytes) {
  return CopySystem().noMemory ? nullptr : new char[bytes];
}
void SysFreeBuffer(char* buffer) { delete[] buffer; }

void SysGaugeOpen(uint64_t totalBytes) {
  Log("GaugeOpen " + std::to_string(totalBytes));
  CopySystem().gaugeOpen = true;
}

void SysGaugeClose() {
  Log("GaugeClose");
  CopySystem().gaugeOpen = false;
}

void SysGaugeBeginFile(const std::string& destination) {
  (void)destination;
  FakeCopySystem& system = CopySystem();
  if (system.closeOnFirstFile != nullptr) {
    system.windows.erase(system.closeOnFirstFile);
    system.closeOnFirstFile = nullptr;
  }
}

bool SysGaugeAdvance(uint64_t bytes) {
  (void)bytes;
  if (++CopySystem().advances == CopySystem().cancelAtAdvance) CopySystem().cancelled = true;
  return !CopySystem().cancelled;
}

void SysGaugeRewind(uint64_t bytes) { (void)bytes; }
bool SysGaugeCancelled() { return CopySystem().cancelled; }
void SysGaugeRefresh() {}

namespace {

SysAnswer Ask(const std::string& text, const char* title) {
  Log(std::string("Ask ") + title);
  CopySystem().boxes.push_back(text);
  if (CopySystem().answers.empty()) return SysAnswer::kCancel;
  const SysAnswer answer = CopySystem().answers.front();
  CopySystem().answers.pop_front();
  return answer;
}

}  // namespace

SysAnswer SysAskAboutFile(const std::string& text, const char* title) { return Ask(text, title); }
SysAnswer SysAskAboutSpace(const std::string& text, const char* title) { return Ask(text, title); }

std::vector<SysWindow> SysFrameWindowsEnabled() {
  std::vector<SysWindow> enabled;
  for (const auto& [window, isEnabled] : CopySystem().windows) {
    if (isEnabled) enabled.push_back(window);
  }
  return enabled;
}

void SysEnableWindow(SysWindow window, bool enable) {
  Log("EnableWindow " + WindowName(window) + (enable ? " on" : " off"));
  const auto found = CopySystem().windows.find(window);
  if (found != CopySystem().windows.end()) found->second = enable;
}

bool SysIsWindow(SysWindow window) { return CopySystem().windows.count(window) != 0; }

}  // namespace mssetup
