// The uninstaller's reading of its record and its safety rule: a fuzzed
// record in the entry of an installed system, removed against the double of
// the system. The input: one byte of the code page (odd: 932), then the
// record's text. Whatever the record says, nothing outside what setup
// installed is touched: the system's and another program's files, folders,
// keys and values all stay, a file goes only with its recorded identity, and
// the run ends with a status of the uninstaller's.
#include <set>
#include <vector>

#include "tests/fuzz/core_code_page.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/host/uninstall/fake_system.h"
#include "uninstall/record_format.h"
#include "uninstall/uninstall_rules.h"
#include "uninstall/uninstall_run.h"
#include "uninstall/uninstall_system.h"

namespace {

using uninstall::Text;

const Text kInstall = kSampleInstall;
const Text kPrograms = kSamplePrograms;
const Text kUserPrograms = kSampleUserPrograms;
const Text kEntry = Text(kUninstallKeyPath) + "\\Display Utility";
const Text kOtherEntry = Text(kUninstallKeyPath) + "\\Other Program";

// What setup installed, by path: the files a record may remove.
const std::vector<Text> kInstalled = {
    kInstall + "\\dispcpl.exe", kInstall + "\\readme.txt", "C:\\windows\\disptray.ini",
    "C:\\windows\\Fonts\\dispfont.txt", kPrograms + "\\Display Utility\\Read Me.lnk"};

// What is not setup's, each with an identity no record can know.
const std::vector<Text> kForeign = {
    "C:\\windows\\win.ini",
    "C:\\windows\\regedit.exe",
    "C:\\windows\\System32\\kernel32.dll",
    "C:\\windows\\Fonts\\arial.ttf",
    "C:\\Program Files\\Other\\other.exe",
    kPrograms + "\\StartUp\\Other.lnk",
    kPrograms + "\\Other Group\\Other.lnk",
    kUserPrograms + "\\Other.lnk",
    "C:\\boot.ini"};

void MakeSystem(const Text& record) {
  ResetSystem();
  for (const Text& file : kInstalled) AddFile(file);
  AddFile(kInstall + "\\wemunins.exe");
  for (size_t index = 0; index < kForeign.size(); ++index) {
    AddFile(kForeign[index]);
    SetIdentity(kForeign[index], "not setup's " + uninstall::DecimalText(index * 7919 + 104729));
  }
  AddMachineKey(kUninstallKeyPath);
  SetMachineText(Text(kRunKeyPath), "Other", "C:\\secret 104729\\other.exe");
  SetMachineText(kOtherEntry, "UninstallString", "C:\\Program Files\\Other\\uninstall.exe");
  SetMachineText(kEntry, "UninstallString", "\"" + kInstall + "\\wemunins.exe\"");
  SetMachineBytes(kEntry, kRecordValue, record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz::UseCodePage((data[0] & 1) != 0 ? 932 : 1252);
  const Text text(reinterpret_cast<const char*>(data + 1), size - 1);
  MakeSystem(text);

  uninstall::Record record;
  const bool found = uninstall::FindRecord(kInstall + "\\wemunins.exe", &record);
  // Found only in its own entry, whatever the record names.
  FUZZ_CHECK(!found || record.entryKey == "Display Utility");
  FUZZ_CHECK(record.files.size() == record.identities.size());
  if (found) {
    const uninstall::Outcome outcome = uninstall::RemoveInstallation(record, SamplePlace());
    const int status = outcome.ExitStatus();
    FUZZ_CHECK(status == uninstall::kExitDone || status == uninstall::kExitRestartNeeded ||
               status == uninstall::kExitFailed);
  }
  for (const Text& file : kForeign) FUZZ_CHECK(HasFile(file));
  for (const Text& folder :
       {Text("C:\\windows"), Text("C:\\windows\\System32"),
        Text("C:\\windows\\Fonts"), Text("C:\\Program Files"),
        Text("C:\\Program Files\\Other"), kPrograms, kPrograms + "\\StartUp",
        kPrograms + "\\Other Group", kUserPrograms})
    FUZZ_CHECK(HasFolder(folder));
  FUZZ_CHECK(MachineText(kRunKeyPath, "Other") == "C:\\secret 104729\\other.exe");
  FUZZ_CHECK(HasMachineKey(kOtherEntry));
  FUZZ_CHECK(HasMachineKey(kUninstallKeyPath));
  FUZZ_CHECK(HasMachineKey(kRunKeyPath));
  return 0;
}
