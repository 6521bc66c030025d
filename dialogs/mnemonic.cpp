// Keyboard mnemonics for labels taken from the program's lists.
#include "dialogs/mnemonic.h"

#include <cstring>

namespace mscui {

namespace {

char KeyOf(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - ('a' - 'A'));
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<char>(c);
  return 0;
}

// The position of the first byte that can carry a free key, or -1.
long FindMnemonic(const char* text, const char* taken) {
  unsigned char previous = 0;
  for (long i = 0; text[i] != '\0'; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const char key = KeyOf(c);
    if (key != 0 && previous < 0x80 && std::strchr(taken, key) == nullptr) return i;
    previous = c;
  }
  return -1;
}

}  // namespace

char LabelWithMnemonic(const char* text, const char* taken, char* label, size_t size) {
  if (size == 0) return 0;
  const long at = FindMnemonic(text, taken);
  size_t out = 0;
  for (long i = 0;; ++i) {
    const char c = text[i];
    const size_t need = (i == at || c == '&') ? 2 : 1;
    if (out + need > size - 1 && c != '\0') {
      label[0] = '\0';
      return 0;
    }
    if (c == '\0') break;
    if (i == at || c == '&') label[out++] = '&';
    label[out++] = c;
  }
  label[out] = '\0';
  return at < 0 ? '\0' : KeyOf(static_cast<unsigned char>(text[at]));
}

}  // namespace mscui
