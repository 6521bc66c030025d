// Rules of the install engine (MSINSSTF) that do not depend on the system:
// path pieces of a destination, the names of the copy engine's temporary
// files, the group and item names it accepts, how a program item's command
// line splits into target and arguments, the gauge's texts and position.
//
// Texts are in the ANSI code page and stepped by the toolkit's character
// walker (mssetup/core/code_page.h), so that a double-byte character whose
// second byte is 0x5C or 0x7C is never taken for a backslash or a bar.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mssetup {

using FileExistsTest = std::function<bool(const std::string&)>;

// Offset of the last '\' or '/' of path, std::string::npos when there is none.
size_t LastSeparator(const std::string& path);

// "C:\a\b.exe" -> "C:\a\" and "b.exe"; a path without a separator has no folder.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);

// The part of path that is never created: "C:\", "C:", "\\srv\share\", "\" or "".
std::string RootOf(const std::string& path);

// The working folder of a link to target: the target's folder without its
// trailing backslash, except at a drive root ("C:\util.exe" -> "C:\").
std::string WorkingFolderOf(const std::string& target);

// The folders that must exist for a destination folder, outermost first and
// without the root: "C:\a\b\" -> {"C:\a", "C:\a\b"}; "\\srv\share\x" ->
// {"\\srv\share\x"}. Empty components ("C:\a\\b") are skipped.
std::vector<std::string> FolderChain(const std::string& folder);

// The staging folder that the copy of process pid makes inside a destination
// folder that receives many files: folder + "~setup<pid>.tmp\". Their
// temporary files are made there, so that making one looks through a folder
// of one entry rather than through the destination folder.
std::string StagingFolderFor(const std::string& folder, unsigned long pid);

// The temporary file that a copy to destination goes through, always on the
// destination's drive: in stagingFolder (a StagingFolderFor, or "" for none)
// under the destination's own name when that fits maxChars characters;
// otherwise beside the destination as "~<name>.tmp<pid>", or "~.tmp<pid>"
// when that would not fit; "" when nothing fits.
std::string TempPathFor(const std::string& destination, const std::string& stagingFolder,
                        unsigned long pid, size_t maxChars);

// True when fileName is a temporary file that some run (any process id) left
// behind beside a destination named destName, compared without regard to case.
bool IsStaleTempName(const std::string& fileName, const std::string& destName);

// True when folderName is a staging folder that some run (any process id)
// made: "~setup<digits>.tmp", without regard to case.
bool IsStagingFolderName(const std::string& folderName);

// A group or item name that stays a single entry inside the Programs folder:
// at most maxBytes bytes, not empty, no control characters, none of
// \ / : * ? " < > |, no leading space, no trailing dot or space, not "." or
// "..", no device name (IsDeviceName in mssetup/core/code_page.h), no cut
// double-byte character at the end.
bool IsValidShellName(const std::string& name, size_t maxBytes);

// A program item's command line as target and arguments. A first token in
// double quotes is the target. Otherwise the target is the longest prefix
// ending before a blank (or at the end) that names an existing file with an
// executable extension (.exe .com .bat .cmd); failing that, the longest that
// names any existing file; failing that, the longest with an executable
// extension; failing that, the whole line. So "C:\Program Files\Util\util.exe
// /x" works unquoted. False for an empty line, an unclosed quote or "".
struct SplitCommand {
  std::string target;
  std::string arguments;
};
bool SplitCommandLine(const std::string& commandLine, const FileExistsTest& exists,
                      SplitCommand* out);

// "512 bytes", "12.3 KB", "1.5 MB", "2.0 GB" and "<done> of <total>".
std::string ByteText(uint64_t bytes);
std::string ProgressText(uint64_t done, uint64_t total);

// Bar position in 0..scale for done of total bytes; an empty total is full.
int ProgressPosition(uint64_t done, uint64_t total, int scale);

// Where the gauge's top-left corner goes. x, y of -1, -1 centre it on the
// anchor (the frame, or the work area without one); other values are offsets
// from the anchor's top-left. The result is kept inside the work area.
struct Rect {
  long left;
  long top;
  long right;
  long bottom;
};
struct Point {
  long x;
  long y;
};
Point GaugeOrigin(int x, int y, long width, long height, const Rect& anchor, const Rect& workArea);

// Free space for a copy. One file the copy writes: its destination, the
// bytes of its source and those of the file it replaces (0 when there is none
// or a size is unknown).
struct CopySpace {
  std::string destination;
  uint64_t sourceBytes;
  uint64_t replacedBytes;
};

// What one destination drive (a RootOf root) must have free: the bytes the
// copy adds there (its sources less the files they replace, never below 0)
// plus its largest file, whose temporary copy sits beside the old one until
// the rename. Whole bytes: no rounding to clusters.
struct DriveSpace {
  std::string root;
  uint64_t requiredBytes;
};

// The drives the files go to, in the order of their roots; roots that differ
// only in the case of ASCII letters are one drive.
std::vector<DriveSpace> RequiredSpace(const std::vector<CopySpace>& files);

// Whether a drive with `available` bytes free is too small for `required`;
// one whose free space the system could not tell (nullopt) is not.
bool IsShortOfSpace(uint64_t required, std::optional<uint64_t> available);

// The copy's failure reason when the drive at root is too small.
std::string NoSpaceReason(const std::string& root, uint64_t required, uint64_t available);

}  // namespace mssetup
