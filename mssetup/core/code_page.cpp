#include "mssetup/core/code_page.h"

namespace mssetup {
namespace {

LeadByteTest g_leadByteTest = nullptr;

}  // namespace

void SetLeadByteTest(LeadByteTest test) { g_leadByteTest = test; }

size_t CharLength(std::string_view text, size_t at) {
  if (g_leadByteTest != nullptr && at + 1 < text.size() &&
      g_leadByteTest(static_cast<unsigned char>(text[at])) && text[at + 1] != '\0') {
    return 2;
  }
  return 1;
}

bool EndsWithBackslash(std::string_view text) {
  size_t at = 0;
  size_t last = std::string_view::npos;
  while (at < text.size()) {
    last = at;
    at += CharLength(text, at);
  }
  return last != std::string_view::npos && at - last == 1 && text[last] == '\\';
}

void AddTrailingBackslash(std::string* text) {
  if (!EndsWithBackslash(*text)) text->push_back('\\');
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string joined(dir);
  AddTrailingBackslash(&joined);
  joined.append(name);
  return joined;
}

}  // namespace mssetup
