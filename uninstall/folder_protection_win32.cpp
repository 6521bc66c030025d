// What setup alone calls to protect what it installed (the uninstaller links
// none of it): the access list of a folder setup made, and the plain-entry
// checks of file_identity.h for taking over what a stopped run made.
#include "uninstall/folder_protection.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <cstring>

#include "uninstall/file_identity.h"
#include "uninstall/file_identity_win32.h"

namespace {

// Protected (P), inherited by folders and files below (OICI): full control
// for SYSTEM and Administrators, read and run (0x1200a9) for users.
constexpr char kFolderAcl[] = "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";

}  // namespace

bool ProtectFolder(const char* path) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(kFolderAcl, SDDL_REVISION_1,
                                                            &descriptor, nullptr))
    return false;
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL acl = nullptr;
  bool ok = GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted) && present;
  // SetNamedSecurityInfo passes the inheritable entries on to what the
  // folder already holds.
  ok = ok && SetNamedSecurityInfoA(const_cast<char*>(path), SE_FILE_OBJECT,
                                   DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                   nullptr, nullptr, acl, nullptr) == ERROR_SUCCESS;
  LocalFree(descriptor);
  return ok;
}

namespace {

// Vista's; missing on XP, where a link opened as itself shows the reparse
// attribute instead.
using FinalPathCall = DWORD(WINAPI*)(HANDLE, LPSTR, DWORD, DWORD);

// Looked up at each call (a few per file taken over): a local static with a
// run-time initializer would bring in the C++ runtime's guard for it.
FinalPathCall FinalPathByHandle(void) {
  return reinterpret_cast<FinalPathCall>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32"), "GetFinalPathNameByHandleA")));
}

bool SameAscii(const char* first, const char* second) {
  for (;; ++first, ++second) {
    char one = *first;
    char other = *second;
    if (one >= 'a' && one <= 'z') one = static_cast<char>(one - 'a' + 'A');
    if (other >= 'a' && other <= 'z') other = static_cast<char>(other - 'a' + 'A');
    if (one != other) return false;
    if (one == '\0') return true;
  }
}

// Whether the open handle is path itself, as the system resolves it: a link
// on the way or at the end gives another final path (under Wine, which opens
// a file link's target whatever the flags, that is the only sign of one).
bool IsAtItsOwnPath(HANDLE handle, const char* path) {
  const FinalPathCall call = FinalPathByHandle();
  if (call == nullptr) return true;
  char resolved[1024];
  const DWORD chars = call(handle, resolved, sizeof resolved, 0);
  if (chars == 0 || chars >= sizeof resolved) return false;
  if (std::strncmp(resolved, "\\\\?\\UNC\\", 8) == 0) {
    resolved[6] = '\\';
    return SameAscii(resolved + 6, path);
  }
  return std::strncmp(resolved, "\\\\?\\", 4) == 0 && SameAscii(resolved + 4, path);
}

// path opened as itself (a link there not followed) when it is a plain entry:
// a folder (with folder) or a file of one name, no reparse point, at its
// own final path; else INVALID_HANDLE_VALUE.
HANDLE OpenPlain(const char* path, bool folder) {
  HANDLE entry = CreateFileA(path, folder ? FILE_READ_ATTRIBUTES : GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (entry == INVALID_HANDLE_VALUE) return entry;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(entry, &info) &&
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
          (folder ? FILE_ATTRIBUTE_DIRECTORY : 0u) &&
      (folder || info.nNumberOfLinks == 1) && IsAtItsOwnPath(entry, path))
    return entry;
  CloseHandle(entry);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

bool PlainFileIdentityOf(const char* path, char (&identity)[kFileIdentitySize]) {
  HANDLE file = OpenPlain(path, false);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool ok = ReadFileIdentity(file, identity);
  CloseHandle(file);
  return ok;
}

bool IsPlainFolder(const char* path) {
  HANDLE folder = OpenPlain(path, true);
  if (folder == INVALID_HANDLE_VALUE) return false;
  CloseHandle(folder);
  return true;
}
