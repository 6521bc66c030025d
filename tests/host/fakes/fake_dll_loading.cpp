// The restriction of the DLL search: on the host there is nothing to restrict;
// the double records that the entry routine asked for it, and when.
#include "setup/dll_loading.h"
#include "tests/host/fakes/call_log.h"

void RestrictDllSearch(void) { RecordCall("RestrictDllSearch"); }
