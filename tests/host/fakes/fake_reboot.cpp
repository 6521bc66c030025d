// Double of the device installer's restart prompt.
#include "platform/platform.h"
#include "tests/host/fakes/call_log.h"
#include "tests/host/fakes/fake_toolkit.h"

INT WINAPI SetupPromptReboot(HSPFILEQ fileQueue, HWND owner, BOOL scanOnly) {
  RecordCall("SetupPromptReboot", {ArgPtr(fileQueue), WindowArg(owner), ArgText(scanOnly)});
  return 0;
}
