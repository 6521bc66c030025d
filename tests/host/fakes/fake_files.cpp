#include "tests/host/fakes/fake_files.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

#include "platform/platform.h"
#include "uninstall/file_identity.h"
#include "uninstall/folder_protection.h"
#include "tests/host/fakes/call_log.h"
#include "tests/host/fakes/fake_error.h"

namespace {

std::map<std::string, std::string> files;  // upper-cased path -> bytes
std::set<std::string> folders;             // upper-cased paths CreateDirectoryA made
std::set<std::string> links;               // upper-cased paths that are links
std::string failing;                       // upper-cased path whose writes fail
bool protectFails = false;
FakeResetHook resetFiles([] {
  files.clear();
  folders.clear();
  links.clear();
  failing.clear();
  protectFails = false;
});

std::string Key(const std::string& path) {
  std::string key = path;
  for (char& letter : key)
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  return key;
}

}  // namespace

void FakeFilesFailWritesTo(const std::string& path) { failing = Key(path); }

void FakeFilesPut(const std::string& path, const std::string& bytes) { files[Key(path)] = bytes; }

bool FakeFilesExists(const std::string& path) { return files.count(Key(path)) != 0; }

std::string FakeFilesBytes(const std::string& path) {
  auto found = files.find(Key(path));
  return found == files.end() ? std::string() : found->second;
}

BOOL WINAPI CopyFileA(LPCSTR existingFileName, LPCSTR newFileName, BOOL failIfExists) {
  RecordCall("CopyFileA",
             {ArgText(existingFileName), ArgText(newFileName), ArgText(failIfExists)});
  auto source = files.find(Key(existingFileName));
  if (source == files.end()) {
    FakeSetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (failIfExists && FakeFilesExists(newFileName)) {
    FakeSetLastError(ERROR_FILE_EXISTS);
    return FALSE;
  }
  if (Key(newFileName) == failing) {
    // A full disk: Windows leaves what it had written under the new name.
    files[Key(newFileName)] = source->second.substr(0, source->second.size() / 2);
    FakeSetLastError(ERROR_DISK_FULL);
    return FALSE;
  }
  files[Key(newFileName)] = source->second;
  return TRUE;
}

BOOL WINAPI MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags) {
  RecordCall("MoveFileExA", {ArgText(existingFileName), ArgText(newFileName), ArgHex(flags)});
  auto source = files.find(Key(existingFileName));
  if (source == files.end()) {
    FakeSetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (Key(newFileName) == failing ||
      ((flags & MOVEFILE_REPLACE_EXISTING) == 0 && FakeFilesExists(newFileName))) {
    FakeSetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  const std::string bytes = source->second;
  files.erase(source);
  files[Key(newFileName)] = bytes;
  return TRUE;
}

BOOL WINAPI DeleteFileA(LPCSTR fileName) {
  RecordCall("DeleteFileA", {ArgText(fileName)});
  if (files.erase(Key(fileName)) == 0) {
    FakeSetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES attributes) {
  RecordCall("CreateDirectoryA", {ArgText(pathName), ArgPtr(attributes)});
  if (!folders.insert(Key(pathName)).second) {
    FakeSetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  return TRUE;
}

// Only an empty folder goes.
BOOL WINAPI RemoveDirectoryA(LPCSTR pathName) {
  RecordCall("RemoveDirectoryA", {ArgText(pathName)});
  const std::string key = Key(pathName);
  const auto inside = files.lower_bound(key + "\\");
  if (folders.count(key) == 0 ||
      (inside != files.end() && inside->first.compare(0, key.size() + 1, key + "\\") == 0)) {
    FakeSetLastError(ERROR_DIR_NOT_EMPTY);
    return FALSE;
  }
  folders.erase(key);
  return TRUE;
}

bool FakeFilesFolderExists(const std::string& path) { return folders.count(Key(path)) != 0; }

void FakeFilesPutFolder(const std::string& path) { folders.insert(Key(path)); }

void FakeFilesPutLink(const std::string& path, const std::string& bytes, bool folder) {
  links.insert(Key(path));
  if (folder) {
    folders.insert(Key(path));
  } else {
    files[Key(path)] = bytes;
  }
}

namespace {

// A folder made, or one that holds a file or a folder.
bool FolderIsThere(const std::string& path) {
  const std::string key = Key(path);
  if (folders.count(key) != 0) return true;
  const std::string below = key + "\\";
  const auto holds = [&below](const std::string& entry) { return entry.rfind(below, 0) == 0; };
  return std::any_of(files.begin(), files.end(),
                     [&](const auto& file) { return holds(file.first); }) ||
         std::any_of(folders.begin(), folders.end(), holds);
}

}  // namespace

DWORD WINAPI GetFileAttributesA(LPCSTR fileName) {
  RecordCall("GetFileAttributesA", {ArgText(fileName)});
  if (FakeFilesExists(fileName)) return FILE_ATTRIBUTE_ARCHIVE;
  if (FolderIsThere(fileName)) return FILE_ATTRIBUTE_DIRECTORY;
  FakeSetLastError(ERROR_FILE_NOT_FOUND);
  return INVALID_FILE_ATTRIBUTES;
}

bool PlainFileIdentityOf(const char* path, char (&identity)[kFileIdentitySize]) {
  RecordCall("PlainFileIdentityOf", {ArgText(path)});
  return links.count(Key(path)) == 0 && FileIdentityOf(path, identity);
}

bool IsPlainFolder(const char* path) {
  RecordCall("IsPlainFolder", {ArgText(path)});
  return links.count(Key(path)) == 0 && FolderIsThere(path);
}

// The host's stand-in for the identity setup records: the size and the
// bytes' own text, so a changed file has another one.
bool FileIdentityOf(const char* path, char (&identity)[kFileIdentitySize]) {
  RecordCall("FileIdentityOf", {ArgText(path)});
  auto found = files.find(Key(path));
  if (found == files.end()) return false;
  const std::string text = std::to_string(found->second.size()) + " host " +
                           std::to_string(std::hash<std::string>()(found->second));
  (void)std::snprintf(identity, sizeof identity, "%s", text.c_str());
  return true;
}

void FakeFilesFailProtection(bool fail) { protectFails = fail; }

bool ProtectFolder(const char* path) {
  RecordCall("ProtectFolder", {ArgText(path)});
  return !protectFails;
}
