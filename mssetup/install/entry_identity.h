// Whether what a path opened is the very entry of a folder that it names, and
// not what a link there points at: the rule behind the link-safe deletes of
// setup's leftover clean-up and of the uninstaller
// (mssetup/win32/MSINSSTF/link_safe_delete.h). No std::string, so that the
// uninstaller takes it without the toolkit's string code.
#pragma once

namespace mssetup {

// What the system tells of an open file or folder (GetFileInformationByHandle,
// GetFinalPathNameByHandle).
struct EntryFacts {
  unsigned long attributes;
  unsigned long volumeSerial;
  const char* finalPath;  // as the system resolves it; nullptr when it cannot tell
};

// True when entry, opened (links not followed) as folder + "\" + name, is a
// plain file (or, with isFolder, a plain folder) of that folder: no reparse
// point, on the folder's volume, and, where the system tells final paths, at
// the folder's final path followed by name (compared without regard to the
// case of ASCII letters). name may hold more than one component ("a\b.dll").
// Under Wine a link to a file shows its target's attributes and opens its
// target whatever the flags, so only the final path gives such a link away;
// on a system that cannot tell final paths a link opened as itself shows
// the reparse attribute.
bool IsPlainEntryOf(const EntryFacts& folder, const EntryFacts& entry, const char* name,
                    bool isFolder);

}  // namespace mssetup
