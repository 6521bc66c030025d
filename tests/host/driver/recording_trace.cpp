// The trace sink of the tests: every trace goes into the call log, in order
// with the platform calls around it.
#include "driver/trace.h"
#include "tests/host/fakes/call_log.h"

void Trace(LPCSTR text, LPCSTR detail) { RecordCall("Trace", {ArgText(text), ArgText(detail)}); }
