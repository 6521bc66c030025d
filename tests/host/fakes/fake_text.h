// Text helpers the doubles share: Windows compares registry, profile and
// device names without regard to the case of ASCII letters.
#pragma once

#include <algorithm>
#include <string>

inline std::string AsciiUpper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  return text;
}
