// Double of the copy engine's system (mssetup/install/copy_system.h): a disk
// of files, folders and links by path, the free space per drive, the copy
// list, the transcript and the failure reason, the gauge and the frame's
// windows, and a script of failures and of the person's answers. Paths are
// compared without regard to the case of ASCII letters, as on Windows. The
// lists and symbols are the toolkit's own (mssetup/core/symbol_table.h), with
// its cap on a list's items. Every call that changes something, asks or
// looks at free space is logged in order.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "mssetup/install/copy_system.h"

struct FakeEntry {
  std::string name;              // the path as made
  bool folder = false;
  std::string content;           // a file's bytes
  unsigned long attributes = 0;  // beyond the folder bit: kSysReadOnly
  std::string linkTarget;        // a link: the path it points at
};

struct FakeCopySystem {
  // The disk, by upper-cased path (a folder's without its trailing separator).
  std::map<std::string, FakeEntry> disk;
  bool hasLinks = false;  // AddLink was called: paths are resolved step by step
  // The free bytes each look at a drive finds, by upper-cased root, the last
  // one again after the others; a drive missing here cannot tell.
  std::map<std::string, std::deque<uint64_t>> freeBytes;

  // The toolkit's state.
  std::vector<std::pair<std::string, std::string>> copyList;  // source, destination
  std::set<unsigned> unreadableEntries;                       // entries too long to read
  bool unattended = false;
  bool sizeCheck = false;
  unsigned long processId = 77;
  std::vector<std::string> transcript;
  std::string failureReason;

  // The script: per "Operation PATH" ("OpenSource C:\a", "CreateTemp C:\a\~a.tmp77",
  // "Rename C:\a", "CreateFolder C:\a", "Write C:\a\~a.tmp77"), the errors of its
  // next calls, in order; later calls succeed.
  std::map<std::string, std::deque<mssetup::SysError>> failures;
  std::deque<mssetup::SysAnswer> answers;  // the person's answers, in order; Cancel when none
  int cancelAtAdvance = 0;                 // the person stops the copy at this Advance (1-based)
  bool renamesOpenFiles = true;
  bool noMemory = false;
  // Removed by someone else as the first temporary file is made: a staging folder's path.
  std::string vanishOnFirstTemp;
  // The frame's windows: enabled or not; closed ones are gone.
  std::map<mssetup::SysWindow, bool> windows;
  mssetup::SysWindow closeOnFirstFile = nullptr;

  // Observed.
  std::vector<std::string> calls;
  std::vector<std::string> boxes;  // the texts asked, in order
  int advances = 0;
  bool gaugeOpen = false;
  bool cancelled = false;
  std::map<mssetup::SysFile, std::string> openFiles;  // handle -> upper-cased path
};

FakeCopySystem& CopySystem();
// A fresh disk and script; the toolkit's symbols and lists emptied.
void ResetCopySystem();

void AddFolder(const std::string& path);  // and its parents
void AddFile(const std::string& path, const std::string& content,
             unsigned long attributes = 0);  // and its folders
// A link at path to target (a file or a folder): under Wine a file link lists
// as its target's kind with no reparse mark, a folder link with one.
void AddLink(const std::string& path, const std::string& target);
bool Exists(const std::string& path);
std::string Content(const std::string& path);  // "" when no such file
// The names directly in folder, as made, sorted without regard to case.
std::vector<std::string> NamesIn(const std::string& folder);
// Logged calls that begin with prefix.
std::vector<std::string> CallsOf(const std::string& prefix);
