#include "mssetup/core/valid_dir.h"

#include <vector>

#include "mssetup/core/code_page.h"

namespace mssetup {
namespace {

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool AllValid(const std::vector<std::string_view>& parts, size_t from) {
  for (size_t i = from; i < parts.size(); ++i) {
    if (!IsValidFileName(parts[i])) return false;
  }
  return true;
}

// Control characters and < > : " / \ | ? *.
bool IsForbiddenNameByte(char c) {
  switch (c) {
    case '<':
    case '>':
    case ':':
    case '"':
    case '/':
    case '\\':
    case '|':
    case '?':
    case '*':
      return true;
    default:
      return static_cast<unsigned char>(c) < 0x20;
  }
}

// Where a bare value of a file line ends.
bool IsValueEnd(char c) { return c == ';' || c == '#' || c == '"' || c == ','; }

}  // namespace

// Only single bytes can be forbidden; the second byte of a
// double-byte character is passed over with its first, except a NUL, which
// ends no character. A lead byte with nothing after it is a cut character: a
// backslash joined after it would be its second byte.
NameScan ScanName(std::string_view text, size_t from, bool toValueEnd) {
  NameScan scan;
  size_t at = from;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (toValueEnd && IsValueEnd(c)) break;
    if (c == '=') {
      scan.equals = true;
    } else if (IsForbiddenNameByte(c)) {
      if (scan.forbidden == std::string_view::npos) scan.forbidden = at;
    } else if (IsLeadByte(static_cast<unsigned char>(c))) {
      scan.lastLead = at;
      if (CharLength(text, at) == 2) {
        const char second = text[++at];
        if (toValueEnd && IsValueEnd(second)) break;
        scan.equals = scan.equals || second == '=';
      }
    }
  }
  scan.end = at;
  return scan;
}

bool IsValidScannedName(std::string_view text, size_t from, size_t end, const NameScan& scan) {
  if (end == from || text[end - 1] == ' ' || text[end - 1] == '.') return false;
  if (scan.forbidden < end) return false;
  // A lead byte last, its second byte cut off (or only a blank trimmed away).
  if (scan.lastLead != std::string_view::npos && scan.lastLead + 1 >= end) return false;
  return !IsDeviceName(text.substr(from, end - from));
}

bool IsValidFileName(std::string_view name) {
  return IsValidScannedName(name, 0, name.size(), ScanName(name, 0, false));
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
    if (FolderEndsInBackslash(rest)) rest.remove_suffix(1);
    return AllValid(PathComponents(rest), 0);
  }

  if (text.substr(0, 2) == "\\\\") {
    std::string_view rest = text.substr(2);
    if (FolderEndsInBackslash(rest)) rest.remove_suffix(1);
    std::vector<std::string_view> parts = PathComponents(rest);
    return parts.size() >= 2 && AllValid(parts, 0);
  }
  return false;
}

}  // namespace mssetup
