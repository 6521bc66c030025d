// The folders setup makes get an access control list that lets only
// Administrators and SYSTEM change them and what is in them; users may read
// and run. Inherited by everything inside, and protected from what the
// folders above allow, so that an ordinary user can replace neither the
// utility nor the uninstaller an administrator later runs from the
// programs list. Windows: uninstall/folder_protection_win32.cpp; the host
// tests answer from their doubles.
#pragma once

// The folder's own list replaced by that one, passed on to what is in it.
bool ProtectFolder(const char* path);
