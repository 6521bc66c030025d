#include "uninstall/uninstall_rules.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "mssetup/core/code_page.h"
#include "mssetup/core/valid_dir.h"
#include "uninstall/record_format.h"

namespace uninstall {
namespace {

using mssetup::IsBlank;

// Without blanks at either end, nor the CR of a CR LF line among them.
std::string_view Trim(std::string_view text) {
  text = mssetup::TrimBlanks(text);
  while (!text.empty() && text.back() == '\r')
    text = mssetup::TrimBlanks(text.substr(0, text.size() - 1));
  return text;
}

bool StartsWithText(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

// One token of the command line: a quoted value taken literally, or a run of
// non-blanks. False at the end; an unclosed quote is a problem.
bool NextToken(std::string_view line, size_t* at, Text* token, bool* quoted,
               Text* problem) {
  while (*at < line.size() && IsBlank(line[*at])) ++*at;
  if (*at >= line.size()) return false;
  *quoted = line[*at] == '"';
  if (*quoted) {
    const size_t close = line.find('"', *at + 1);
    if (close == std::string_view::npos) {
      *problem = "a quote is not closed";
      *token = Text();
      return true;
    }
    *token = Text(line.substr(*at + 1, close - *at - 1));
    *at = close + 1;
    return true;
  }
  const size_t start = *at;
  while (*at < line.size() && !IsBlank(line[*at])) ++*at;
  *token = Text(line.substr(start, *at - start));
  return true;
}

// The folder part of a path as it is compared: without its trailing
// backslash, so "C:\" and "C:\x"'s folder are both "C:".
std::string_view FolderKey(std::string_view folder) {
  if (mssetup::FolderEndsInBackslash(folder)) folder.remove_suffix(1);
  return folder;
}

// The components between backslashes, stepping characters in the code page.
std::vector<std::string_view> Components(std::string_view path) {
  return mssetup::PathComponents(path);
}

bool IsDriveFullPath(std::string_view path) {
  return path.size() >= 3 && mssetup::UpperAscii(path[0]) >= 'A' && mssetup::UpperAscii(path[0]) <= 'Z' &&
         path[1] == ':' && path[2] == '\\';
}

bool IsUncPath(std::string_view path) { return path.size() > 2 && path.substr(0, 2) == "\\\\"; }

// folder is the root itself or lies below it.
bool IsWithin(std::string_view folder, std::string_view root) {
  root = FolderKey(root);
  if (root.empty() || folder.size() < root.size()) return false;
  if (!SameText(folder.substr(0, root.size()), root)) return false;
  return folder.size() == root.size() || folder[root.size()] == '\\';
}

bool InSystemFolder(std::string_view folder, const Roots& roots) {
  if (roots.windows.empty()) return false;
  for (const char* system : {"System32", "SysWOW64", "Sysnative"})
    if (IsWithin(folder, Join(roots.windows, system))) return true;
  return false;
}

// System32, SysWOW64 or Sysnative of the Windows directory itself.
bool InSystemFolderItself(std::string_view folder, const Roots& roots) {
  if (roots.windows.empty()) return false;
  for (const char* system : {"System32", "SysWOW64", "Sysnative"})
    if (SameFolder(folder, Join(roots.windows, system))) return true;
  return false;
}

// The roots that are set, in one list.
std::vector<std::string_view> RootKeys(const Roots& roots) {
  std::vector<std::string_view> keys;
  for (const Text* root : {&roots.install, &roots.windows, &roots.fonts,
                                  &roots.commonPrograms, &roots.userPrograms})
    if (!root->empty()) keys.push_back(FolderKey(*root));
  for (const Text& folder : roots.earlier)
    if (!folder.empty()) keys.push_back(FolderKey(folder));
  return keys;
}

// The part of [at, at + length) without blanks around it, into buffer.
bool CopyTrimmed(const char* at, size_t length, char* buffer, size_t size) {
  while (length > 0 && (*at == ' ' || *at == '\t')) {
    ++at;
    --length;
  }
  while (length > 0 && (at[length - 1] == ' ' || at[length - 1] == '\t' || at[length - 1] == '\r'))
    --length;
  if (length >= size) return false;
  std::memcpy(buffer, at, length);
  buffer[length] = '\0';
  return true;
}

}  // namespace

namespace {

// The identity's parts but the file index: "SIZE SERIAL-" and " HASH".
bool SplitIdentity(const char* identity, size_t* headLength, const char** hash) {
  const char* dash = std::strchr(identity, '-');
  const char* space = std::strchr(identity, ' ');
  if (dash == nullptr || space == nullptr || space > dash) return false;
  *headLength = static_cast<size_t>(dash - identity) + 1;
  *hash = std::strchr(dash, ' ');
  return *hash != nullptr && (*hash)[1] != '\0';
}

}  // namespace

bool IsRecordedFile(const char* recorded, const char* now) {
  size_t recordedHead = 0;
  size_t nowHead = 0;
  const char* recordedHash = nullptr;
  const char* nowHash = nullptr;
  return SplitIdentity(recorded, &recordedHead, &recordedHash) &&
         SplitIdentity(now, &nowHead, &nowHash) && recordedHead == nowHead &&
         std::memcmp(recorded, now, recordedHead) == 0 && std::strcmp(recordedHash, nowHash) == 0;
}

bool SameText(std::string_view first, std::string_view second) {
  return mssetup::EqualNoCase(first.data(), first.size(), second.data(), second.size());
}

bool SameFolder(std::string_view first, std::string_view second) {
  return SameText(FolderKey(first), FolderKey(second));
}

Text Join(std::string_view dir, std::string_view name) {
  return mssetup::JoinPath<Text>(dir, name);
}

Text FolderOf(std::string_view path) {
  const size_t last = path.find_last_of('\\');
  return last == std::string_view::npos ? Text() : Text(path.substr(0, last + 1));
}

bool ParseCommandLine(std::string_view commandLine, Options* options, Text* problem) {
  *options = Options();
  problem->clear();
  bool transcriptSeen = false;
  size_t at = 0;
  Text token;
  bool quoted = false;
  while (NextToken(commandLine, &at, &token, &quoted, problem)) {
    if (!problem->empty()) return false;
    if (!quoted && SameText(token, kQuietOption)) {
      if (options->quiet) {
        *problem = "/quiet given twice";
        return false;
      }
      options->quiet = true;
    } else if (!quoted && SameText(token, "/transcript")) {
      if (transcriptSeen) {
        *problem = "/transcript given twice";
        return false;
      }
      transcriptSeen = true;
      const size_t before = at;
      if (!NextToken(commandLine, &at, &token, &quoted, problem) || !problem->empty() ||
          token.empty() || (!quoted && token[0] == '/')) {
        at = before;
        if (problem->empty()) *problem = "/transcript needs a file";
        return false;
      }
      options->transcript = token;
    } else {
      *problem = "unknown option " + token;
      return false;
    }
  }
  return problem->empty();
}

bool IsAttended(std::string_view commandLine) {
  const std::string_view quiet = kQuietOption;
  for (size_t at = 0; at + quiet.size() <= commandLine.size(); ++at)
    if (SameText(commandLine.substr(at, quiet.size()), quiet)) return false;
  return true;
}

bool AddSavedLine(SavedFiles* saved, const char* value, size_t length) {
  if (saved->count == kMaxSavedFiles) return false;
  const char* bar = static_cast<const char*>(std::memchr(value, '|', length));
  const size_t pathLength = bar != nullptr ? static_cast<size_t>(bar - value) : length;
  char* destination = saved->destinations[saved->count];
  char* identity = saved->identities[saved->count];
  if (!CopyTrimmed(value, pathLength, destination, kSavedPathSize)) return false;
  identity[0] = '\0';
  if (bar != nullptr && !CopyTrimmed(bar + 1, length - pathLength - 1, identity, kFileIdentitySize))
    return false;
  ++saved->count;
  return true;
}

bool AddEarlierLine(EarlierParts* parts, const char* key, size_t keyLength, const char* value,
                    size_t valueLength) {
  const std::string_view name(key, keyLength);
  if (SameText(name, kEarlierGroup)) {
    if (parts->count == kMaxEarlierParts) return false;
    EarlierPart& part = parts->parts[parts->count];
    if (!CopyTrimmed(value, valueLength, part.group, sizeof part.group)) return false;
    part.itemCount = 0;
    part.logonName[0] = '\0';
    part.logonCommand[0] = '\0';
    ++parts->count;
    return true;
  }
  if (parts->count == 0) return false;
  EarlierPart& part = parts->parts[parts->count - 1];
  if (SameText(name, kEarlierItem)) {
    if (part.itemCount == kMaxEarlierItems ||
        !CopyTrimmed(value, valueLength, part.items[part.itemCount], kPartTextSize))
      return false;
    ++part.itemCount;
    return true;
  }
  if (SameText(name, kEarlierLogon))
    return CopyTrimmed(value, valueLength, part.logonName, sizeof part.logonName);
  if (SameText(name, kEarlierCommand))
    return CopyTrimmed(value, valueLength, part.logonCommand, sizeof part.logonCommand);
  return false;
}

void ParseRecord(std::string_view text, Record* record) {
  *record = Record();
  Text section;
  bool inSection = false;
  int number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(start, end - start));
    start = end + 1;
    ++number;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = Text(Trim(line.substr(1, line.size() - 2)));
      inSection = true;
      continue;
    }
    const size_t equals = line.find('=');
    if (!inSection || equals == std::string_view::npos) {
      record->unreadable.push_back("line " + DecimalText(number) + ": " + Text(line));
      continue;
    }
    const std::string_view key = Trim(line.substr(0, equals));
    const Text value(Trim(line.substr(equals + 1)));
    if (SameText(section, kRecordPlace)) {
      if (SameText(key, kRecordUninstaller)) record->uninstaller = value;
      if (SameText(key, kRecordInstallFolder)) record->installFolders.push_back(value);
      if (SameText(key, kRecordInstalledTo)) record->installFolder = value;
    } else if (SameText(section, kRecordFiles)) {
      const size_t bar = value.find('|');
      record->files.push_back(Text(Trim(std::string_view(value).substr(0, bar))));
      record->identities.push_back(bar == Text::npos ? Text()
                                                            : Text(Trim(value.substr(bar + 1))));
    } else if (SameText(section, kRecordFolders)) {
      record->folders.push_back(value);
    } else if (SameText(section, kRecordGroup)) {
      if (SameText(key, kRecordGroupName)) record->group = value;
      else if (StartsWithText(key, kRecordItemPrefix)) record->items.push_back(value);
    } else if (SameText(section, kRecordEarlier)) {
      if (!AddEarlierLine(&record->earlier, key.data(), key.size(), value.data(), value.size()))
        record->unreadable.push_back("line " + DecimalText(number) + ": " + Text(line));
    } else if (SameText(section, kRecordSaved)) {
      if (!AddSavedLine(&record->saved, value.data(), value.size()))
        record->unreadable.push_back("line " + DecimalText(number) + ": " + Text(line));
    } else if (SameText(section, kRecordLogon)) {
      if (SameText(key, kRecordLogonName)) record->logonName = value;
      else if (SameText(key, kRecordLogonCommand)) record->logonCommand = value;
    }
  }
}

