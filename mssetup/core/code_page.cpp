#include "mssetup/core/code_page.h"

namespace mssetup {
namespace {

// 1 for each lead byte of the code page set; all 0 for a single-byte one.
unsigned char g_leadBytes[256] = {};

// The length of the device word that name starts with, 0 for none. The
// words are ASCII, single bytes: a byte after them that starts a character
// of two is no digit of theirs.
size_t DeviceWordLength(std::string_view name) {
  // Every word starts with A, C, L, N or P: most names are ruled out here.
  if (name.size() < 3 ||
      std::string_view("ACLNP").find(UpperAscii(name[0])) == std::string_view::npos) {
    return 0;
  }
  static const char* const kWords[] = {"CONOUT$", "CONIN$", "CON", "PRN", "AUX", "NUL"};
  for (const char* word : kWords) {
    const std::string_view text(word);
    if (name.size() >= text.size() && EqualNoCase(name.substr(0, text.size()), text))
      return text.size();
  }
  if (name.size() < 4 ||
      !(EqualNoCase(name.substr(0, 3), "COM") || EqualNoCase(name.substr(0, 3), "LPT")) ||
      CharLength(name, 3) != 1)
    return 0;
  const char digit = name[3];
  const bool superscript = digit == '\xB9' || digit == '\xB2' || digit == '\xB3';
  return (digit >= '1' && digit <= '9') || superscript ? 4 : 0;
}

}  // namespace

size_t LastCharacter(std::string_view text) {
  size_t at = 0;
  size_t last = std::string_view::npos;
  while (at < text.size()) {
    last = at;
    at += CharLength(text, at);
  }
  return last;
}

void SetLeadByteTest(LeadByteTest test) {
  for (unsigned byte = 0; byte < 256; ++byte)
    g_leadBytes[byte] = test != nullptr && test(static_cast<unsigned char>(byte)) ? 1 : 0;
}

bool IsLeadByte(unsigned char byte) { return g_leadBytes[byte] != 0; }

size_t CharLength(const char* text, size_t size, size_t at) {
  if (at + 1 < size && IsLeadByte(static_cast<unsigned char>(text[at])) && text[at + 1] != '\0')
    return 2;
  return 1;
}

size_t FoldedCharacter(const char* text, size_t size, size_t at, unsigned* folded) {
  const size_t length = CharLength(text, size, at);
  *folded = length == 1 ? static_cast<unsigned char>(UpperAscii(text[at]))
                        : static_cast<unsigned>(static_cast<unsigned char>(text[at])) << 8 |
                              static_cast<unsigned char>(text[at + 1]);
  return length;
}

bool EndsInLoneLeadByte(std::string_view text) {
  size_t last = LastCharacter(text);
  return last != std::string_view::npos && last + 1 == text.size() &&
         IsLeadByte(static_cast<unsigned char>(text[last]));
}

bool FolderEndsInBackslash(std::string_view text) {
  size_t last = LastCharacter(text);
  return last != std::string_view::npos && last + 1 == text.size() && text[last] == '\\';
}

bool EqualNoCase(const char* a, size_t aSize, const char* b, size_t bSize) {
  if (aSize != bSize) return false;
  // A fold never makes a lead byte of a byte that is none, nor the reverse,
  // so equal texts step alike and a character of each lies at the same place.
  size_t at = 0;
  while (at < aSize) {
    unsigned first = 0;
    unsigned second = 0;
    const size_t length = FoldedCharacter(a, aSize, at, &first);
    if (FoldedCharacter(b, bSize, at, &second) != length || first != second) return false;
    at += length;
  }
  return true;
}

std::vector<std::string_view> PathComponents(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t at = 0; at < path.size(); at += CharLength(path, at)) {
    if (CharLength(path, at) == 1 && path[at] == '\\') {
      parts.push_back(path.substr(start, at - start));
      start = at + 1;
    }
  }
  parts.push_back(path.substr(start));
  return parts;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A device name is its word, then nothing, blanks, or blanks and an
// extension: the system drops the blanks, and a dot is never the second
// byte of a double-byte character.
bool IsDeviceName(std::string_view name) {
  size_t at = DeviceWordLength(name);
  if (at == 0) return false;
  while (at < name.size() && IsBlank(name[at])) ++at;
  return at == name.size() || name[at] == '.';
}

}  // namespace mssetup
