// The Windows front's own helpers beside the system seam.
#pragma once

#include <windows.h>

#include <string>

namespace uninstall {

// The transcript: created afresh, one line at a time (SysTranscript).
bool OpenTranscript(const std::string& path);
void CloseTranscript();

// A whole file of at most limit bytes; *missing tells a file that is not
// there from one that could not be read.
bool ReadWholeFile(const std::string& path, DWORD limit, std::string* bytes, bool* missing);

}  // namespace uninstall
