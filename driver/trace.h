// The diagnostic sink of the driver installation. The product's sink produces
// no output and changes no state; the host tests link a recording one instead.
#pragma once

#include "platform/platform.h"

// The traces' texts are kept byte for byte, misspellings included: tools and people match on them.
// Both arguments may be null.
void Trace(LPCSTR text, LPCSTR detail);
