// Double of the uninstaller's system (uninstall/uninstall_system.h): files
// and folders by path, HKLM keys with string values, profile files with
// sections, and the transcript. Paths are compared without regard to the
// case of ASCII letters, as on Windows.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "uninstall/uninstall_run.h"
#include "uninstall/uninstall_text.h"

struct FakeSystem {
  std::set<uninstall::Text> files;    // upper-cased keys in `names`
  std::set<uninstall::Text> folders;
  std::map<uninstall::Text, uninstall::Text> names;  // upper-cased -> as made
  std::map<uninstall::Text, std::map<uninstall::Text, uninstall::Text>> keys;  // upper-cased key -> value -> text
  std::map<uninstall::Text, std::map<uninstall::Text, uninstall::Text>> binaries;  // the same, binary values
  std::map<uninstall::Text, uninstall::Text> keyNames;  // upper-cased key -> as made
  bool guardHeld = false;  // another run holds the installation guard
  // file -> sections in order -> entries
  std::map<uninstall::Text, std::vector<std::pair<uninstall::Text, std::map<uninstall::Text, uninstall::Text>>>>
      profiles;
  std::set<uninstall::Text> undeletable;  // paths whose deletion fails
  std::map<uninstall::Text, uninstall::Text> identities;  // upper-cased path -> identity; none: "id PATH"
  std::set<uninstall::Text> links;        // upper-cased paths that are links to other files
  bool ownFileAtRestart = false;      // the own file can only go at the next start
  std::vector<uninstall::Text> atRestart;
  std::vector<uninstall::Text> transcript;
};

// The sample installation's folders, as the uninstaller finds them: the
// install folder, the Windows directory, the Programs folders.
constexpr char kSampleInstall[] = "C:\\Program Files\\Display Utility";  // no trailing backslash
constexpr char kSamplePrograms[] = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";
constexpr char kSampleUserPrograms[] = "C:\\users\\me\\Start Menu\\Programs";
uninstall::Place SamplePlace();

FakeSystem& System();
void ResetSystem();

void AddFile(const uninstall::Text& path);   // and its folders
void AddFolder(const uninstall::Text& path); // and its parents
bool HasFile(const uninstall::Text& path);
// What identifies the file now, as the system would tell it.
uninstall::Text IdentityOf(const uninstall::Text& path);
void SetIdentity(const uninstall::Text& path, const uninstall::Text& identity);
void MakeLink(const uninstall::Text& path);  // the file at path becomes a link
bool HasFolder(const uninstall::Text& path);
// HKLM keys and their string values, names in any case.
void SetMachineText(const uninstall::Text& key, const uninstall::Text& name, const uninstall::Text& text);
void SetMachineBytes(const uninstall::Text& key, const uninstall::Text& name, const uninstall::Text& bytes);
void AddMachineKey(const uninstall::Text& key);
bool HasMachineKey(const uninstall::Text& key);
uninstall::Text MachineText(const uninstall::Text& key, const uninstall::Text& name);  // "" when absent
void EraseMachineValue(const uninstall::Text& key, const uninstall::Text& name);
void EraseMachineKey(const uninstall::Text& key);
void EraseFile(const uninstall::Text& path);
void EraseFolder(const uninstall::Text& path);
