// The product's diagnostic sink: the driver installation reports through it,
// and nothing of it reaches the user.
#include "driver/trace.h"

void Trace(LPCSTR, LPCSTR) {}
