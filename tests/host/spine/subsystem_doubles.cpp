// Recording doubles of the utility and driver installations' entry routines.
#include <cstdio>
#include <set>
#include <string>

#include "driver/display_driver.h"
#include "tests/host/fakes/call_log.h"
#include "tests/host/fakes/fake_toolkit.h"
#include "tests/host/spine/spine_fixture.h"
#include "utility/utility_install.h"

int FakeDriverResult = 1;
int FakeDriverCancelled = 0;

std::set<std::string> FakeFoldersTooLongForTheUtility;

void BuildUtilityFileList(void) { RecordCall("BuildUtilityFileList"); }
void InstallUtilityFiles(void) { RecordCall("InstallUtilityFiles"); }
void CheckEntrySymbols(void) { RecordCall("CheckEntrySymbols"); }
bool UtilityFitsFolder(void) {
  RecordCall("UtilityFitsFolder", {ArgText(SetupState.DestDir)});
  return FakeFoldersTooLongForTheUtility.count(SetupState.DestDir) == 0;
}
bool RecordFitsInstallFolder(void) { return true; }
void TakeInstallationGuard(void) { RecordCall("TakeInstallationGuard"); }

// Records the answer as "answered INF/MODEL", or "asks" when the user chooses.
int InstallDisplayDriver(HWND owner, LPCSTR sourceDir, const DriverAnswer* answer,
                         DriverOutcome* outcome) {
  RecordCall("InstallDisplayDriver",
             {WindowArg(owner), ArgText(sourceDir),
              answer != nullptr ? "answered " + std::string(answer->infName) + "/" + answer->model
                                : std::string("asks")});
  outcome->cancelled = FakeDriverResult == 0 ? FakeDriverCancelled : 0;
  (void)std::snprintf(outcome->reason, sizeof outcome->reason, "%s",
                      FakeDriverResult != 0     ? ""
                      : outcome->cancelled != 0 ? "the driver selection was cancelled"
                                                : "the device installer failed");
  return FakeDriverResult;
}
