// The fixture of the utility installation's tests: a destination, a group
// with two items and a startup file, the "Run" key and the uninstaller beside
// setup.exe, and the questions the tests ask of the doubles.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "setup/setup_state.h"
#include "tests/host/fakes/call_log.h"
#include "tests/host/fakes/fake_files.h"
#include "tests/host/fakes/fake_kernel.h"
#include "tests/host/fakes/fake_registry.h"
#include "tests/host/fakes/fake_toolkit.h"
#include "tests/host/fakes/sample_setup.h"
#include "uninstall/record_format.h"
#include "utility/utility_install.h"

constexpr char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kEntryKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Display Utility";

inline void SetText(char* field, size_t size, const std::string& text) {
  ASSERT_LT(text.size(), size);
  (void)std::snprintf(field, size, "%s", text.c_str());
}

class UtilityTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetProgram();
    SetText(SetupState.SourceDir, sizeof SetupState.SourceDir, "D:\\SETUP\\");
    SetText(SetupState.DestDir, sizeof SetupState.DestDir, "C:\\Util\\");
    SetText(SetupState.GroupName, sizeof SetupState.GroupName, "Display Utility");
    SetItem(0, "Display Control Panel", "dispcpl.exe");
    SetItem(1, "Read Me", "readme.txt");
    SetupState.ItemCount = 2;
    SetText(SetupState.StartupFile, sizeof SetupState.StartupFile, "disptray.exe");
    FakeRegistryAddKey(HKEY_LOCAL_MACHINE, kRunKey);
    FakeFilesPut("D:\\SETUP\\wemunins.exe", "MZ uninstaller");
    // The copy made the install folder: the uninstaller goes into it.
    Toolkit().lists["STF_CREATED_FOLDERS"] = {"C:\\Util"};
  }

  static void SetItem(int index, const std::string& name, const std::string& file) {
    SetText(SetupState.ItemNames[index], sizeof SetupState.ItemNames[index], name);
    SetText(SetupState.ItemFiles[index], sizeof SetupState.ItemFiles[index], file);
  }

  // Both routines as the flow calls them: -1 when they returned, else the
  // exit status of the process.
  static int Install() {
    return RunToExit([] {
      BuildUtilityFileList();
      InstallUtilityFiles();
    });
  }

  static bool FailureScreenShown() {
    for (const RecordedCall& call : CallsOf("FDoDialogExt"))
      if (call.args[2] == "400") return true;
    return false;
  }

  static std::vector<std::string> CopyListText() {
    std::vector<std::string> list;
    for (const CopyListEntry& entry : Toolkit().copyList)
      list.push_back(entry.section + " " + entry.sourceDir + " -> " + entry.destDir);
    return list;
  }

  // Nothing after the copy list was made but the run note, which stays.
  static void ExpectNothingInstalled() {
    EXPECT_FALSE(Called("FCreateProgManGroup"));
    EXPECT_FALSE(Called("WritePrivateProfileStringA"));
    for (const RecordedCall& call : CallsOf("RegSetValueExA"))
      EXPECT_EQ(call.args[0], "HKLM\\" + std::string(kRunNoteKeyPath));
    EXPECT_FALSE(FakeRegistryKeyExists(HKEY_LOCAL_MACHINE, kEntryKey));
    EXPECT_TRUE(FakeRegistryKeyExists(HKEY_LOCAL_MACHINE, kRunNoteKeyPath));
  }

  static bool Called(const char* name) { return !CallsOf(name).empty(); }

  // The profile writes to the install log alone (the record has its own file).
  static std::vector<RecordedCall> LogWrites() {
    std::vector<RecordedCall> writes;
    for (const RecordedCall& call : CallsOf("WritePrivateProfileStringA"))
      if (call.args[3] == "wemsetup.log") writes.push_back(call);
    return writes;
  }

  // Calls that reached the logon "Run" key.
  static bool RunKeyTouched() {
    for (const RecordedCall& call : CallLog()) {
      for (const std::string& arg : call.args)
        if (arg.find(kRunKey) != std::string::npos) return true;
    }
    return false;
  }
};
