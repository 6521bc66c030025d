// Recording doubles of the utility and driver installations' entry routines.
#include <cstdio>

#include "driver/display_driver.h"
#include "tests/host/fakes/call_log.h"
#include "tests/host/fakes/fake_toolkit.h"
#include "tests/host/spine/spine_fixture.h"
#include "utility/utility_install.h"

int FakeDriverResult = 1;
int FakeDriverCancelled = 0;
char DriverFailureReason[512];
int DriverChoiceCancelled = 0;

void BuildUtilityFileList(void) { RecordCall("BuildUtilityFileList"); }
void InstallUtilityFiles(void) { RecordCall("InstallUtilityFiles"); }
void TakeInstallationGuard(void) { RecordCall("TakeInstallationGuard"); }

// Records the answer as "answered INF/MODEL", or "asks" when the user chooses.
int InstallDisplayDriver(HWND owner, LPCSTR sourceDir, const DriverAnswer* answer) {
  RecordCall("InstallDisplayDriver",
             {WindowArg(owner), ArgText(sourceDir),
              answer != nullptr ? "answered " + std::string(answer->infName) + "/" + answer->model
                                : std::string("asks")});
  DriverChoiceCancelled = FakeDriverResult == 0 ? FakeDriverCancelled : 0;
  (void)std::snprintf(DriverFailureReason, sizeof DriverFailureReason, "%s",
                      FakeDriverResult != 0        ? ""
                      : DriverChoiceCancelled != 0 ? "the driver selection was cancelled"
                                                   : "the device installer failed");
  return FakeDriverResult;
}
