// Double of the file copy the program makes itself (the uninstaller into the
// install folder): files are paths with their bytes, compared without regard
// to the case of ASCII letters.
#pragma once

#include <string>

void FakeFilesPut(const std::string& path, const std::string& bytes);
bool FakeFilesExists(const std::string& path);
bool FakeFilesFolderExists(const std::string& path);  // one CreateDirectoryA made
std::string FakeFilesBytes(const std::string& path);
// A folder that is there, as if it always had been (a folder with a file or
// folder in it is there too).
void FakeFilesPutFolder(const std::string& path);
// A link under path to a file of these bytes (or, with folder, to a folder):
// opens reach the target, as under Wine; only what tells a plain entry
// (PlainFileIdentityOf, IsPlainFolder) sees the link.
void FakeFilesPutLink(const std::string& path, const std::string& bytes, bool folder = false);
// Copies and moves onto this path fail from now on, as on a full disk: a
// copy leaves a cut file under the name.
void FakeFilesFailWritesTo(const std::string& path);
// ProtectFolder (uninstall/folder_protection.h) fails from now on.
void FakeFilesFailProtection(bool fail);
