// Shared set-up of the flow tests: fresh doubles, a fresh SetupState and
// toolkit layer, and a configuration like the sample medium's.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "setup/setup_state.h"
#include "tests/host/fakes/call_log.h"
#include "tests/host/fakes/fake_kernel.h"
#include "tests/host/fakes/fake_toolkit.h"
#include "tests/host/fakes/fake_user.h"
#include "tests/host/fakes/sample_setup.h"
#include "toolkit/setup_session.h"

// The subsystem doubles record their calls; the driver's result, and whether
// a 0 is the user's cancel, are scripted.
extern int FakeDriverResult;
extern int FakeDriverCancelled;
// The folders (DestDir, with its backslash) that the utility's commands and
// record do not fit.
extern std::set<std::string> FakeFoldersTooLongForTheUtility;

class SpineTest : public ::testing::Test {
 public:
  void SetUp() override {
    ResetProgram();
    FakeDriverResult = 1;
    FakeDriverCancelled = 0;
    FakeFoldersTooLongForTheUtility.clear();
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

  static DialogAnswer Folder(const std::string& folder, const char* utility = "ON",
                             const char* driver = "ON", const char* event = "CONTINUE") {
    return FolderAnswer(folder, utility, driver, event);
  }

  static int Count(const char* name) { return static_cast<int>(CallsOf(name).size()); }

  // What the failure screen gives as the reason.
  static std::string FailureReason() { return Toolkit().symbols["STF_FAILURE_REASON"]; }

  // Every call but those that keep the failure reason and the transcript.
  static std::vector<std::string> CallTextsBesideTheReason() {
    std::vector<std::string> texts;
    for (const RecordedCall& call : CallLog()) {
      if (call.name == "AddTranscriptLine") continue;
      if (!call.args.empty() && call.args[0] == "STF_FAILURE_REASON") continue;
      texts.push_back(CallText(call));
    }
    return texts;
  }
};
