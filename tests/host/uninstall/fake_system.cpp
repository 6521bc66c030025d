#include "tests/host/uninstall/fake_system.h"

#include <algorithm>
#include <cstdio>

#include "mssetup/core/code_page.h"
#include "uninstall/uninstall_system.h"

namespace {

using uninstall::Text;

FakeSystem state;

Text Key(Text path) {
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  std::transform(path.begin(), path.end(), path.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
  return path;
}

Text Parent(const Text& path) {
  const size_t last = path.find_last_of('\\');
  return last == Text::npos || last < 3 ? Text() : path.substr(0, last);
}

bool Fails(const Text& path, Text* error) {
  if (state.undeletable.count(Key(path)) == 0) return false;
  *error = "Access is denied.";
  return true;
}

std::map<Text, Text>* FindSection(const Text& file,
                                                const Text& section) {
  auto found = state.profiles.find(Key(file));
  if (found == state.profiles.end()) return nullptr;
  auto each = std::find_if(found->second.begin(), found->second.end(),
                           [&section](const auto& entry) { return Key(entry.first) == Key(section); });
  return each == found->second.end() ? nullptr : &each->second;
}

}  // namespace

uninstall::Place SamplePlace() {
  uninstall::Place place;
  place.roots.install = Text(kSampleInstall) + "\\";
  place.roots.windows = "C:\\windows";
  place.roots.fonts = "C:\\windows\\Fonts";
  place.roots.commonPrograms = kSamplePrograms;
  place.roots.userPrograms = kSampleUserPrograms;
  place.uninstaller = Text(kSampleInstall) + "\\wemunins.exe";
  place.installLog = "C:\\windows\\wemsetup.log";
  return place;
}

FakeSystem& System() { return state; }
void ResetSystem() { state = FakeSystem(); }

void AddFolder(const Text& path) {
  for (Text folder = path; !folder.empty(); folder = Parent(folder)) {
    state.folders.insert(Key(folder));
    state.names[Key(folder)] = folder;
  }
}

void AddFile(const Text& path) {
  state.files.insert(Key(path));
  state.names[Key(path)] = path;
  AddFolder(Parent(path));
}

bool HasFile(const Text& path) { return state.files.count(Key(path)) != 0; }

Text IdentityOf(const Text& path) {
  auto found = state.identities.find(Key(path));
  return found != state.identities.end() ? found->second : "id " + Key(path);
}

void SetIdentity(const Text& path, const Text& identity) {
  state.identities[Key(path)] = identity;
}

void MakeLink(const Text& path) { state.links.insert(Key(path)); }
bool HasFolder(const Text& path) { return state.folders.count(Key(path)) != 0; }

void AddMachineKey(const Text& key) {
  state.keys[Key(key)];
  if (state.keyNames.count(Key(key)) == 0) state.keyNames[Key(key)] = key;
}

void SetMachineText(const Text& key, const Text& name, const Text& text) {
  AddMachineKey(key);
  state.keys[Key(key)][Key(name)] = text;
}

void SetMachineBytes(const Text& key, const Text& name, const Text& bytes) {
  AddMachineKey(key);
  state.binaries[Key(key)][Key(name)] = bytes;
}
bool HasMachineKey(const Text& key) { return state.keys.count(Key(key)) != 0; }
Text MachineText(const Text& key, const Text& name) {
  Text text;
  return uninstall::SysReadMachineText(key, name, &text) ? text : Text();
}
void EraseMachineValue(const Text& key, const Text& name) {
  state.keys[Key(key)].erase(Key(name));
}
void EraseMachineKey(const Text& key) {
  state.keys.erase(Key(key));
  state.binaries.erase(Key(key));
}
void EraseFile(const Text& path) { state.files.erase(Key(path)); }
void EraseFolder(const Text& path) { state.folders.erase(Key(path)); }

namespace uninstall {

bool SysFileExists(const Text& path) { return HasFile(path); }
bool SysFolderExists(const Text& path) { return HasFolder(path); }

Removal SysRemoveFile(const Text& path, const Text& identity, Text* error) {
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
  Text text;
  if (Fails(copy, &text) || HasFile(destination)) {
    (void)std::snprintf(error, size, "%s", text.empty() ? "Cannot create a file when that file already exists." : text.c_str());
    return Removal::kFailed;
  }
  const Text moved = IdentityOf(copy);
  state.files.erase(Key(copy));
  state.identities.erase(Key(copy));
  AddFile(destination);
  SetIdentity(destination, moved);
  return Removal::kRemoved;
}

bool SysRemoveFolder(const Text& path, Text* error) {
  if (Fails(path, error)) return false;
  if (!SysFolderNames(path).empty()) {
    *error = "The directory is not empty.";
    return false;
  }
  state.folders.erase(Key(path));
  return true;
}

std::vector<Text> SysFolderNames(const Text& folder) {
  std::vector<Text> names;
  const Text prefix = Key(folder) + "\\";
  for (const std::set<Text>* set : {&state.files, &state.folders}) {
    for (const Text& path : *set) {
      if (path.compare(0, prefix.size(), prefix) == 0 &&
          path.find('\\', prefix.size()) == Text::npos) {
        const Text& made = state.names[path];
        names.push_back(made.substr(made.size() - (path.size() - prefix.size())) +
                        (set == &state.folders ? "\\" : ""));
      }
    }
  }
  return names;
}

bool SysRemoveOwnFile(const Text& path, bool* atRestart, Text* error) {
  if (Fails(path, error)) return false;
  *atRestart = state.ownFileAtRestart;
  if (*atRestart) {
    state.atRestart.push_back(path);
  } else {
    state.files.erase(Key(path));
  }
  return true;
}

bool SysRemoveFolderAtRestart(const Text& path, Text* error) {
  if (Fails(path, error)) return false;
  state.atRestart.push_back(path);
  return true;
}

bool SysReadMachineText(const Text& key, const Text& name, Text* text) {
  auto found = state.keys.find(Key(key));
  if (found == state.keys.end()) return false;
  auto value = found->second.find(Key(name));
  if (value == found->second.end()) return false;
  *text = value->second;
  return true;
}

bool SysMachineKeyExists(const Text& key) { return state.keys.count(Key(key)) != 0; }

namespace {

// Whether text holds a backslash from at on, stepping by characters as the
// registry sees a key name (a second byte 0x5C of a double-byte character is
// none).
bool HoldsSeparator(const Text& text, size_t at) {
  for (; at < text.size(); at += mssetup::CharLength(text.data(), text.size(), at))
    if (text[at] == '\\') return true;
  return false;
}

}  // namespace

std::vector<Text> SysMachineSubkeys(const Text& key) {
  std::vector<Text> names;
  const Text prefix = Key(key) + "\\";
  for (const auto& each : state.keys) {
    if (each.first.compare(0, prefix.size(), prefix) == 0 && !HoldsSeparator(each.first, prefix.size()))
      names.push_back(state.keyNames[each.first].substr(prefix.size()));
  }
  return names;
}

bool SysReadMachineBytes(const Text& key, const Text& name, Text* bytes) {
  auto found = state.binaries.find(Key(key));
  if (found == state.binaries.end() || state.keys.count(Key(key)) == 0) return false;
  auto value = found->second.find(Key(name));
  if (value == found->second.end()) return false;
  *bytes = value->second;
  return true;
}

bool SysTakeInstallationGuard() { return !state.guardHeld; }

bool SysDeleteMachineValue(const Text& key, const Text& name, Text* error) {
  if (Fails(key + "\\" + name, error)) return false;
  state.keys[Key(key)].erase(Key(name));
  return true;
}

bool SysDeleteMachineKey(const Text& key, Text* error) {
  if (Fails(key, error)) return false;
  EraseMachineKey(key);
  return true;
}

bool SysReadProfileText(const Text& file, const Text& section,
                        const Text& key, Text* value) {
  auto* entries = FindSection(file, section);
  if (entries == nullptr || entries->count(key) == 0) return false;
  *value = entries->at(key);
  return true;
}

void SysDeleteProfileValue(const Text& file, const Text& section,
                           const Text& key) {
  auto* entries = FindSection(file, section);
  if (entries == nullptr) return;
  entries->erase(key);
  if (!entries->empty()) return;
  auto& sections = state.profiles[Key(file)];
  sections.erase(std::find_if(sections.begin(), sections.end(),
                              [entries](const auto& each) { return &each.second == entries; }));
}

bool SysProfileIsEmpty(const Text& file) {
  auto found = state.profiles.find(Key(file));
  return found == state.profiles.end() || found->second.empty();
}

void SysTranscript(const Text& line) { state.transcript.push_back(line); }

}  // namespace uninstall
