// Program groups. There is no Program Manager on NT-class systems any more:
// a group is a folder of shell links in the Programs folder of the Start
// menu, the common one (all users) or the current user's.
//
// Group and item names become single folder and file names there; a name
// that could reach outside (separators, "..", a drive, a device name) is
// refused rather than cleaned up.
#include <windows.h>
// after windows.h, which they build on
#include <objbase.h>
#include <shlobj.h>

#include <string>

#include "mssetup/core/boundary.h"
#include "mssetup/install/install_rules.h"
#include "mssetup/win32/MSINSSTF/install_state.h"
#include "mssetup/win32/toolkit_internal.h"
#include "toolkit/toolkit_api.h"

namespace mssetup {
namespace {

const size_t kLinkSuffixChars = 5;  // "\" + ".lnk" after an item title

bool ProgramsFolder(bool common, std::string* folder) {
  char path[MAX_PATH];
  const int which = (common ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS) | CSIDL_FLAG_CREATE;
  if (FAILED(SHGetFolderPathA(nullptr, which, nullptr, SHGFP_TYPE_CURRENT, path))) return false;
  *folder = path;
  return true;
}

// The folder of the group, or false for a name that is refused or too long.
bool GroupFolder(const std::string& group, bool common, std::string* folder) {
  std::string programs;
  if (!mssetup::IsValidShellName(group, MAX_PATH)) return false;
  if (!ProgramsFolder(common, &programs)) return false;
  *folder = programs + "\\" + group;
  return folder->size() < MAX_PATH;
}

// Where the items of a group go: the common group when it exists, else the
// user's. Items carry no choice of their own.
bool ExistingGroupFolder(const std::string& group, std::string* folder) {
  return (GroupFolder(group, true, folder) && IsExistingFolder(*folder)) ||
         (GroupFolder(group, false, folder) && IsExistingFolder(*folder));
}

// Writes the shell link; COM is started and ended around it so that callers
// need not care about the thread's apartment (one it is in already is kept).
// The shell link object lives in any apartment; a multithreaded one needs no
// window of its own, which a quiet run must not make.
bool SaveShellLink(const std::string& linkPath, const mssetup::SplitCommand& command,
                   const std::string& workingFolder, const std::string& description) {
  const HRESULT started = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  bool saved = false;
  IShellLinkA* link = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&link)))) {
    IPersistFile* file = nullptr;
    wchar_t widePath[MAX_PATH];
    if (SUCCEEDED(link->SetPath(command.target.c_str())) &&
        SUCCEEDED(link->SetArguments(command.arguments.c_str())) &&
        SUCCEEDED(link->SetWorkingDirectory(workingFolder.c_str())) &&
        SUCCEEDED(link->SetDescription(description.c_str())) &&
        SUCCEEDED(link->SetShowCmd(SW_SHOWNORMAL)) &&
        MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, widePath, MAX_PATH) > 0 &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      saved = SUCCEEDED(file->Save(widePath, TRUE));
      file->Release();
    }
    link->Release();
  }
  if (SUCCEEDED(started)) CoUninitialize();
  return saved;
}

}  // namespace
}  // namespace mssetup

// ---------------------------------------------------------------------------
// FCreateProgManGroup: makes the group's folder; a group that exists already
// is fine. groupFile is the old Program Manager's group file, which has no
// meaning for a folder and is ignored. options: 1 (kCommonGroup) puts the
// group in the all-users Programs folder, 0 in the current user's.
BOOL WINAPI FCreateProgManGroup(LPCSTR group, LPCSTR groupFile, INT options) {
  (void)groupFile;
  return mssetup::NoThrow(FALSE, [&] {
    std::string folder;
    if (group == nullptr || !mssetup::GroupFolder(group, (options & kCommonGroup) != 0, &folder)) {
      return FALSE;
    }
    if (!CreateDirectoryA(folder.c_str(), nullptr) && !mssetup::IsExistingFolder(folder)) {
      return FALSE;
    }
    mssetup::TranscriptLine(std::string("group created ") + group);
    return TRUE;
  });
}

// ---------------------------------------------------------------------------
// FShowProgManGroup: showCommand is a ShowWindow command as decimal text
// ("1": normal) and options picks the group as in FCreateProgManGroup.
// Opening an Explorer window over the setup frame would only get in the way,
// so nothing is opened: the call succeeds when the group exists.
BOOL WINAPI FShowProgManGroup(LPCSTR group, LPCSTR showCommand, INT options) {
  (void)showCommand;
  return mssetup::NoThrow(FALSE, [&] {
    std::string folder;
    if (group == nullptr || !mssetup::GroupFolder(group, (options & kCommonGroup) != 0, &folder) ||
        !mssetup::IsExistingFolder(folder)) {
      return FALSE;
    }
    mssetup::TranscriptLine(std::string("group shown ") + group);
    return TRUE;
  });
}

namespace mssetup {
namespace {

BOOL CreateItem(LPCSTR group, LPCSTR title, LPCSTR commandLine, INT options) {
  if (group == nullptr || title == nullptr || commandLine == nullptr) return FALSE;
  std::string folder;
  mssetup::SplitCommand command;
  if (!ExistingGroupFolder(group, &folder) || !mssetup::IsValidShellName(title, MAX_PATH) ||
      folder.size() + kLinkSuffixChars + lstrlenA(title) >= MAX_PATH ||
      !mssetup::SplitCommandLine(commandLine, IsExistingFile, &command)) {
    return FALSE;
  }
  const std::string linkPath = folder + "\\" + title + ".lnk";
  const DWORD attributes = GetFileAttributesA(linkPath.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (!(options & kReplaceItem) || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return FALSE;
    if ((attributes & FILE_ATTRIBUTE_READONLY) &&
        !SetFileAttributesA(linkPath.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY)) {
      return FALSE;
    }
  }
  if (!SaveShellLink(linkPath, command, mssetup::WorkingFolderOf(command.target), title)) {
    return FALSE;
  }
  TranscriptLine(std::string("item created ") + group + " / " + title + " -> " + commandLine);
  return TRUE;
}

}  // namespace
}  // namespace mssetup

// ---------------------------------------------------------------------------
// FCreateProgManItem: a shell link "<title>.lnk" in the group's folder that
// starts commandLine (split into target and arguments, see SplitCommandLine)
// in the target's folder. options: 0x400 (1024, kReplaceItem) replaces an
// item of that title; without it an existing item is kept and the call fails.
BOOL WINAPI FCreateProgManItem(LPCSTR group, LPCSTR title, LPCSTR commandLine, INT options) {
  return mssetup::NoThrow(FALSE,
                          [&] { return mssetup::CreateItem(group, title, commandLine, options); });
}
