// What the toolkit accepts as a folder to install into (FValidDir) and as a
// file name in a file section. The rule, also in docs/setupnt-ini.md:
//
// A folder is an absolute path, either a drive letter "X:" followed by
// nothing or by "\" and components ("C:", "C:\", "C:\Program Files\App",
// one trailing backslash allowed), or a UNC path "\\server\share" with
// optional further components. Relative and drive-relative paths ("App",
// "\App", "C:App") are refused. Every component is a valid name: not empty
// (no doubled backslash except the UNC prefix), none of < > : " / | ? * or a
// control character (":" only as the drive letter's), not ending in a space
// or a dot ("." and ".." included), not a device name (IsDeviceName in
// mssetup/core/code_page.h). The whole
// text is at most kMaxDirLength bytes, so that a file name still fits within
// MAX_PATH, the bound CreateDirectory itself sets (MAX_PATH - 12).
// Characters are stepped in the ANSI code page, so the second byte of a
// double-byte character is never taken for a backslash, and a component that
// ends in a lead byte with no second byte (a cut character) is refused: the
// backslash joined after it would become that character's second byte.
#pragma once

#include <string_view>

#include "mssetup/core/code_page.h"

namespace mssetup {

constexpr size_t kMaxPath = 260;
constexpr size_t kMaxDirLength = kMaxPath - 12 - 1;

bool IsValidDir(const char* path);

// One component as above; also the rule for names in file sections.
bool IsValidFileName(std::string_view name);

// What one pass over text from a position finds for the file-name rule:
// positions in text, std::string_view::npos for none. Characters are stepped
// by the code page's lead bytes as the walker steps them. With
// toValueEnd the pass ends at the first ; # " or comma byte, where a bare
// value of a file line ends (a byte-wise stop, even as a second byte), so
// that such a name is read and judged in one pass; else at the end of text.
struct NameScan {
  size_t end = 0;                             // where the pass stopped
  size_t forbidden = std::string_view::npos;  // first forbidden character
  size_t lastLead = std::string_view::npos;   // lead byte of the last double-byte character
  bool equals = false;                        // an = byte anywhere
};
NameScan ScanName(std::string_view text, size_t from, bool toValueEnd);

// The rule on text[from, end), a part of what scan went over (end <= scan.end,
// and only blanks between end and scan.end).
bool IsValidScannedName(std::string_view text, size_t from, size_t end, const NameScan& scan);

}  // namespace mssetup
