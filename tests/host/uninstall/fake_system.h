// Double of the uninstaller's system (uninstall/uninstall_system.h): files
// and folders by path, HKLM keys with string values, profile files with
// sections, and the transcript. Paths are compared without regard to the
// case of ASCII letters, as on Windows.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "uninstall/uninstall_text.h"

struct FakeSystem {
  std::set<uninstall::Text> files;    // upper-cased keys in `names`
  std::set<uninstall::Text> folders;
  std::map<uninstall::Text, uninstall::Text> names;  // upper-cased -> as made
  std::map<uninstall::Text, std::map<uninstall::Text, uninstall::Text>> keys;  // upper-cased key -> value -> text
  // file -> sections in order -> entries
  std::map<uninstall::Text, std::vector<std::pair<uninstall::Text, std::map<uninstall::Text, uninstall::Text>>>>
      profiles;
  std::set<uninstall::Text> undeletable;  // paths whose deletion fails
  bool ownFileAtRestart = false;      // the own file can only go at the next start
  std::vector<uninstall::Text> atRestart;
  std::vector<uninstall::Text> transcript;
};

FakeSystem& System();
void ResetSystem();

void AddFile(const uninstall::Text& path);   // and its folders
void AddFolder(const uninstall::Text& path); // and its parents
bool HasFile(const uninstall::Text& path);
bool HasFolder(const uninstall::Text& path);
// HKLM keys and their string values, names in any case.
void SetMachineText(const uninstall::Text& key, const uninstall::Text& name, const uninstall::Text& text);
void AddMachineKey(const uninstall::Text& key);
bool HasMachineKey(const uninstall::Text& key);
uninstall::Text MachineText(const uninstall::Text& key, const uninstall::Text& name);  // "" when absent
void EraseMachineValue(const uninstall::Text& key, const uninstall::Text& name);
void EraseMachineKey(const uninstall::Text& key);
void EraseFile(const uninstall::Text& path);
void EraseFolder(const uninstall::Text& path);
