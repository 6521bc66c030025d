#include "uninstall/folder_protection.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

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
