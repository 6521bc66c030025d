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
// or a dot ("." and ".." included), not a device name (CON, PRN, AUX, NUL,
// COM1-COM9, LPT1-LPT9, alone or with an extension, blanks before it
// included, in any case). The whole
// text is at most kMaxDirLength bytes, so that a file name still fits within
// MAX_PATH, the bound CreateDirectory itself sets (MAX_PATH - 12).
// Characters are stepped in the ANSI code page, so the second byte of a
// double-byte character is never taken for a backslash, and a component that
// ends in a lead byte with no second byte (a cut character) is refused: the
// backslash joined after it would become that character's second byte.
#pragma once

#include <string_view>

namespace mssetup {

constexpr size_t kMaxPath = 260;
constexpr size_t kMaxDirLength = kMaxPath - 12 - 1;

bool IsValidDir(const char* path);

// A reserved device name, alone or before an extension, blanks between
// included, in any case: CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9.
bool IsDeviceName(std::string_view name);

// One component as above; also the rule for names in file sections.
bool IsValidFileName(std::string_view name);

}  // namespace mssetup
