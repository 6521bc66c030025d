// What the removal does to the system, named for what it does. The Windows
// front defines these over the file, registry and profile services
// (uninstall_win32.cpp); the host tests define them over a double. Registry
// keys are under HKEY_LOCAL_MACHINE. A failure gives the system's error text.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace uninstall {

bool SysFileExists(const std::string& path);  // a file, not a folder
bool SysFolderExists(const std::string& path);
// A file removed only while it is the one expected: opened without
// following links, a link (a reparse point, or a name with more than one
// link to its file) is left alone, and with `identity` set
// (uninstall/file_identity.h) the opened file must have that identity; a
// shell link (.lnk) must be one. What is deleted is what was opened and
// checked, never a link's target.
enum class Removal { kRemoved, kGone, kChanged, kLink, kFailed };
Removal SysRemoveFile(const std::string& path, const std::string& identity, std::string* error);
// A copy setup kept aside (uninstall/saved_files.h) renamed back to
// destination, which must be free: opened without following links, it must
// be a plain file with that identity. kRemoved when it is back; the error
// text, cut to size, when the system refused.
Removal SysRestoreFile(const char* copy, const char* identity, const char* destination,
                       char* error, size_t size);
bool SysRemoveFolder(const std::string& path, std::string* error);  // an empty one
// The names in a folder, "." and ".." left out; a folder's name ends in "\".
std::vector<std::string> SysFolderNames(const std::string& folder);

// The running uninstaller's own file, which the system keeps while it runs:
// gone now (true, *atRestart false), or deleted at the next start (true,
// *atRestart true); false when neither could be arranged.
bool SysRemoveOwnFile(const std::string& path, bool* atRestart, std::string* error);
// An empty folder removed at the next start, once the own file is gone.
bool SysRemoveFolderAtRestart(const std::string& path, std::string* error);

// A string value: false when the key or the value is missing or not text.
bool SysReadMachineText(const std::string& key, const std::string& name, std::string* text);
bool SysMachineKeyExists(const std::string& key);
// The names of the keys directly below key; a binary value's bytes (false
// when the key or the value is missing or not binary).
std::vector<std::string> SysMachineSubkeys(const std::string& key);
bool SysReadMachineBytes(const std::string& key, const std::string& name, std::string* bytes);
bool SysDeleteMachineValue(const std::string& key, const std::string& name, std::string* error);
bool SysDeleteMachineKey(const std::string& key, std::string* error);

// Profile (INI) files by full path. Deleting a value also drops its section
// when nothing is left in it; an empty file has no sections.
bool SysReadProfileText(const std::string& file, const std::string& section,
                        const std::string& key, std::string* value);
void SysDeleteProfileValue(const std::string& file, const std::string& section,
                           const std::string& key);
bool SysProfileIsEmpty(const std::string& file);

// The product's system-wide guard (record_format.h), held until the process
// ends; false while setup or another uninstaller holds it.
bool SysTakeInstallationGuard();

// The transcript's lines are kept byte for byte: tools and people match on them.
// One line of the transcript.
void SysTranscript(const std::string& line);

}  // namespace uninstall
