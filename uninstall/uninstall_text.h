// The uninstaller's text: the standard string class over an allocator of its
// own. The library's std::string is compiled once into the library, every
// member of it, with the exception machinery it throws through: linked into
// the uninstaller that was some 33 KB of members and 25 KB of unwinder.
// Over another allocator the class is compiled here, only the members the
// uninstaller uses, and built without exceptions (the Windows build) it
// throws nothing. A text that cannot get its memory ends the program, as
// the library's std::bad_alloc would have, uncaught.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <string>

namespace uninstall {

template <typename T>
struct TextAllocator {
  using value_type = T;
  TextAllocator() noexcept = default;
  template <typename U>
  explicit TextAllocator(const TextAllocator<U>& /*other*/) noexcept {}

  T* allocate(size_t count) {
    void* memory =
        count <= static_cast<size_t>(-1) / sizeof(T) ? std::malloc(count * sizeof(T)) : nullptr;
    if (memory == nullptr) std::abort();
    return static_cast<T*>(memory);
  }
  void deallocate(T* memory, size_t /*count*/) noexcept { std::free(memory); }
};

template <typename T, typename U>
bool operator==(const TextAllocator<T>& /*a*/, const TextAllocator<U>& /*b*/) noexcept {
  return true;
}
template <typename T, typename U>
bool operator!=(const TextAllocator<T>& /*a*/, const TextAllocator<U>& /*b*/) noexcept {
  return false;
}

using Text = std::basic_string<char, std::char_traits<char>, TextAllocator<char>>;

// A number in decimal, for the transcript and the messages.
inline Text DecimalText(unsigned long number) {
  char digits[24];
  size_t at = sizeof digits;
  do {
    digits[--at] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  return Text(digits + at, sizeof digits - at);
}

}  // namespace uninstall
