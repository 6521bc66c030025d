/* The stack protector's guard and failure routines for every Windows image,
   in place of libssp's, whose guard set-up loads the system's crypto DLLs
   (bcrypt, crypt32, rsaenh) in every image before WinMain: before the DLL
   search is restricted, and at a cost on every start. The guard is seeded the
   way the Windows compilers' security cookie is, from the clock, the counters
   and the process and thread numbers, in the first constructor of the image,
   before any protected routine of ours runs. The fortified calls of libssp
   (__memcpy_chk and the others) come from libssp still and end here. */
#include <windows.h>

#include <stdint.h>

uintptr_t __stack_chk_guard = (uintptr_t)0x2B992DDFA232ull;

__attribute__((constructor(101), no_stack_protector)) static void SeedStackGuard(void) {
  FILETIME now;
  LARGE_INTEGER counter;
  GetSystemTimeAsFileTime(&now);
  QueryPerformanceCounter(&counter);
  const uint64_t time = ((uint64_t)now.dwHighDateTime << 32) | now.dwLowDateTime;
  uint64_t seed = time ^ (uint64_t)counter.QuadPart ^ ((uint64_t)counter.QuadPart << 32);
  seed ^= (uint64_t)GetCurrentProcessId() << 16 ^ (uint64_t)GetCurrentThreadId() << 40;
  seed ^= (uint64_t)GetTickCount() << 24 ^ (uint64_t)(uintptr_t)&now;
  /* Folded, so that a 32-bit guard takes in both halves. */
  const uintptr_t guard = (uintptr_t)(seed ^ (seed >> 32));
  __stack_chk_guard = guard != 0 ? guard : (uintptr_t)0x2B992DDFA232ull;
}

/* A smashed stack or an overflowing fortified call: end at once, trusting
   nothing on the stack. */
__attribute__((noreturn, no_stack_protector)) void __stack_chk_fail(void) {
  TerminateProcess(GetCurrentProcess(), STATUS_STACK_BUFFER_OVERRUN);
  __builtin_unreachable();
}

__attribute__((noreturn, no_stack_protector)) void __chk_fail(void) { __stack_chk_fail(); }
