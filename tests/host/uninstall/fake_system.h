// Double of the uninstaller's system (uninstall/uninstall_system.h): files
// and folders by path, HKLM keys with string values, profile files with
// sections, and the transcript. Paths are compared without regard to the
// case of ASCII letters, as on Windows.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "uninstall/uninstall_run.h"

struct FakeSystem {
  std::set<std::string> files;    // upper-cased keys in `names`
  std::set<std::string> folders;
  std::map<std::string, std::string> names;  // upper-cased -> as made
  std::map<std::string, std::map<std::string, std::string>> keys;  // upper-cased key -> value -> text
  std::map<std::string, std::map<std::string, std::string>> binaries;  // the same, binary values
  std::map<std::string, std::string> keyNames;  // upper-cased key -> as made
  bool guardHeld = false;  // another run holds the installation guard
  // file -> sections in order -> entries
  std::map<std::string, std::vector<std::pair<std::string, std::map<std::string, std::string>>>>
      profiles;
  std::set<std::string> undeletable;  // paths whose deletion fails
  std::map<std::string, std::string> identities;  // upper-cased path -> identity; none: "id PATH"
  std::set<std::string> links;        // upper-cased paths that are links to other files
  bool ownFileAtRestart = false;      // the own file can only go at the next start
  std::vector<std::string> atRestart;
  std::vector<std::string> transcript;
};

// The sample installation's folders, as the uninstaller finds them: the
// install folder, the Windows directory, the Programs folders.
constexpr char kSampleInstall[] = "C:\\Program Files\\Display Utility";  // no trailing backslash
constexpr char kSamplePrograms[] = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";
constexpr char kSampleUserPrograms[] = "C:\\users\\me\\Start Menu\\Programs";
uninstall::Place SamplePlace();

FakeSystem& System();
void ResetSystem();

void AddFile(const std::string& path);   // and its folders
void AddFolder(const std::string& path); // and its parents
bool HasFile(const std::string& path);
// What identifies the file now, as the system would tell it.
std::string IdentityOf(const std::string& path);
void SetIdentity(const std::string& path, const std::string& identity);
void MakeLink(const std::string& path);  // the file at path becomes a link
bool HasFolder(const std::string& path);
// HKLM keys and their string values, names in any case.
void SetMachineText(const std::string& key, const std::string& name, const std::string& text);
void SetMachineBytes(const std::string& key, const std::string& name, const std::string& bytes);
void AddMachineKey(const std::string& key);
bool HasMachineKey(const std::string& key);
std::string MachineText(const std::string& key, const std::string& name);  // "" when absent
void EraseMachineValue(const std::string& key, const std::string& name);
void EraseMachineKey(const std::string& key);
void EraseFile(const std::string& path);
void EraseFolder(const std::string& path);
