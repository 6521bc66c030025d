// DisableOtherDisplayServices: only the new driver's service may drive a
// display once it is installed, so every other running one is disabled.
#include <cstring>

#include "driver/display_driver.h"
#include "driver/driver_text.h"
#include "driver/trace.h"

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(SP_PROPCHANGE_PARAMS) == 20, "property-change parameters");
#endif

namespace {

// Room for any service name this program installs; one byte more keeps the
// text terminated whatever the device installer leaves in the buffer.
constexpr DWORD kServiceTextSize = LINE_LEN;

// The SPDRP_SERVICE property of device; an empty text when it cannot be read.
void ReadDeviceService(HDEVINFO set, PSP_DEVINFO_DATA device,
                       char (&service)[kServiceTextSize + 1]) {
  std::memset(service, 0, sizeof service);
  DWORD valueType = REG_NONE;
  if (!SetupDiGetDeviceRegistryPropertyA(set, device, SPDRP_SERVICE, &valueType,
                                         reinterpret_cast<PBYTE>(service), kServiceTextSize,
                                         nullptr))
    service[0] = '\0';
}

}  // namespace

void DisableOtherDisplayServices(HDEVINFO set, PSP_DEVINFO_DATA device) {
  char ownService[kServiceTextSize + 1];
  ReadDeviceService(set, device, ownService);

  char otherService[kServiceTextSize + 1];
  for (DWORD index = 0;; ++index) {
    SP_DEVINFO_DATA record;
    std::memset(&record, 0, sizeof record);
    record.cbSize = sizeof record;
    if (!SetupDiEnumDeviceInfo(set, index, &record)) break;

    ULONG status = 0;
    ULONG problem = 0;
    CM_Get_DevNode_Status(&status, &problem, record.DevInst, 0);
    if ((status & DN_STARTED) == 0) continue;

    // The new device itself stays running even when its own service could
    // not be read at the start. Service names compare with the letters A to Z
    // equal to a to z and all other bytes exactly, whatever the code page.
    ReadDeviceService(set, &record, otherService);
    if (record.DevInst == device->DevInst || SameAsciiText(otherService, ownService)) continue;

    Trace("FOund a Previous service other than this , disable it", otherService);
    SP_PROPCHANGE_PARAMS change = GlobalDisableRequest();
    if (SetupDiSetClassInstallParamsA(set, &record, &change.ClassInstallHeader, sizeof change) &&
        SetupDiChangeState(set, &record))
      Trace("change state OK", nullptr);
  }
}
