// The Windows side of file identities, for the uninstaller's removal: the
// identity of a file already open, and the open that does not follow links.
#pragma once

#include <windows.h>

#include "uninstall/file_identity.h"

bool ReadFileIdentity(HANDLE file, char (&identity)[kFileIdentitySize]);

// ReadFileIdentity of file, opened by the caller (INVALID_HANDLE_VALUE when
// it could not be), which is closed after.
bool ReadIdentityAndClose(HANDLE file, char (&identity)[kFileIdentitySize]);
// A file opened as itself: a link is opened as the link, not its target.
HANDLE OpenWithoutFollowing(const char* path, DWORD access);
