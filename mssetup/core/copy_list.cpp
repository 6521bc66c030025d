#include "mssetup/core/copy_list.h"

#include <vector>

#include "mssetup/core/code_page.h"
#include "mssetup/core/symbol_table.h"
#include "mssetup/core/valid_dir.h"

namespace mssetup {
namespace {

std::shared_ptr<const InfContent>& Sections() {
  static std::shared_ptr<const InfContent> content;
  return content;
}

std::vector<CopyEntry>& Entries() {
  static std::vector<CopyEntry> entries;
  return entries;
}

// A folder that ends in a cut double-byte character would swallow the
// joining backslash as that character's second byte.
bool UsableDir(const char* dir) {
  return dir != nullptr && dir[0] != '\0' && !EndsInLoneLeadByte(dir);
}

void Clear(char* buffer, unsigned size) {
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
}

}  // namespace

void SetFileSections(std::shared_ptr<const InfContent> content) { Sections() = std::move(content); }

bool AddSectionFilesToCopyList(const char* section, const char* sourceDir, const char* destDir) {
  if (section == nullptr || !UsableDir(sourceDir) || !UsableDir(destDir)) return false;
  std::vector<FileEntry> files;
  if (Sections() == nullptr || !Sections()->SectionFiles(section, &files)) return false;
  std::vector<CopyEntry> added;
  for (const FileEntry& file : files) {
    CopyEntry entry{JoinPath(sourceDir, file.source), JoinPath(destDir, file.destination)};
    if (entry.source.size() >= kMaxPath || entry.destination.size() >= kMaxPath) return false;
    added.push_back(std::move(entry));
  }
  Entries().insert(Entries().end(), added.begin(), added.end());
  return true;
}

void ClearCopyList() { Entries().clear(); }

unsigned CopyListCount() { return static_cast<unsigned>(Entries().size()); }

const CopyEntry* CopyListEntry(unsigned index) {
  return index < Entries().size() ? &Entries()[index] : nullptr;
}

bool GetCopyListEntry(unsigned index, char* source, unsigned sourceSize, char* destination,
                      unsigned destinationSize) {
  const CopyEntry* entry = CopyListEntry(index);
  if (entry == nullptr || source == nullptr || destination == nullptr ||
      entry->source.size() >= sourceSize || entry->destination.size() >= destinationSize) {
    Clear(source, sourceSize);
    Clear(destination, destinationSize);
    return false;
  }
  CopyOut(entry->source, source, sourceSize);
  CopyOut(entry->destination, destination, destinationSize);
  return true;
}

}  // namespace mssetup
