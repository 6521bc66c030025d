// The diagnostic sink of the driver installation. The product's sink does
// nothing: it produces no output and changes no state. The host tests link a
// recording one instead and read the texts.
#pragma once

#include "platform/platform.h"

// The traces' texts are kept byte for byte, misspellings included, because
// the host tests read them. Both arguments may be null.
void Trace(LPCSTR text, LPCSTR detail);
