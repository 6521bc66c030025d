// Shared set-up of the flow tests: fresh doubles, a fresh SetupState and
// toolkit layer, and a configuration like the sample medium's.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/setup_state.h"
#include "tests/host/fakes/call_log.h"
#include "tests/host/fakes/fake_kernel.h"
#include "tests/host/fakes/fake_toolkit.h"
#include "tests/host/fakes/fake_user.h"
#include "toolkit/setup_session.h"

// The subsystem doubles record their calls; the driver's result is scripted.
extern int FakeDriverResult;

class SpineTest : public ::testing::Test {
 public:
  void SetUp() override {
    ResetAllFakes();
    SetupState = SetupStateRecord();
    SetupHandle = 0;
    FailureExitActive = 0;
    FakeDriverResult = 1;
  }

  // A medium offering both components.
  static void ScriptConfiguration() {
    auto& symbols = Toolkit().symbols;
    symbols["APP_BITMAP"] = "1";
    symbols["APP_TITLE"] = "Display Adapter Setup";
    symbols["APP_DEST_PATH"] = "C:\\Program Files\\Display Utility\\";
    symbols["STF_SRCDIR"] = "D:\\SETUP\\";
    symbols["APP_PROGRAM_GROUP"] = "Display Utility";
    symbols["APP_PROGRAM_ITEM_NAME1"] = "Display Control Panel";
    symbols["APP_PROGRAM_ITEM_FILE1"] = "dispcpl.exe";
    symbols["APP_STARTUP"] = "disptray.exe";
    symbols["APP_INSTALL_UTILITY"] = "1";
    symbols["APP_INSTALL_DRIVER"] = "1";
  }

  // The dialogs shown, in order, by number.
  static std::vector<int> DialogsShown() {
    std::vector<int> shown;
    for (const RecordedCall& call : CallsOf("FDoDialogExt"))
      shown.push_back(std::stoi(call.args[2]));
    return shown;
  }

  // Shown dialogs and removals in order: "100", "pop 1", "pop -1".
  static std::vector<std::string> DialogTrail() {
    std::vector<std::string> trail;
    for (const RecordedCall& call : CallLog()) {
      if (call.name == "FDoDialogExt") trail.push_back(call.args[2]);
      if (call.name == "FKillNDialogs") trail.push_back("pop " + call.args[0]);
    }
    return trail;
  }

  static DialogAnswer Event(const char* event) {
    DialogAnswer answer;
    answer.event = event;
    return answer;
  }

  // A showing of the custom dialog that hands in a folder and two states.
  static DialogAnswer Folder(const std::string& folder, const char* utility = "ON",
                             const char* driver = "ON", const char* event = "CONTINUE") {
    DialogAnswer answer;
    answer.event = event;
    answer.symbols["EditTextOut"] = folder;
    answer.listItems["CheckItemsState"] = {{1, utility}, {2, driver}};
    return answer;
  }

  static int Count(const char* name) { return static_cast<int>(CallsOf(name).size()); }
};
