#include "uninstall/uninstall_run.h"

#include "uninstall/record_format.h"
#include "uninstall/uninstall_system.h"

namespace uninstall {
namespace {

constexpr char kLogGroupSection[] = "program group";
constexpr char kLogGroupKey[] = "name";
constexpr char kLogFolderSection[] = "install directory";
constexpr char kLogFolderKey[] = "path";

void Say(const Text& line) { SysTranscript(line); }

// One file that setup made: removed, already gone, kept because it is no
// longer what setup made (named, like a person's file), or failed.
void RemoveFile(const char* kind, const Text& path, const Text& identity,
                Outcome* outcome) {
  if (!SysFileExists(path)) {
    Say(Text(kind) + " gone " + path);
    return;
  }
  Text error;
  switch (SysRemoveFile(path, identity, &error)) {
    case Removal::kRemoved:
      Say(Text(kind) + " removed " + path);
      ++outcome->removed;
      return;
    case Removal::kGone:
      Say(Text(kind) + " gone " + path);
      return;
    case Removal::kChanged:
      Say(Text(kind) + " kept " + path + ": changed since setup");
      outcome->kept.push_back(path);
      return;
    case Removal::kLink:
      Say(Text(kind) + " kept " + path + ": a link, not what setup made");
      outcome->kept.push_back(path);
      return;
    case Removal::kFailed:
      break;
  }
  Say(Text(kind) + " failed " + path + ": " + error);
  ++outcome->failed;
}

void Refuse(const char* kind, const Text& what, Verdict verdict, Outcome* outcome) {
  Say(Text(kind) + " refused " + what + ": " + VerdictText(verdict));
  ++outcome->refused;
}

void RemoveFiles(const Record& record, const Place& place, Outcome* outcome) {
  for (size_t index = 0; index < record.files.size(); ++index) {
    const Text& path = record.files[index];
    const Text identity =
        index < record.identities.size() ? record.identities[index] : Text();
    const Verdict verdict = CheckRecordedFile(path, place.roots);
    // The uninstaller goes last, after everything the record names.
    if (verdict == Verdict::kAllowed && SameText(path, place.uninstaller)) continue;
    if (verdict != Verdict::kAllowed) {
      Refuse("file", path, verdict, outcome);
    } else if (identity.empty()) {
      // Without it, nothing tells the file setup installed from another.
      Say("file kept " + path + ": no identity recorded");
      outcome->kept.push_back(path);
    } else {
      RemoveFile("file", path, identity, outcome);
    }
  }
}

// A folder left with what a person put there stays; each of its entries is
// named once.
bool RemoveFolderIfEmpty(const char* kind, const Text& folder, Outcome* outcome) {
  const std::vector<Text> names = SysFolderNames(folder);
  if (!names.empty()) {
    for (const Text& name : names) {
      const Text path = Join(folder, name);
      // A file of setup's kept because it changed is named already.
      bool named = false;
      for (const Text& kept : outcome->kept) named = named || SameText(kept, path);
      if (named) continue;
      Say("kept " + path + ": not installed by setup");
      outcome->kept.push_back(path);
    }
    Say(Text(kind) + " kept " + folder + ": it holds what setup did not install");
    return false;
  }
  Text error;
  if (SysRemoveFolder(folder, &error)) {
    Say(Text(kind) + " removed " + folder);
    ++outcome->removed;
    return true;
  }
  Say(Text(kind) + " failed " + folder + ": " + error);
  ++outcome->failed;
  return false;
}

// The group's links and the group folder, in the common Programs folder
// where setup makes them, or in the user's where the toolkit fell back.
void RemoveGroup(const Record& record, const Place& place, Outcome* outcome) {
  if (record.group.empty()) return;
  const Verdict groupVerdict = CheckShellName(record.group);
  if (groupVerdict != Verdict::kAllowed) {
    Refuse("group", record.group, groupVerdict, outcome);
    return;
  }
  bool found = false;
  for (const Text* programs : {&place.roots.commonPrograms, &place.roots.userPrograms}) {
    if (programs->empty()) continue;
    const Text folder = Join(*programs, record.group);
    if (!SysFolderExists(folder)) continue;
    found = true;
    for (const Text& item : record.items) {
      const Verdict itemVerdict = CheckShellName(item);
      if (itemVerdict != Verdict::kAllowed) {
        Refuse("item", item, itemVerdict, outcome);
        continue;
      }
      RemoveFile("link", Join(folder, item + ".lnk"), Text(), outcome);
    }
    RemoveFolderIfEmpty("group", folder, outcome);
  }
  if (!found) Say("group gone " + record.group);
}

// The logon value goes only while it holds what setup wrote: a person who
// pointed it elsewhere keeps it.
void RemoveLogonValue(const Record& record, Outcome* outcome) {
  if (record.logonName.empty()) return;
  Text now;
  if (!SysReadMachineText(kRunKeyPath, record.logonName, &now)) {
    Say("logon gone " + record.logonName);
    return;
  }
  if (now != record.logonCommand) {
    Say("logon kept " + record.logonName + ": changed since setup");
    return;
  }
  Text error;
  if (SysDeleteMachineValue(kRunKeyPath, record.logonName, &error)) {
    Say("logon removed " + record.logonName);
    ++outcome->removed;
  } else {
    Say("logon failed " + record.logonName + ": " + error);
    ++outcome->failed;
  }
}

// The groups and logon values of installations under other group names
// that setup took over into this record, each by the same rules as the
// record's own.
void RemoveEarlierParts(const EarlierParts& earlier, const Place& place, Outcome* outcome) {
  for (int index = 0; index < earlier.count; ++index) {
    const EarlierPart& part = earlier.parts[index];
    Record one = Record();
    one.group = part.group;
    for (int item = 0; item < part.itemCount; ++item) one.items.emplace_back(part.items[item]);
    one.logonName = part.logonName;
    one.logonCommand = part.logonCommand;
    RemoveGroup(one, place, outcome);
    RemoveLogonValue(one, outcome);
  }
}

// Setup's two values in its install log, each while it still names this
// installation; the log itself once nothing else is in it.
void RemoveLogValues(const Record& record, const Place& place, Outcome* outcome) {
  if (place.installLog.empty()) return;
  if (!SysFileExists(place.installLog)) {
    Say("log gone " + place.installLog);
    return;
  }
  Text value;
  if (!record.group.empty() &&
      SysReadProfileText(place.installLog, kLogGroupSection, kLogGroupKey, &value)) {
    if (SameText(value, record.group)) {
      SysDeleteProfileValue(place.installLog, kLogGroupSection, kLogGroupKey);
    } else {
      Say("log value kept [program group] name: it names another group");
    }
  }
  if (SysReadProfileText(place.installLog, kLogFolderSection, kLogFolderKey, &value)) {
    if (SameFolder(value, place.roots.install)) {
      SysDeleteProfileValue(place.installLog, kLogFolderSection, kLogFolderKey);
    } else {
      Say("log value kept [install directory] path: it names another folder");
    }
  }
  if (SysProfileIsEmpty(place.installLog)) {
    RemoveFile("log", place.installLog, Text(), outcome);
  } else {
    Say("log kept " + place.installLog + ": it holds other values");
  }
}

void RemoveEntry(const Record& record, Outcome* outcome) {
  if (record.entryKey.empty()) return;
  const Verdict verdict = CheckShellName(record.entryKey);
  if (verdict != Verdict::kAllowed) {
    Refuse("entry", record.entryKey, verdict, outcome);
    return;
  }
  const Text key = Text(kUninstallKeyPath) + "\\" + record.entryKey;
  if (!SysMachineKeyExists(key)) {
    Say("entry gone " + record.entryKey);
    return;
  }
  Text error;
  // The record is a value of the entry, and goes with it.
  if (SysDeleteMachineKey(key, &error)) {
    Say("entry removed " + record.entryKey);
    ++outcome->removed;
  } else {
    Say("entry failed " + record.entryKey + ": " + error);
    ++outcome->failed;
  }
}

// Last, the uninstaller's own traces: its file, its folder (the install
// folder, or its protected folder elsewhere).
void RemoveSelfAndFolder(const Place& place, Outcome* outcome) {
  const Text own = FolderOf(place.uninstaller);
  Text error;
  bool atRestart = false;
  if (!SysFileExists(place.uninstaller)) {
    Say("uninstaller gone " + place.uninstaller);
  } else if (!SysRemoveOwnFile(place.uninstaller, &atRestart, &error)) {
    Say("uninstaller failed " + place.uninstaller + ": " + error);
    ++outcome->failed;
  } else if (atRestart) {
    Say("uninstaller removed at the next start " + place.uninstaller);
    outcome->atRestart = true;
  } else {
    Say("uninstaller removed " + place.uninstaller);
  }
  if (!SysFolderExists(own)) return;
  // Installed into the Windows directory or a drive root, say: that folder
  // stays, and what else is in it is not setup's to list.
  if (!IsRemovableInstallFolder(own, place.roots)) {
    Say("folder kept " + own + ": a folder of the system's");
    return;
  }
  if (!outcome->atRestart) {
    RemoveFolderIfEmpty("folder", own, outcome);
    return;
  }
  // Only the own file is left in it until the next start.
  const std::vector<Text> names = SysFolderNames(own);
  if (names.size() == 1 && SameText(Join(own, names[0]), place.uninstaller) &&
      SysRemoveFolderAtRestart(own, &error)) {
    Say("folder removed at the next start " + own);
  } else {
    Say("folder kept " + own + ": it holds what setup did not install");
  }
}

// The folders the copy made above the install folder, innermost first, each
// while nothing else is in it; what is in them is not setup's to list.
void RemoveMadeFolders(const Record& record, const Place& place, Outcome* outcome) {
  for (auto folder = record.folders.rbegin(); folder != record.folders.rend(); ++folder) {
    const Verdict verdict = CheckRecordedFolder(*folder, place.roots);
    if (verdict != Verdict::kAllowed) {
      Refuse("folder", *folder, verdict, outcome);
      continue;
    }
    // The uninstaller's own folder has gone with it.
    if (SameFolder(*folder, FolderOf(place.uninstaller))) continue;
    if (!SysFolderExists(*folder)) {
      Say("folder gone " + *folder);
      continue;
    }
    if (!SysFolderNames(*folder).empty()) {
      Say("folder kept " + *folder + ": it holds what setup did not install");
      continue;
    }
    Text error;
    if (SysRemoveFolder(*folder, &error)) {
      Say("folder removed " + *folder);
      ++outcome->removed;
    } else {
      Say("folder failed " + *folder + ": " + error);
      ++outcome->failed;
    }
  }
}

}  // namespace

void TakeRecordedFolders(const Record& record, Place* place) {
  if (!record.installFolder.empty()) place->roots.install = record.installFolder;
  place->roots.earlier = record.installFolders;
}

bool FindRecord(const Text& uninstaller, Record* record) {
  for (const Text& name : SysMachineSubkeys(kUninstallKeyPath)) {
    Text bytes;
    if (!SysReadMachineBytes(Text(kUninstallKeyPath) + "\\" + name, kRecordValue, &bytes))
      continue;
    ParseRecord(bytes, record);
    if (!record->uninstaller.empty() && SameText(record->uninstaller, uninstaller)) {
      record->entryKey = name;
      return true;
    }
  }
  *record = Record();
  return false;
}

int Outcome::ExitStatus() const {
  if (failed > 0 || refused > 0) return kExitFailed;
  return atRestart ? kExitRestartNeeded : kExitDone;
}

bool FinishRemoval(const Place& place, Outcome* outcome) {
  const Text own = FolderOf(place.uninstaller);
  const std::vector<Text> names = SysFolderNames(own);
  if (names.size() != 1 || !SameText(Join(own, names[0]), place.uninstaller) ||
      !IsRemovableInstallFolder(own, place.roots))
    return false;
  Say("record missing for " + place.uninstaller +
      ": the removal had ended but for the uninstaller and its folder");
  RemoveSelfAndFolder(place, outcome);
  Say("uninstall result " + DecimalText(outcome->ExitStatus()));
  return true;
}

Outcome RemoveInstallation(const Record& record, const Place& place) {
  Outcome outcome;
  for (const Text& line : record.unreadable) {
    Say("record refused " + line);
    ++outcome.refused;
  }
  RemoveFiles(record, place, &outcome);
  RestoreSavedFiles(record.saved, place.roots, &outcome);
  RemoveGroup(record, place, &outcome);
  RemoveLogonValue(record, &outcome);
  RemoveEarlierParts(record.earlier, place, &outcome);
  RemoveLogValues(record, place, &outcome);
  // With a removal that failed, the entry, the record and the uninstaller
  // stay, so that the person can run it again once the cause is gone.
  if (outcome.failed == 0) {
    RemoveEntry(record, &outcome);
    RemoveSelfAndFolder(place, &outcome);
    // An install folder setup did not make stays, with whatever is in it.
    if (!SameFolder(place.roots.install, FolderOf(place.uninstaller)) &&
        SysFolderExists(place.roots.install))
      Say("folder kept " + place.roots.install + ": it was there before setup");
    if (!outcome.atRestart) RemoveMadeFolders(record, place, &outcome);
  } else {
    Say("entry kept " + record.entryKey + ": not everything could be removed");
  }
  Say("driver kept: the display driver stays installed; remove it in Device Manager");
  Say("uninstall result " + DecimalText(outcome.ExitStatus()));
  return outcome;
}

}  // namespace uninstall
