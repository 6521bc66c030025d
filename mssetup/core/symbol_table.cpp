#include "mssetup/core/symbol_table.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "mssetup/core/code_page.h"
#include "mssetup/core/setupnt_ini.h"

namespace mssetup {
namespace {

// Symbols set by name, keyed by NameKey; they hide the file's.
std::map<std::string, std::string>& Symbols() {
  static std::map<std::string, std::string> symbols;
  return symbols;
}

// The files opened, the latest last; a later file's names hide an earlier's.
std::vector<std::shared_ptr<const InfContent>>& FileSymbols() {
  static std::vector<std::shared_ptr<const InfContent>> files;
  return files;
}

// Whether every symbol of earlier is one of later's too, so that no name
// can be read from earlier any more. A file's names are distinct, so a file
// with more symbols than later cannot be; the same text again is a quick yes.
bool HidesAll(const InfContent& later, const InfContent& earlier) {
  if (earlier.SymbolCount() > later.SymbolCount()) return false;
  if (later.SameText(earlier)) return true;
  size_t ignored = 0;
  for (size_t i = 0; i < earlier.SymbolCount(); ++i)
    if (!later.FindSymbolIndex(earlier.SymbolName(i), &ignored)) return false;
  return true;
}

// The value of a symbol: set by name, else from the latest file that has it,
// else none.
bool FindSymbolValue(std::string_view name, std::string_view* value) {
  auto found = Symbols().find(NameKey(name));
  if (found != Symbols().end()) {
    *value = found->second;
    return true;
  }
  return std::any_of(FileSymbols().rbegin(), FileSymbols().rend(),
                     [&](const auto& file) { return file->FindSymbol(name, value); });
}

std::map<std::string, std::vector<std::string>>& Lists() {
  static std::map<std::string, std::vector<std::string>> lists;
  return lists;
}

bool UsableName(const char* name) { return name != nullptr && name[0] != '\0'; }

const std::vector<std::string>* FindList(const char* list) {
  if (!UsableName(list)) return nullptr;
  auto found = Lists().find(NameKey(list));
  return found == Lists().end() ? nullptr : &found->second;
}

}  // namespace

std::string NameKey(std::string_view name) {
  std::string key(name);
  unsigned folded = 0;
  for (size_t at = 0; at < key.size();) {
    const size_t length = FoldedCharacter(key.data(), key.size(), at, &folded);
    if (length == 1) key[at] = static_cast<char>(folded);
    at += length;
  }
  return key;
}

unsigned CopyOut(std::string_view value, char* buffer, unsigned size) {
  if (buffer != nullptr && size > 0) {
    size_t copied = value.size() < size ? value.size() : size - 1;
    if (copied > 0) std::memcpy(buffer, value.data(), copied);
    buffer[copied] = '\0';
  }
  // A value beyond the range of the result still reports "does not fit".
  return value.size() > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned>(value.size());
}

unsigned FailedRead(char* buffer, unsigned size) noexcept {
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  return 0xFFFFFFFFu;
}

unsigned GetSymbolValue(const char* name, char* buffer, unsigned size) {
  std::string_view value;
  if (!UsableName(name) || !FindSymbolValue(name, &value)) return CopyOut("", buffer, size);
  return CopyOut(value, buffer, size);
}

bool SetSymbolValue(const char* name, const char* value) {
  if (!UsableName(name) || value == nullptr) return false;
  Symbols()[NameKey(name)] = value;
  return true;
}

std::string SymbolValue(std::string_view name) {
  std::string_view value;
  return FindSymbolValue(name, &value) ? std::string(value) : std::string();
}

void AddFileSymbols(const std::shared_ptr<const InfContent>& content) {
  std::vector<std::shared_ptr<const InfContent>>& files = FileSymbols();
  files.push_back(content);  // the one step that can fail: nothing changed yet
  std::map<std::string, std::string>& set = Symbols();
  std::string_view ignored;
  for (auto it = set.begin(); it != set.end();)
    it = content->FindSymbol(it->first, &ignored) ? set.erase(it) : std::next(it);
  // An earlier file that the new one hides whole is let go: a setupNT.ini
  // opened again, for one, does not keep a copy of the file for each time.
  files.erase(std::remove_if(files.begin(), files.end() - 1,
                             [&](const auto& file) { return HidesAll(*content, *file); }),
              files.end() - 1);
}

unsigned short GetListLength(const char* list) {
  const std::vector<std::string>* items = FindList(list);
  return items == nullptr ? 0 : static_cast<unsigned short>(items->size());
}

unsigned GetListItem(const char* list, unsigned index, char* buffer, unsigned size) {
  const std::vector<std::string>* items = FindList(list);
  if (items == nullptr || index < 1 || index > items->size()) return CopyOut("", buffer, size);
  return CopyOut((*items)[index - 1], buffer, size);
}

bool AddListItem(const char* list, const char* value) {
  if (!UsableName(list) || value == nullptr) return false;
  std::vector<std::string>& items = Lists()[NameKey(list)];
  if (items.size() >= kMaxListItems) return false;
  items.emplace_back(value);
  return true;
}

bool ReplaceListItem(const char* list, unsigned index, const char* value) {
  if (!UsableName(list) || value == nullptr) return false;
  auto found = Lists().find(NameKey(list));
  if (found == Lists().end() || index < 1 || index > found->second.size()) return false;
  found->second[index - 1] = value;
  return true;
}

void ClearSymbols() {
  Symbols().clear();
  FileSymbols().clear();
  Lists().clear();
}

}  // namespace mssetup
