// Double of the file copy the program makes itself (the uninstaller into the
// install folder): files are paths with their bytes, compared without regard
// to the case of ASCII letters.
#pragma once

#include <string>

void FakeFilesPut(const std::string& path, const std::string& bytes);
bool FakeFilesExists(const std::string& path);
bool FakeFilesFolderExists(const std::string& path);  // one CreateDirectoryA made
std::string FakeFilesBytes(const std::string& path);
// Copies and moves onto this path fail from now on, as on a full disk: a
// copy leaves a cut file under the name.
void FakeFilesFailWritesTo(const std::string& path);
// ProtectFolder (uninstall/folder_protection.h) fails from now on.
void FakeFilesFailProtection(bool fail);
