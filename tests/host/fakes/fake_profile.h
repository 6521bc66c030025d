// Double of the profile (INI) file calls over an in-memory set of files:
// GetPrivateProfileStringA, GetPrivateProfileIntA, WritePrivateProfileStringA,
// WritePrivateProfileSectionA.
// A bare file name is a file in the Windows directory of the kernel's double
// (Kernel().windowsDirectory).
// The same files serve the device installer's double as the INF files of a
// folder.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

// Puts a file with this text at path (CR LF or LF lines).
void FakeProfileSetFile(const std::string& path, const std::string& text);
bool FakeProfileFileExists(const std::string& path);
// The file's text as the profile calls left it: "[section]" and "key=value"
// lines ending in CR LF; empty for a missing file.
std::string FakeProfileFileText(const std::string& path);
// Every WritePrivateProfileStringA and WritePrivateProfileSectionA fails from now on.
void FakeProfileFailWrites(bool fail);

// For the other doubles, without logging a call: the paths of the files in
// a folder (not below it) whose names end in ".inf".
std::vector<std::string> FakeProfileInfFilesIn(const std::string& folder);
// The entries of a section in order, key and value trimmed, quotes kept; a
// line without "=" is a key with an empty value. False for a missing file or
// section.
bool FakeProfileSection(const std::string& path, const std::string& section,
                        std::vector<std::pair<std::string, std::string>>* entries);
