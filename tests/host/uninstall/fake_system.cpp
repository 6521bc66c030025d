#include "tests/host/uninstall/fake_system.h"

#include <algorithm>
#include <cstdio>

#include "uninstall/uninstall_system.h"

namespace {

FakeSystem state;

std::string Key(std::string path) {
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  std::transform(path.begin(), path.end(), path.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
  return path;
}

std::string Parent(const std::string& path) {
  const size_t last = path.find_last_of('\\');
  return last == std::string::npos || last < 3 ? std::string() : path.substr(0, last);
}

bool Fails(const std::string& path, std::string* error) {
  if (state.undeletable.count(Key(path)) == 0) return false;
  *error = "Access is denied.";
  return true;
}

std::map<std::string, std::string>* FindSection(const std::string& file,
                                                const std::string& section) {
  auto found = state.profiles.find(Key(file));
  if (found == state.profiles.end()) return nullptr;
  auto each = std::find_if(found->second.begin(), found->second.end(),
                           [&section](const auto& entry) { return Key(entry.first) == Key(section); });
  return each == found->second.end() ? nullptr : &each->second;
}

}  // namespace

uninstall::Place SamplePlace() {
  uninstall::Place place;
  place.roots.install = std::string(kSampleInstall) + "\\";
  place.roots.windows = "C:\\windows";
  place.roots.fonts = "C:\\windows\\Fonts";
  place.roots.commonPrograms = kSamplePrograms;
  place.roots.userPrograms = kSampleUserPrograms;
  place.uninstaller = std::string(kSampleInstall) + "\\wemunins.exe";
  place.installLog = "C:\\windows\\wemsetup.log";
  return place;
}

FakeSystem& System() { return state; }
void ResetSystem() { state = FakeSystem(); }

void AddFolder(const std::string& path) {
  for (std::string folder = path; !folder.empty(); folder = Parent(folder)) {
    state.folders.insert(Key(folder));
    state.names[Key(folder)] = folder;
  }
}

void AddFile(const std::string& path) {
  state.files.insert(Key(path));
  state.names[Key(path)] = path;
  AddFolder(Parent(path));
}

bool HasFile(const std::string& path) { return state.files.count(Key(path)) != 0; }

std::string IdentityOf(const std::string& path) {
  auto found = state.identities.find(Key(path));
  return found != state.identities.end() ? found->second : "id " + Key(path);
}

void SetIdentity(const std::string& path, const std::string& identity) {
  state.identities[Key(path)] = identity;
}

void MakeLink(const std::string& path) { state.links.insert(Key(path)); }
bool HasFolder(const std::string& path) { return state.folders.count(Key(path)) != 0; }

void AddMachineKey(const std::string& key) {
  state.keys[Key(key)];
  if (state.keyNames.count(Key(key)) == 0) state.keyNames[Key(key)] = key;
}

void SetMachineText(const std::string& key, const std::string& name, const std::string& text) {
  AddMachineKey(key);
  state.keys[Key(key)][Key(name)] = text;
}

void SetMachineBytes(const std::string& key, const std::string& name, const std::string& bytes) {
  AddMachineKey(key);
  state.binaries[Key(key)][Key(name)] = bytes;
}
bool HasMachineKey(const std::string& key) { return state.keys.count(Key(key)) != 0; }
std::string MachineText(const std::string& key, const std::string& name) {
  std::string text;
  return uninstall::SysReadMachineText(key, name, &text) ? text : std::string();
}
void EraseMachineValue(const std::string& key, const std::string& name) {
  state.keys[Key(key)].erase(Key(name));
}
void EraseMachineKey(const std::string& key) {
  state.keys.erase(Key(key));
  state.binaries.erase(Key(key));
}
void EraseFile(const std::string& path) { state.files.erase(Key(path)); }
void EraseFolder(const std::string& path) { state.folders.erase(Key(path)); }

namespace uninstall {

bool SysFileExists(const std::string& path) { return HasFile(path); }
bool SysFolderExists(const std::string& path) { return HasFolder(path); }

Removal SysRemoveFile(const std::string& path, const std::string& identity, std::string* error) {
  if (!HasFile(path)) return Removal::kGone;
  if (state.links.count(Key(path)) != 0) return Removal::kLink;
  if (!identity.empty() && identity != IdentityOf(path)) return Removal::kChanged;
  if (Fails(path, error)) return Removal::kFailed;
  state.files.erase(Key(path));
  return Removal::kRemoved;
}

Removal SysRestoreFile(const char* copy, const char* identity, const char* destination,
                       char* error, size_t size) {
  if (!HasFile(copy)) return Removal::kGone;
  if (state.links.count(Key(copy)) != 0) return Removal::kLink;
  if (identity != IdentityOf(copy)) return Removal::kChanged;
  std::string text;
  if (Fails(copy, &text) || HasFile(destination)) {
    (void)std::snprintf(error, size, "%s", text.empty() ? "Cannot create a file when that file already exists." : text.c_str());
    return Removal::kFailed;
  }
  const std::string moved = IdentityOf(copy);
  state.files.erase(Key(copy));
  state.identities.erase(Key(copy));
  AddFile(destination);
  SetIdentity(destination, moved);
  return Removal::kRemoved;
}

bool SysRemoveFolder(const std::string& path, std::string* error) {
  if (Fails(path, error)) return false;
  if (!SysFolderNames(path).empty()) {
    *error = "The directory is not empty.";
    return false;
  }
  state.folders.erase(Key(path));
  return true;
}

std::vector<std::string> SysFolderNames(const std::string& folder) {
  std::vector<std::string> names;
  const std::string prefix = Key(folder) + "\\";
  for (const std::set<std::string>* set : {&state.files, &state.folders}) {
    for (const std::string& path : *set) {
      if (path.compare(0, prefix.size(), prefix) == 0 &&
          path.find('\\', prefix.size()) == std::string::npos) {
        const std::string& made = state.names[path];
        names.push_back(made.substr(made.size() - (path.size() - prefix.size())) +
                        (set == &state.folders ? "\\" : ""));
      }
    }
  }
  return names;
}

bool SysRemoveOwnFile(const std::string& path, bool* atRestart, std::string* error) {
  if (Fails(path, error)) return false;
  *atRestart = state.ownFileAtRestart;
  if (*atRestart) {
    state.atRestart.push_back(path);
  } else {
    state.files.erase(Key(path));
  }
  return true;
}

bool SysRemoveFolderAtRestart(const std::string& path, std::string* error) {
  if (Fails(path, error)) return false;
  state.atRestart.push_back(path);
  return true;
}

bool SysReadMachineText(const std::string& key, const std::string& name, std::string* text) {
  auto found = state.keys.find(Key(key));
  if (found == state.keys.end()) return false;
  auto value = found->second.find(Key(name));
  if (value == found->second.end()) return false;
  *text = value->second;
  return true;
}

bool SysMachineKeyExists(const std::string& key) { return state.keys.count(Key(key)) != 0; }

std::vector<std::string> SysMachineSubkeys(const std::string& key) {
  std::vector<std::string> names;
  const std::string prefix = Key(key) + "\\";
  for (const auto& each : state.keys) {
    if (each.first.compare(0, prefix.size(), prefix) == 0 &&
        each.first.find('\\', prefix.size()) == std::string::npos)
      names.push_back(state.keyNames[each.first].substr(prefix.size()));
  }
  return names;
}

bool SysReadMachineBytes(const std::string& key, const std::string& name, std::string* bytes) {
  auto found = state.binaries.find(Key(key));
  if (found == state.binaries.end() || state.keys.count(Key(key)) == 0) return false;
  auto value = found->second.find(Key(name));
  if (value == found->second.end()) return false;
  *bytes = value->second;
  return true;
}

bool SysTakeInstallationGuard() { return !state.guardHeld; }

bool SysDeleteMachineValue(const std::string& key, const std::string& name, std::string* error) {
  if (Fails(key + "\\" + name, error)) return false;
  state.keys[Key(key)].erase(Key(name));
  return true;
}

bool SysDeleteMachineKey(const std::string& key, std::string* error) {
  if (Fails(key, error)) return false;
  EraseMachineKey(key);
  return true;
}

bool SysReadProfileText(const std::string& file, const std::string& section,
                        const std::string& key, std::string* value) {
  auto* entries = FindSection(file, section);
  if (entries == nullptr || entries->count(key) == 0) return false;
  *value = entries->at(key);
  return true;
}

void SysDeleteProfileValue(const std::string& file, const std::string& section,
                           const std::string& key) {
  auto* entries = FindSection(file, section);
  if (entries == nullptr) return;
  entries->erase(key);
  if (!entries->empty()) return;
  auto& sections = state.profiles[Key(file)];
  sections.erase(std::find_if(sections.begin(), sections.end(),
                              [entries](const auto& each) { return &each.second == entries; }));
}

bool SysProfileIsEmpty(const std::string& file) {
  auto found = state.profiles.find(Key(file));
  return found == state.profiles.end() || found->second.empty();
}

void SysTranscript(const std::string& line) { state.transcript.push_back(line); }

}  // namespace uninstall
