// What the removal does to the system, named for what it does. The Windows
// front defines these over the file, registry and profile services
// (uninstall_win32.cpp); the host tests define them over a double. Registry
// keys are under HKEY_LOCAL_MACHINE. A failure gives the system's error text.
#pragma once

#include <cstddef>
#include <vector>

#include "uninstall/uninstall_text.h"

namespace uninstall {

bool SysFileExists(const Text& path);  // a file, not a folder
bool SysFolderExists(const Text& path);
// A file removed only while it is the one expected: opened without
// following links, a link (a reparse point, or a name with more than one
// link to its file) is left alone, and with `identity` set
// (uninstall/file_identity.h) the opened file must have that identity; a
// shell link (.lnk) must be one. What is deleted is what was opened and
// checked, never a link's target.
enum class Removal { kRemoved, kGone, kChanged, kLink, kFailed };
Removal SysRemoveFile(const Text& path, const Text& identity, Text* error);
// A copy setup kept aside (uninstall/saved_files.h) renamed back to
// destination, which must be free: opened without following links, it must
// be a plain file with that identity. kRemoved when it is back; the error
// text, cut to size, when the system refused.
Removal SysRestoreFile(const char* copy, const char* identity, const char* destination,
                       char* error, size_t size);
bool SysRemoveFolder(const Text& path, Text* error);  // an empty one
// The names in a folder, "." and ".." left out; a folder's name ends in "\".
std::vector<Text> SysFolderNames(const Text& folder);

// The running uninstaller's own file, which the system keeps while it runs:
// gone now (true, *atRestart false), or deleted at the next start (true,
// *atRestart true); false when neither could be arranged.
bool SysRemoveOwnFile(const Text& path, bool* atRestart, Text* error);
// An empty folder removed at the next start, once the own file is gone.
bool SysRemoveFolderAtRestart(const Text& path, Text* error);

// A string value: false when the key or the value is missing or not text.
bool SysReadMachineText(const Text& key, const Text& name, Text* text);
bool SysMachineKeyExists(const Text& key);
// The names of the keys directly below key; a binary value's bytes (false
// when the key or the value is missing or not binary).
std::vector<Text> SysMachineSubkeys(const Text& key);
bool SysReadMachineBytes(const Text& key, const Text& name, Text* bytes);
bool SysDeleteMachineValue(const Text& key, const Text& name, Text* error);
bool SysDeleteMachineKey(const Text& key, Text* error);

// Profile (INI) files by full path. Deleting a value also drops its section
// when nothing is left in it; an empty file has no sections.
bool SysReadProfileText(const Text& file, const Text& section,
                        const Text& key, Text* value);
void SysDeleteProfileValue(const Text& file, const Text& section,
                           const Text& key);
bool SysProfileIsEmpty(const Text& file);

// The product's system-wide guard (record_format.h), held until the process
// ends; false while setup or another uninstaller holds it.
bool SysTakeInstallationGuard();

// The transcript's lines are kept byte for byte: tools and people match on them.
// One line of the transcript.
void SysTranscript(const Text& line);

}  // namespace uninstall