Verdict CheckRecordedFile(std::string_view path, const Roots& roots) {
  if (path.empty()) return Verdict::kNotFullPath;
  if (StartsWithText(path, "\\\\.\\") || StartsWithText(path, "\\\\?\\") ||
      StartsWithText(path, "\\??\\"))
    return Verdict::kDeviceName;
  // A "/" of its own; the second byte of a double-byte character may have
  // its code.
  for (size_t at = 0; at < path.size(); at += mssetup::CharLength(path, at))
    if (path[at] == '/' && mssetup::CharLength(path, at) == 1) return Verdict::kNotFullPath;
  const std::vector<std::string_view> parts = Components(path);
  if (std::any_of(parts.begin(), parts.end(),
                  [](std::string_view part) { return part == "." || part == ".."; }))
    return Verdict::kParentStep;
  if (!IsDriveFullPath(path) && !IsUncPath(path)) return Verdict::kNotFullPath;
  for (size_t index = 1; index < parts.size(); ++index)
    if (mssetup::IsDeviceName(parts[index])) return Verdict::kDeviceName;
  // No empty component but the two of a UNC path's leading "\\".
  for (size_t index = IsUncPath(path) ? 2 : 0; index < parts.size(); ++index)
    if (parts[index].empty()) return Verdict::kBadName;

  // A full path has a backslash: its name is the last component.
  const std::string_view name = parts.back();
  const std::string_view folder = path.substr(0, path.size() - name.size() - 1);
  const Text folderText(folder);
  if (!mssetup::IsValidDir(folderText.c_str()) || !mssetup::IsValidFileName(name))
    return Verdict::kBadName;
  // The install folder itself may lie in a system folder: the folder screen
  // lets setup install there, and what it put there goes again.
  if ((InSystemFolder(folder, roots) || InSystemFolder(path, roots)) &&
      !(SameFolder(folder, roots.install) && !InSystemFolderItself(folder, roots)))
    return Verdict::kSystemFolder;
  const std::vector<std::string_view> keys = RootKeys(roots);
  // A root itself (the fonts folder inside the Windows directory) is no file.
  const auto isRoot = [&keys](std::string_view text) {
    return std::any_of(keys.begin(), keys.end(),
                       [text](std::string_view root) { return SameText(root, text); });
  };
  return isRoot(folder) && !isRoot(path) ? Verdict::kAllowed : Verdict::kOutside;
}

