#include "mssetup/install/entry_identity.h"

#include <string_view>

#include "mssetup/core/code_page.h"

namespace mssetup {
namespace {

constexpr unsigned long kFolderAttribute = 0x10;
constexpr unsigned long kReparseAttribute = 0x400;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Whether path is folder, one separator and name.
bool IsPathIn(std::string_view path, std::string_view folder, std::string_view name) {
  if (FolderEndsInBackslash(folder)) folder.remove_suffix(1);
  if (name.empty() || path.size() != folder.size() + 1 + name.size()) return false;
  return EqualNoCase(path.substr(0, folder.size()), folder) && IsSeparator(path[folder.size()]) &&
         EqualNoCase(path.substr(folder.size() + 1), name);
}

}  // namespace

bool IsPlainEntryOf(const EntryFacts& folder, const EntryFacts& entry, const char* name,
                    bool isFolder) {
  if (name == nullptr || *name == '\0') return false;
  if ((entry.attributes & kReparseAttribute) != 0) return false;
  if (((entry.attributes & kFolderAttribute) != 0) != isFolder) return false;
  if ((folder.attributes & kFolderAttribute) == 0 || entry.volumeSerial != folder.volumeSerial) {
    return false;
  }
  if (folder.finalPath == nullptr && entry.finalPath == nullptr) return true;
  if (folder.finalPath == nullptr || entry.finalPath == nullptr) return false;
  return IsPathIn(entry.finalPath, folder.finalPath, name);
}

}  // namespace mssetup
