// The copy engine behind GrcCopyFilesInCopyList: every file of the copy list,
// in the order it was filled, through a temporary file renamed into place. Its
// decisions are here; what it does to the system goes through copy_system.h.
#pragma once

namespace mssetup {

// Results of the copy; every positive one means "not done".
constexpr int kGrcCopied = 0;
constexpr int kGrcFileFailed = 1;  // a file failed (or could not be noted) and the copy stopped
constexpr int kGrcNoSpace = 2;     // a destination drive is too small (size check on)
constexpr int kGrcNoMemory = 3;    // the copy buffer could not be had
// and kGrcUserQuit (48, toolkit_api.h): the user cancelled the copy

// Copies the copy list with the gauge up; the result as above. A result
// other than 0 leaves the reason in the failure reason.
int CopyFilesInCopyList();

}  // namespace mssetup
