// hardening_probe guard | stack TEXT | copy TEXT
//   guard: prints the stack protector's guard
//   stack: copies TEXT into an 8-byte buffer on the stack, unchecked
//   copy:  copies TEXT into an 8-byte buffer with a fortified memcpy
// The last two must end the process (STATUS_STACK_BUFFER_OVERRUN) when TEXT
// is too long, before "returned" is printed.
#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" uintptr_t __stack_chk_guard;

namespace {

// Through a volatile pointer and length: the compiler can neither see the
// overflow coming nor cut the loop short at the buffer's end.
__attribute__((noinline)) void SmashStack(const char* text) {
  char buffer[8];
  char* volatile out = buffer;
  volatile size_t length = std::strlen(text) + 1;
  for (size_t i = 0; i < length; ++i) out[i] = text[i];
  std::printf("%s\n", buffer);
}

__attribute__((noinline)) void OverflowCopy(const char* text) {
  char buffer[8];
  volatile size_t length = std::strlen(text) + 1;
  std::memcpy(buffer, text, length);
  std::printf("%s\n", buffer);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "guard") == 0) {
    std::printf("%llx\n", static_cast<unsigned long long>(__stack_chk_guard));
    return 0;
  }
  if (argc != 3) return 2;
  if (std::strcmp(argv[1], "stack") == 0) SmashStack(argv[2]);
  if (std::strcmp(argv[1], "copy") == 0) OverflowCopy(argv[2]);
  std::printf("returned\n");
  std::fflush(stdout);
  return 0;
}
