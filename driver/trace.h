// The diagnostic sink of the driver installation. The product's sink produces
// no output and changes no state; the host tests link a recording one instead.
#pragma once

#include "platform/platform.h"

// Both arguments may be null.
void Trace(LPCSTR text, LPCSTR detail);
