// What every test of the program starts from: fresh doubles, a fresh
// SetupState and toolkit layer, and a configuration like the sample medium's.
#pragma once

#include <string>

#include "setup/setup_state.h"
#include "tests/host/fakes/call_log.h"
#include "tests/host/fakes/fake_toolkit.h"
#include "toolkit/setup_session.h"

inline void ResetProgram() {
  ResetAllFakes();
  SetupState = SetupStateRecord();
  SetupHandle = 0;
  FailureExitActive = 0;
  FailureExitStatus = kExitFailed;
}

// setupNT.ini's symbols of a medium offering both components.
inline void ScriptSampleConfiguration() {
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

// A showing of the custom installation dialog that hands in a folder and the
// two check states.
inline DialogAnswer FolderAnswer(const std::string& folder, const char* utility = "ON",
                                 const char* driver = "ON", const char* event = "CONTINUE") {
  DialogAnswer answer;
  answer.event = event;
  answer.symbols["EditTextOut"] = folder;
  answer.listItems["CheckItemsState"] = {{1, utility}, {2, driver}};
  return answer;
}
