#include "mssetup/core/code_page.h"

namespace mssetup {
namespace {

// 1 for each lead byte of the code page set; all 0 for a single-byte one.
unsigned char g_leadBytes[256] = {};

// Where the last character of text starts, npos for an empty text.
size_t LastCharacter(std::string_view text) {
  size_t at = 0;
  size_t last = std::string_view::npos;
  while (at < text.size()) {
    last = at;
    at += CharLength(text, at);
  }
  return last;
}

}  // namespace

void SetLeadByteTest(LeadByteTest test) {
  for (unsigned byte = 0; byte < 256; ++byte)
    g_leadBytes[byte] = test != nullptr && test(static_cast<unsigned char>(byte)) ? 1 : 0;
}

bool IsLeadByte(unsigned char byte) { return g_leadBytes[byte] != 0; }

size_t CharLength(std::string_view text, size_t at) {
  if (at + 1 < text.size() && IsLeadByte(static_cast<unsigned char>(text[at])) &&
      text[at + 1] != '\0') {
    return 2;
  }
  return 1;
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

void AddFolderBackslash(std::string* text) {
  if (!FolderEndsInBackslash(*text)) text->push_back('\\');
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string joined(dir);
  AddFolderBackslash(&joined);
  joined.append(name);
  return joined;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

}  // namespace mssetup
