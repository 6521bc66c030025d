// Recording doubles of the utility and driver installations' entry routines.
#include "driver/display_driver.h"
#include "tests/host/fakes/call_log.h"
#include "tests/host/fakes/fake_toolkit.h"
#include "tests/host/spine/spine_fixture.h"
#include "utility/utility_install.h"

int FakeDriverResult = 1;

void BuildUtilityFileList(void) { RecordCall("BuildUtilityFileList"); }
void InstallUtilityFiles(void) { RecordCall("InstallUtilityFiles"); }

int InstallDisplayDriver(HWND owner, LPCSTR sourceDir) {
  RecordCall("InstallDisplayDriver", {WindowArg(owner), ArgText(sourceDir)});
  return FakeDriverResult;
}
