// What setup alone calls to protect what it installed (the uninstaller links
// none of it): the access list of a folder setup made, and the plain-entry
// checks of file_identity.h for taking over what a stopped run made.
#include "uninstall/folder_protection.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>


#include "mssetup/win32/MSINSSTF/link_safe_delete.h"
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

// path opened as itself (a link there not followed) when it is a plain entry
// of its folder by the rule of setup's link-safe deletes (under Wine, which
// opens a file link's target whatever the flags, only the final path gives
// such a link away): a folder (with folder) or a file of one name; else
// INVALID_HANDLE_VALUE.
HANDLE OpenPlain(const char* path, bool folder) {
  HANDLE entry = CreateFileA(path, folder ? FILE_READ_ATTRIBUTES : GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (entry == INVALID_HANDLE_VALUE) return entry;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(entry, &info) &&
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
          (folder ? FILE_ATTRIBUTE_DIRECTORY : 0u) &&
      (folder || info.nNumberOfLinks == 1) && mssetup::IsPlainEntryOpenedAs(entry, path, folder))
    return entry;
  CloseHandle(entry);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

bool PlainFileIdentityOf(const char* path, char (&identity)[kFileIdentitySize]) {
  return ReadIdentityAndClose(OpenPlain(path, false), identity);
}

bool IsPlainFolder(const char* path) {
  HANDLE folder = OpenPlain(path, true);
  if (folder == INVALID_HANDLE_VALUE) return false;
  CloseHandle(folder);
  return true;
}
