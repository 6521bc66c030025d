// The record as setup wrote it on the whole flow's doubles, read back by the
// uninstaller and removed on the double of the system it would find: the
// files the copy made (as the system would identify them), beside the
// system's own and another program's. Nothing outside what setup installed
// is touched, and the record names this run's uninstaller.
#pragma once

#include <string>
#include <vector>

#include "setup/setup_state.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/host/fakes/fake_files.h"
#include "tests/host/fakes/fake_kernel.h"
#include "tests/host/fakes/fake_registry.h"
#include "tests/host/fakes/fake_toolkit.h"
#include "tests/host/uninstall/fake_system.h"
#include "uninstall/file_identity.h"
#include "uninstall/record_format.h"
#include "uninstall/uninstall_rules.h"
#include "uninstall/uninstall_run.h"

namespace fuzz {

constexpr char kPayloadName[] = "dispcpl.exe";
// Whether the copy made the install folder (else it was there before setup,
// and the uninstaller goes to its protected folder of the Windows directory).
inline bool g_copyMakesInstallFolder = false;

// The copy of the flow's double: each destination folder of the list gets
// one file, listed as copied, as the copy engine lists what it copies.
inline void CopyPayload() {
  std::vector<std::string>& copied = Toolkit().lists["STF_COPIED_FILES"];
  for (const CopyListEntry& entry : Toolkit().copyList) {
    const std::string path = entry.destDir + entry.section + "-" + kPayloadName;
    if (path.size() >= MAX_PATH) continue;
    FakeFilesPut(path, "MZ " + entry.section);
    copied.push_back(path);
  }
  std::string folder = SetupState.DestDir;
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  if (g_copyMakesInstallFolder) Toolkit().lists["STF_CREATED_FOLDERS"] = {folder};
}

inline void CheckRecordReadBack() {
  const std::string entry =
      std::string(kUninstallKeyPath) + "\\" + std::string(SetupState.GroupName);
  FakeRegistryValue value;
  if (!FakeRegistryReadValue(HKEY_LOCAL_MACHINE, entry, kRecordValue, &value)) return;
  FUZZ_CHECK(value.type == REG_BINARY);
  uninstall::Record record;
  uninstall::ParseRecord(value.data, &record);
  FUZZ_CHECK(record.unreadable.empty());
  FUZZ_CHECK(record.files.size() == record.identities.size());
  // The uninstaller's texts are its own string class (uninstall/uninstall_text.h).
  const uninstall::Text windows(Kernel().windowsDirectory);
  // In the install folder when the copy made it; else in its protected
  // folder, the record naming the install folder.
  if (g_copyMakesInstallFolder) {
    FUZZ_CHECK(record.uninstaller == uninstall::Text(SetupState.DestDir) + kUninstallerName);
    FUZZ_CHECK(record.installFolder.empty());
  } else {
    FUZZ_CHECK(record.uninstaller == uninstall::Join(windows, kUninstallerFolderPrefix +
                                                                  uninstall::Text(SetupState.GroupName)) +
                                         "\\" + kUninstallerName);
    FUZZ_CHECK(uninstall::SameFolder(record.installFolder, SetupState.DestDir));
  }

  // The system the uninstaller would find: what setup copied, and what is
  // not setup's.
  ResetSystem();
  const std::vector<uninstall::Text> foreign = {
      windows + "\\win.ini", windows + "\\System32\\kernel32.dll", windows + "\\Fonts\\arial.ttf",
      "C:\\Program Files\\Other\\other.exe"};
  for (const uninstall::Text& file : foreign) {
    AddFile(file);
    SetIdentity(file, "not setup's");
  }
  const std::vector<std::string>& copied = Toolkit().lists["STF_COPIED_FILES"];
  for (const std::string& file : copied) {
    AddFile(uninstall::Text(file));
    char identity[kFileIdentitySize];
    FUZZ_CHECK(FileIdentityOf(file.c_str(), identity));
    SetIdentity(uninstall::Text(file), identity);
  }
  AddFile(record.uninstaller);
  AddMachineKey(kUninstallKeyPath);
  SetMachineBytes(uninstall::Text(entry), kRecordValue, uninstall::Text(value.data));
  uninstall::Record found;
  FUZZ_CHECK(uninstall::FindRecord(record.uninstaller, &found));

  uninstall::Place place;
  place.roots.install = uninstall::FolderOf(record.uninstaller);
  place.roots.windows = windows;
  place.roots.fonts = windows + "\\Fonts";
  place.roots.commonPrograms = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";
  place.uninstaller = record.uninstaller;
  place.installLog = windows + "\\wemsetup.log";
  uninstall::TakeRecordedFolders(found, &place);
  (void)uninstall::RemoveInstallation(found, place);
  for (const uninstall::Text& file : foreign) FUZZ_CHECK(HasFile(file));
}

}  // namespace fuzz
