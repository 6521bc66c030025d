// The Windows front's own helpers beside the system seam.
#pragma once

#include <windows.h>

#include "uninstall/uninstall_text.h"

namespace uninstall {

// The transcript: created afresh, one line at a time (SysTranscript).
bool OpenTranscript(const Text& path);
void CloseTranscript();

// A whole file of at most limit bytes; *missing tells a file that is not
// there from one that could not be read.
bool ReadWholeFile(const Text& path, DWORD limit, Text* bytes, bool* missing);

}  // namespace uninstall