bool IsRemovableInstallFolder(std::string_view folder, const Roots& roots) {
  const std::string_view key = FolderKey(folder);
  // A drive root ("C:") or a share's root ("\\server\share").
  if (Components(key).size() <= (IsUncPath(key) ? 4u : 1u)) return false;
  if (InSystemFolder(key, roots)) return false;
  for (const Text* system :
       {&roots.windows, &roots.fonts, &roots.commonPrograms, &roots.userPrograms})
    if (!system->empty() && SameText(FolderKey(*system), key)) return false;
  return true;
}

Verdict CheckRecordedFolder(std::string_view folder, const Roots& roots) {
  // The rule for a file's path, with the folder as its last name.
  const Verdict asPath = CheckRecordedFile(folder, Roots());
  if (asPath != Verdict::kOutside && asPath != Verdict::kAllowed) return asPath;
  if (!IsRemovableInstallFolder(folder, roots)) return Verdict::kSystemFolder;
  if (!roots.install.empty() && IsWithin(FolderKey(roots.install), folder)) return Verdict::kAllowed;
  for (const Text& earlier : roots.earlier)
    if (!earlier.empty() && IsWithin(FolderKey(earlier), folder)) return Verdict::kAllowed;
  return Verdict::kOutside;
}

Verdict CheckShellName(std::string_view name) {
  if (name == "." || name == "..") return Verdict::kParentStep;
  if (mssetup::IsDeviceName(name)) return Verdict::kDeviceName;
  if (!mssetup::IsValidFileName(name)) return Verdict::kBadName;
  return Verdict::kAllowed;
}

const char* VerdictText(Verdict verdict) {
  switch (verdict) {
    case Verdict::kAllowed:
      return "allowed";
    case Verdict::kNotFullPath:
      return "not a full path";
    case Verdict::kParentStep:
      return "holds . or ..";
    case Verdict::kDeviceName:
      return "names a device";
    case Verdict::kSystemFolder:
      return "in a system folder";
    case Verdict::kOutside:
      return "outside the folders setup wrote to";
    case Verdict::kBadName:
      return "not a valid file name";
  }
  return "refused";
}

}  // namespace uninstall
