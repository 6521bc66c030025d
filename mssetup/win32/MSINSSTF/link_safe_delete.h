// Deleting a file or an empty folder that a hostile user may have replaced
// with a link: setup's clean-up of what killed runs left, and the
// uninstaller's removals. Windows only; no std::string, so that setup.exe and
// the uninstaller (wemunins.exe) take it as it is (uninstall/CMakeLists.txt).
#pragma once

#include <windows.h>

namespace mssetup {

// What DeletePlainEntry gives for an entry that is not a plain file or folder
// of its folder (a link, a junction, something on another volume):
// ERROR_STOPPED_ON_SYMLINK, "stopped after reaching a symbolic link".
constexpr DWORD kNotPlainEntry = 681;

// Deletes name (one or more components, "x.dll" or "~setup9.tmp\x.dll") in
// folder (with or without its trailing backslash): isFolder FALSE for a file,
// TRUE for an empty folder. folder is trusted as it is (it may be reached
// through a link of its own); name is not. The entry is opened without
// following a link at its end, checked to be a plain entry of folder by what
// the opened handle is (IsPlainEntryOf: attributes, volume, final path), and
// deleted through that same handle, so a swap of the name after the check
// cannot redirect the delete. A link is left alone, and so is what it points
// at. ERROR_SUCCESS, kNotPlainEntry, or the system's error (the entry
// missing, a folder not empty, a path too long, a system without delete by
// handle).
DWORD DeletePlainEntry(const char* folder, const char* name, BOOL isFolder);

// Whether entry, opened as path (its last component not followed), is a
// plain file (or, with isFolder, a plain folder) of path's folder by the rule
// DeletePlainEntry applies, for a caller that does more with what it opened
// than delete it: the uninstaller compares a file's identity before its
// delete, setup takes over what a stopped run left. FALSE also when path has
// no folder or the folder cannot be opened.
BOOL IsPlainEntryOpenedAs(HANDLE entry, const char* path, BOOL isFolder);

}  // namespace mssetup
