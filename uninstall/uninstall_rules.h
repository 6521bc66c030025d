// The uninstaller's rules that need no system: its command line and exit
// statuses, reading the install record, and the safety rule that decides
// which recorded paths it may delete. Texts are in the ANSI code page; the
// Windows front installs the code page's lead-byte test
// (mssetup::SetLeadByteTest), so the second byte of a double-byte character
// is never taken for a backslash.
#pragma once

#include <string_view>
#include <vector>

#include "uninstall/uninstall_text.h"
#include "uninstall/earlier_parts.h"
#include "uninstall/saved_files.h"

namespace uninstall {

// Exit statuses, the values Windows Installer uses for the same outcomes.
constexpr int kExitDone = 0;              // removed; also when nothing was left to remove
constexpr int kExitRestartNeeded = 3010;  // removed, the last of it at the next start
constexpr int kExitUserQuit = 1602;       // the person chose not to remove it
constexpr int kExitFailed = 1603;         // something stays: a removal failed or was refused
constexpr int kExitAnotherInstallation = 1618;  // setup or another removal was running

// "/quiet" (nothing asked, nothing shown) and "/transcript FILE", in any case
// and order; a value may be in double quotes. Anything else is refused with
// the reason in *problem.
struct Options {
  bool quiet = false;
  Text transcript;  // empty: the default one in the temporary folder
};
bool ParseCommandLine(std::string_view commandLine, Options* options, Text* problem);
// Whether the run may show a box: a command line with /quiet anywhere, in
// any case, shows nothing, even one that is not understood, so a mistyped
// deployment command never waits for a person.
bool IsAttended(std::string_view commandLine);

// The install record (uninstall/record_format.h) as read. A file's value is
// its path, then "|" and its identity (uninstall/file_identity.h) when setup
// could take it; "|" is in no path. Values are taken
// as written, quotes included; a line that is not a section, a key=value
// entry, a comment or blank goes to `unreadable` with its number.
struct Record {
  Text uninstaller;  // the path of the uninstaller this record belongs to
  // The install folder when the uninstaller is in its protected folder
  // elsewhere (setup did not make the install folder); "" when it is the
  // uninstaller's own.
  Text installFolder;
  std::vector<Text> installFolders;  // earlier installations' folders under this entry
  std::vector<Text> files;
  std::vector<Text> identities;  // each file's, "" when the record has none
  std::vector<Text> folders;  // outermost first, as the copy made them
  Text group;
  std::vector<Text> items;
  Text logonName;
  Text logonCommand;
  EarlierParts earlier;  // groups and logon values of installations under other names
  SavedFiles saved;      // files from before setup, kept aside, to put back
  Text entryKey;  // the entry's own key, where the record was found; not read from it
  std::vector<Text> unreadable;  // "line N: TEXT"
};
void ParseRecord(std::string_view text, Record* record);

// The folders setup writes to, as this run of the uninstaller finds them on
// the system (never from the record): the install folder (the uninstaller's
// own), the Windows directory, its fonts folder and the Programs folders.
struct Roots {
  Text install;
  std::vector<Text> earlier;  // earlier install folders the record names
  Text windows;
  Text fonts;
  Text commonPrograms;
  Text userPrograms;
};

enum class Verdict {
  kAllowed,
  kNotFullPath,   // relative, drive-relative, "/" separators, empty
  kParentStep,    // a "." or ".." component
  kDeviceName,    // \\.\ or \\?\ paths, or a device name such as NUL or COM1.txt
  kSystemFolder,  // in the system folders of the Windows directory
  kOutside,       // not directly in one of the roots
  kBadName,       // a name no file of setup's can have
};

// A recorded file may be deleted only when it is a full path naming a file
// directly inside one of the roots (setup copies single names to those
// folders, never into folders below them), outside the system folders.
Verdict CheckRecordedFile(std::string_view path, const Roots& roots);
// The install folder may go once empty, unless it is a folder of the
// system's own: a drive root, the Windows directory or a folder in it that
// setup writes to, a Programs folder. Setup never made those.
bool IsRemovableInstallFolder(std::string_view folder, const Roots& roots);
// A recorded folder may go, once empty, only when it is the install folder
// or holds it (a parent the copy made for it), and is no folder of the
// system's.
Verdict CheckRecordedFolder(std::string_view folder, const Roots& roots);
// A group or item name from the record: one name inside the Programs folder.
Verdict CheckShellName(std::string_view name);
// Why a path or name was refused, for the transcript: "holds . or ..".
const char* VerdictText(Verdict verdict);

// Case-insensitive for ASCII letters, exact for every other character: the
// toolkit's case fold (mssetup::EqualNoCase).
bool SameText(std::string_view first, std::string_view second);
// The same folder, with or without one trailing backslash.
bool SameFolder(std::string_view first, std::string_view second);
// dir and name with one backslash between them.
Text Join(std::string_view dir, std::string_view name);
// The folder of path, with its trailing backslash; "" without one.
Text FolderOf(std::string_view path);

// Whether a file opened now (its identity as uninstall/file_identity.h writes
// it: "SIZE SERIAL-INDEX HASH") is the one setup recorded: the same size, the
// same volume and the same bytes. Its file index may differ: a reinstall puts
// each file in place by renaming a new copy of the same bytes over it, so a
// reinstall stopped before it rewrote the record leaves files that only their
// index tells from the earlier record's. A link is told by the open itself.
bool IsRecordedFile(const char* recorded, const char* now);

}  // namespace uninstall
