#include "mssetup/core/valid_dir.h"

#include <vector>

#include "mssetup/core/byte_classes.h"
#include "mssetup/core/code_page.h"
#include "mssetup/core/symbol_table.h"

namespace mssetup {
namespace {

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// stemEnd: where the first dot is, or the name's length.
bool IsDeviceName(std::string_view name, size_t stemEnd) {
  // The system ignores blanks between a device name and its extension.
  std::string_view stem = name.substr(0, stemEnd);
  while (!stem.empty() && (stem.back() == ' ' || stem.back() == '\t')) stem.remove_suffix(1);
  if (stem.size() != 3 && stem.size() != 4) return false;
  std::string base = NameKey(stem);
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
  return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
         base[3] >= '1' && base[3] <= '9';
}

// Splits at one-byte backslashes, stepping characters in the code page.
std::vector<std::string_view> SplitComponents(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  size_t at = 0;
  while (at < path.size()) {
    size_t length = CharLength(path, at);
    if (length == 1 && path[at] == '\\') {
      parts.push_back(path.substr(start, at - start));
      start = at + 1;
    }
    at += length;
  }
  parts.push_back(path.substr(start));
  return parts;
}

bool AllValid(const std::vector<std::string_view>& parts, size_t from) {
  for (size_t i = from; i < parts.size(); ++i) {
    if (!IsValidFileName(parts[i])) return false;
  }
  return true;
}

}  // namespace

// A dot is never the second byte of a double-byte character, so the first
// dot byte ends the stem.
bool IsDeviceName(std::string_view name) {
  const size_t dot = name.find('.');
  return IsDeviceName(name, dot == std::string_view::npos ? name.size() : dot);
}

bool IsValidFileName(std::string_view name) {
  if (name.empty() || name.back() == ' ' || name.back() == '.') return false;
  // Only single bytes can be forbidden; the second byte of a double-byte
  // character is skipped with its first. A lead byte with nothing after it is
  // a cut character: a backslash joined after it would be its second byte.
  size_t dot = std::string_view::npos;
  for (size_t at = 0; at < name.size(); ++at) {
    unsigned char kind = ClassOf(name[at]);
    if ((kind & (kForbiddenNameByte | kHighByte | kDotByte)) == 0) continue;
    if (kind & kForbiddenNameByte) return false;
    if (kind & kHighByte) {
      if (IsLeadByte(static_cast<unsigned char>(name[at])) && ++at == name.size()) return false;
    } else if (dot == std::string_view::npos) {
      dot = at;
    }
  }
  return !IsDeviceName(name, dot == std::string_view::npos ? name.size() : dot);
}

bool IsValidDir(const char* path) {
  if (path == nullptr) return false;
  std::string_view text(path);
  if (text.empty() || text.size() > kMaxDirLength) return false;

  if (text.size() >= 2 && IsDriveLetter(text[0]) && text[1] == ':') {
    if (text.size() == 2) return true;
    if (text[2] != '\\') return false;
    std::string_view rest = text.substr(3);
    if (rest.empty()) return true;
    if (EndsWithBackslash(rest)) rest.remove_suffix(1);
    return AllValid(SplitComponents(rest), 0);
  }

  if (text.substr(0, 2) == "\\\\") {
    std::string_view rest = text.substr(2);
    if (EndsWithBackslash(rest)) rest.remove_suffix(1);
    std::vector<std::string_view> parts = SplitComponents(rest);
    return parts.size() >= 2 && AllValid(parts, 0);
  }
  return false;
}

}  // namespace mssetup
