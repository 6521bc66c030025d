// The copy list: the files the copy engine copies, in the order their
// sections were added. Each entry holds full paths, the folder and the name
// joined with one backslash (none added when the folder ends in one).
#pragma once

#include <memory>
#include <string>

#include "mssetup/core/setupnt_ini.h"

namespace mssetup {

struct CopyEntry {
  std::string source;
  std::string destination;
};

// Installs the file sections of the open setupNT.ini (FOpenInf); nullptr
// for none.
void SetFileSections(std::shared_ptr<const InfContent> content);

// Adds every file of the section. Fails, adding none of them, when the
// section does not exist, a folder is missing or empty, or a joined path
// would not fit MAX_PATH with its NUL: a path is never cut.
bool AddSectionFilesToCopyList(const char* section, const char* sourceDir, const char* destDir);
void ClearCopyList();
unsigned CopyListCount();
// Entry index counted from 0. Fails when index is past the end or a buffer
// cannot hold its path and NUL (nothing is cut; both buffers are then empty).
bool GetCopyListEntry(unsigned index, char* source, unsigned sourceSize, char* destination,
                      unsigned destinationSize);
const CopyEntry* CopyListEntry(unsigned index);

}  // namespace mssetup
